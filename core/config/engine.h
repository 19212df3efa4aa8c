#pragma once

// Engine-wide run-time settings that the frame loop and the OS pacing read,
// and the registry of named singletons through which scripts reach the
// engine's global objects.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/dictionary.h"

class Object;

class Engine {
public:
	// One named singleton. The registry does not own the object.
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		// A hint for whoever lists the singletons.
		StringName class_name;
		bool user_created = false;
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName())
		    : name(p_name), ptr(p_ptr), class_name(p_class_name) {}
	};

private:
	static Engine *singleton;

	// Registration order for listing; the map answers lookups.
	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	int _max_fps = 0;          // 0 or less: no cap
	uint32_t _frame_delay = 0; // milliseconds added to every frame

public:
	static Engine *get_singleton() { return singleton; }

	void set_max_fps(int p_fps) { _max_fps = p_fps; }
	int get_max_fps() const { return _max_fps; }

	void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
	uint32_t get_frame_delay() const { return _frame_delay; }

	// A name already taken is refused with a report; the first stays.
	void add_singleton(const Singleton &p_singleton);
	Object *get_singleton_object(const StringName &p_name) const;
	bool has_singleton(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	// Appends every record, in registration order.
	void get_singletons(List<Singleton> *p_singletons) const;

	// The build's version: major, minor, patch, hex, status, build, hash,
	// timestamp and the composed "string", in that order; a new Dictionary
	// per call.
	Dictionary get_version_info() const;
	String get_architecture_name() const;

	Engine();
	~Engine();
};
