#pragma once

// The engine's thread: one operating-system thread per started object, and a
// small process-wide identity for every thread (the main thread is 1).

#include "core/typedefs.h"

#include <atomic>

class String;

class Thread {
public:
	typedef uint64_t ID;
	typedef void (*Callback)(void *p_userdata);

	enum : ID {
		UNASSIGNED_ID = 0,
		MAIN_ID = 1,
	};

	enum Priority : int32_t {
		PRIORITY_LOW = 0,
		PRIORITY_NORMAL = 1,
		PRIORITY_HIGH = 2,
	};

	struct Settings {
		int32_t priority;
		constexpr Settings(int32_t p_priority = PRIORITY_NORMAL)
		    : priority(p_priority) {}
	};

	// Per-thread hooks a platform may install once, before any thread starts.
	struct PlatformFunctions {
		Error (*set_name)(const String &p_name) = nullptr;
		void (*set_priority)(int32_t p_priority) = nullptr;
		void (*init)() = nullptr;
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		void (*term)() = nullptr;
	};

	// Script languages attach to every started thread; the script server
	// installs these (each keeps its own per-thread "entered" mark).
	struct ScriptHooks {
		void (*thread_enter)() = nullptr;
		void (*thread_exit)() = nullptr;
	};

private:
	ID id = UNASSIGNED_ID;
	// The platform thread handle, kept opaque so users of this header do not
	// pull in the platform's thread API.
	uint64_t native_thread = 0;
	bool has_native_thread = false;

	static std::atomic<ID> id_counter;
	static thread_local ID caller_id;
	static PlatformFunctions platform_functions;
	static ScriptHooks script_hooks;

	struct StartData;
	static void *thread_entry(void *p_data);

public:
	ID start(Callback p_callback, void *p_user, const Settings &p_settings = Settings());
	void wait_to_finish();

	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }
	_FORCE_INLINE_ ID get_id() const { return id; }

	static ID get_caller_id();
	static constexpr ID get_main_id() { return MAIN_ID; }
	static bool is_main_thread() { return get_caller_id() == MAIN_ID; }
	static void make_main_thread() { caller_id = MAIN_ID; }

	static Error set_name(const String &p_name);
	static void set_platform_functions(const PlatformFunctions &p_functions);
	static void set_script_hooks(const ScriptHooks &p_hooks);

	Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
	~Thread();
};
