#pragma once

// Engine-wide run-time settings that the frame loop and the OS pacing read,
// the frame counters the frame loop writes, the registry of named singletons
// through which scripts reach the engine's global objects, and the build's
// version and credits.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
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

	friend class Main;

	// Written by the frame loop and start-up directly.
	uint64_t frames_drawn = 0;
	uint32_t frame_delay = 0; // milliseconds added to every frame
	uint64_t frame_ticks = 0;
	double process_step = 0;
	int32_t physics_ticks_per_second = 60;
	int32_t effective_physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	double frames_per_second = 1.0;
	int32_t max_fps = 0; // 0: no cap
	int32_t audio_output_latency = 0;
	double effective_time_scale = 1.0;
	double time_scale = 1.0;
	// Scales the three effective values; nothing changes it yet.
	double speed_multiplier = 1.0;
	uint64_t physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	int32_t effective_max_physics_steps_per_frame = 8;
	double physics_interpolation_fraction = 0.0;
	bool abort_on_gpu_errors = false;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	int32_t gpu_index = -1;
	uint64_t process_frames = 0;
	bool in_physics_frame = false;

	// Registration order for listing; the map answers lookups.
	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool print_header_enabled = true;
	// While set, scripts read a time scale of 0.
	bool freeze_time_scale = false;
	String write_movie_path;
	String shader_cache_path;

	void _update_effective_values();

public:
	static Engine *get_singleton() { return singleton; }

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const { return physics_ticks_per_second; }
	virtual int get_effective_physics_ticks_per_second() const { return effective_physics_ticks_per_second; }
	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const { return max_physics_steps_per_frame; }
	virtual int get_effective_max_physics_steps_per_frame() const { return effective_max_physics_steps_per_frame; }
	// Negative caps read as none.
	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const { return max_fps; }
	// At least 1 ms.
	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const { return audio_output_latency; }
	virtual double get_frames_per_second() const { return frames_per_second; }

	// Negative values are stored as 0.
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const { return physics_jitter_fix; }
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }
	uint64_t get_physics_frames() const { return physics_frames; }
	bool is_in_physics_frame() const { return in_physics_frame; }

	void set_frame_delay(uint32_t p_msec) { frame_delay = p_msec; }
	uint32_t get_frame_delay() const { return frame_delay; }
	uint64_t get_frame_ticks() const { return frame_ticks; }
	double get_process_step() const { return process_step; }

	// Any value, negative ones included.
	void set_time_scale(double p_scale);
	double get_time_scale() const { return time_scale; }
	double get_effective_time_scale() const { return effective_time_scale; }
	void set_freeze_time_scale(bool p_frozen) { freeze_time_scale = p_frozen; }
	bool is_time_scale_frozen() const { return freeze_time_scale; }

	uint64_t get_frames_drawn() const { return frames_drawn; }
	uint64_t get_process_frames() const { return process_frames; }
	void increment_frames_drawn() { frames_drawn++; }

	bool is_abort_on_gpu_errors_enabled() const { return abort_on_gpu_errors; }
	bool is_validation_layers_enabled() const { return use_validation_layers; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	int32_t get_gpu_index() const { return gpu_index; }

	void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
	String get_write_movie_path() const { return write_movie_path; }
	String get_shader_cache_path() const { return shader_cache_path; }

	void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }

	// The process-wide print switches.
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// Start-up clears it for --no-header.
	void set_print_header_enabled(bool p_enabled) { print_header_enabled = p_enabled; }
	bool is_print_header_enabled() const { return print_header_enabled; }
	// One line, only while headers are on.
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	// A name already taken is refused with a report; the first stays.
	void add_singleton(const Singleton &p_singleton);
	Object *get_singleton_object(const StringName &p_name) const;
	bool has_singleton(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	// Appends every record, in registration order.
	void get_singletons(List<Singleton> *p_singletons) const;

	// The build's version: major, minor, patch, hex, status, build, hash,
	// timestamp and the composed "string", in that order. These build new
	// containers on every call.
	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Array get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;
	// "major.minor[.patch]-status (build)" from a version dictionary's
	// entries; a patch of 0 is left out.
	static String compose_version_string(const Dictionary &p_info);

	Engine();
	virtual ~Engine();
};
