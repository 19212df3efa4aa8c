#pragma once

// The script faces of the engine's core services: thin objects that check
// their arguments, convert between script values and engine types and
// forward to the service behind them.

#include "core/debugger/engine_profiler.h"
#include "core/io/logger.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/math/geometry_2d.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/vnvirtual.h"
#include "core/os/keyboard.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/variant/typed_array.h"

class MainLoop;
class ScriptLanguage;


namespace CoreBind {

// Binds p_names as the values p_first, p_first + 1, ... of enum p_enum, or,
// as a bitfield, 0, 1, 2, 4, ...
void bind_enum_constants(const StringName &p_class, const StringName &p_enum, const char *const *p_names, int p_count, bool p_bitfield = false);

class ResourceLoader : public Object {
	VNCLASS(ResourceLoader, Object);

	static inline ResourceLoader *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	// The engine loader's cache modes, passed through unchanged.
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	static ResourceLoader *get_singleton() { return singleton; }

	Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = CACHE_MODE_REUSE);
	Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// The progress goes to element 0 of p_progress, unless it is the bound
	// default, which is shared by every call and so never written.
	ThreadLoadStatus load_threaded_get_status(const String &p_path, const Array &p_progress = Array());
	Ref<Resource> load_threaded_get(const String &p_path);
	Vector<String> get_recognized_extensions_for_type(const String &p_type);
	void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front);
	void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	void set_abort_on_missing_resources(bool p_abort);
	PackedStringArray get_dependencies(const String &p_path);
	bool has_cached(const String &p_path);
	bool exists(const String &p_path, const String &p_type_hint = String());
	PackedStringArray list_directory(const String &p_directory_path);
	Ref<Resource> get_cached_ref(const String &p_path);
	int64_t get_resource_uid(const String &p_path);

	ResourceLoader() { singleton = this; }
	~ResourceLoader() override;
};

class ResourceSaver : public Object {
	VNCLASS(ResourceSaver, Object);

	static inline ResourceSaver *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	// The engine's flags, bound under this class as "ResourceSaver.SaverFlags".
	using SaverFlags = ::ResourceSaver::SaverFlags;
	using enum ::ResourceSaver::SaverFlags;

	static ResourceSaver *get_singleton() { return singleton; }

	// Forwards to the engine's saver list.
	Error save(const Ref<Resource> &p_resource, const String &p_path, BitField<SaverFlags> p_flags);
	Error set_uid(const String &p_path, int64_t p_uid);
	PackedStringArray get_recognized_extensions(const Ref<Resource> &p_resource);
	void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front);
	void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);

	// Never looks anything up: scripts ask ResourceLoader for a path's UID.
	int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	ResourceSaver() { singleton = this; }
	~ResourceSaver() override;
};

// The script class scripts extend to receive every logged line and error.
class Logger : public RefCounted {
	VNCLASS(Logger, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

	VNVIRTUAL(_log_error, void(String, String, int32_t, String, String, bool, int32_t, TypedArray<Ref<ScriptBacktrace>>))
	VNVIRTUAL(_log_message, void(String, bool))

	virtual void log_error(const String &p_function, const String &p_file, int32_t p_line, const String &p_code, const String &p_rationale, bool p_editor_notify, ErrorType p_type, const TypedArray<Ref<ScriptBacktrace>> &p_script_backtraces);
	virtual void log_message(const String &p_message, bool p_error);
};

class OS : public Object {
	VNCLASS(OS, Object);

public:
	// The engine logger that hands every line and report on to the script
	// loggers. Calls run on a snapshot of the list taken under the lock, so
	// loggers may be added or removed meanwhile; a line a script logger
	// prints while it is being called is not handed back to it.
	class LoggerBind : public ::Logger {
		BinaryMutex mutex;
		Vector<Ref<CoreBind::Logger>> loggers;

		Vector<Ref<CoreBind::Logger>> _snapshot() const;

	public:
		bool add(const Ref<CoreBind::Logger> &p_logger);
		bool remove(const Ref<CoreBind::Logger> &p_logger);
		bool has(const Ref<CoreBind::Logger> &p_logger) const;
		int size() const;
		void clear();
		void remove_language(const ScriptLanguage *p_language);

		void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0);
		void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

		~LoggerBind() override;
	};

private:
	static inline OS *singleton = nullptr;

	// Filled from any thread that runs script code.
	BinaryMutex feature_cache_mutex;
	HashMap<String, bool> feature_cache;
	LoggerBind *logger_bind = nullptr;

protected:
	static void _bind_methods();

public:
	// The platform layer's own enums: their type names ("OS.SystemDir")
	// are the ones scripts see.
	typedef ::OS::RenderingDriver RenderingDriver;
	typedef ::OS::SystemDir SystemDir;
	typedef ::OS::StdHandleType StdHandleType;

	static OS *get_singleton() { return singleton; }

	Vector<uint8_t> get_entropy(int32_t p_bytes);
	String get_system_ca_certificates();
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();
	void alert(const String &p_alert, const String &p_title = "Alert!");
	void crash(const String &p_message);

	void set_low_processor_usage_mode(bool p_enabled);
	bool is_in_low_processor_usage_mode() const;
	void set_low_processor_usage_mode_sleep_usec(int32_t p_usec);
	int32_t get_low_processor_usage_mode_sleep_usec() const;
	void set_delta_smoothing(bool p_enabled);
	bool is_delta_smoothing_enabled() const;

	int32_t get_processor_count() const;
	String get_processor_name() const;
	Vector<String> get_system_fonts() const;
	String get_system_font_path(const String &p_font_name, int32_t p_weight = 400, int32_t p_stretch = 100, bool p_italic = false) const;
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int32_t p_weight = 400, int32_t p_stretch = 100, bool p_italic = false) const;
	String get_executable_path() const;

	String read_string_from_stdin(int64_t p_buffer_size);
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size);
	StdHandleType get_stdin_type() const;
	StdHandleType get_stdout_type() const;
	StdHandleType get_stderr_type() const;
	// r_output, when the caller passes its own array, gets the output text.
	int32_t execute(const String &p_path, const Vector<String> &p_arguments, Array r_output = Array(), bool p_read_stderr = false, bool p_open_console = false);
	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	int32_t create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console = false);
	int32_t create_instance(const Vector<String> &p_arguments);
	Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
	Error kill(int32_t p_pid);
	Error shell_open(const String &p_uri);
	Error shell_show_in_file_manager(const String &p_path, bool p_open_folder = true);
	bool is_process_running(int32_t p_pid) const;
	int32_t get_process_exit_code(int32_t p_pid) const;
	int32_t get_process_id() const;

	bool has_environment(const String &p_var) const;
	String get_environment(const String &p_var) const;
	void set_environment(const String &p_var, const String &p_value) const;
	void unset_environment(const String &p_var) const;

	String get_name() const;
	String get_distribution_name() const;
	String get_version() const;
	String get_version_alias() const;
	Vector<String> get_cmdline_args();
	Vector<String> get_cmdline_user_args();
	Vector<String> get_video_adapter_driver_info() const;

	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments = Vector<String>());
	bool is_restart_on_exit_set() const;
	Vector<String> get_restart_on_exit_arguments() const;

	void delay_usec(int32_t p_usec) const;
	void delay_msec(int32_t p_msec) const;
	String get_locale() const;
	String get_locale_language() const;
	String get_model_name() const;
	bool is_userfs_persistent() const;
	bool is_stdout_verbose() const;
	bool is_debug_build() const;
	uint64_t get_static_memory_usage() const;
	uint64_t get_static_memory_peak_usage() const;
	Dictionary get_memory_info() const;
	Error move_to_trash(const String &p_path) const;
	String get_user_data_dir() const;
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	String get_config_dir() const;
	String get_data_dir() const;
	String get_cache_dir() const;
	String get_temp_dir() const;
	String get_unique_id() const;

	String get_keycode_string(Key p_code) const;
	bool is_keycode_unicode(char32_t p_unicode) const;
	Key find_keycode_from_string(const String &p_code) const;
	void set_use_file_access_save_and_swap(bool p_enable);
	Error set_thread_name(const String &p_name);
	uint64_t get_thread_caller_id() const;
	uint64_t get_main_thread_id() const;

	bool has_feature(const String &p_feature);
	bool is_sandboxed() const;
	bool request_permission(const String &p_name);
	bool request_permissions();
	Vector<String> get_granted_permissions() const;
	void revoke_granted_permissions();

	void add_logger(const Ref<CoreBind::Logger> &p_logger);
	void remove_logger(const Ref<CoreBind::Logger> &p_logger);
	// Run while a script language shuts down: its loggers leave the list.
	void remove_script_loggers(const ScriptLanguage *p_language);
	// Null until the first logger is added.
	LoggerBind *get_logger_bind() const { return logger_bind; }

	OS() { singleton = this; }
	~OS() override;
};

class Engine : public Object {
	VNCLASS(Engine, Object);

	static inline Engine *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton() { return singleton; }

	void set_physics_ticks_per_second(int32_t p_ips);
	int32_t get_physics_ticks_per_second() const;
	void set_max_physics_steps_per_frame(int32_t p_max_physics_steps);
	int32_t get_max_physics_steps_per_frame() const;
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const;
	void set_max_fps(int32_t p_fps);
	int32_t get_max_fps() const;
	void set_time_scale(double p_scale);
	double get_time_scale();
	int32_t get_frames_drawn();
	double get_frames_per_second() const;
	uint64_t get_physics_frames() const;
	uint64_t get_process_frames() const;
	MainLoop *get_main_loop() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;
	bool is_in_physics_frame() const;

	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	void register_singleton(const StringName &p_name, Object *p_object);
	void unregister_singleton(const StringName &p_name);
	Vector<String> get_singleton_list() const;

	Error register_script_language(ScriptLanguage *p_language);
	Error unregister_script_language(const ScriptLanguage *p_language);
	int32_t get_script_language_count();
	ScriptLanguage *get_script_language(int32_t p_index) const;
	TypedArray<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false) const;

	bool is_editor_hint() const;
	bool is_embedded_in_editor() const;
	String get_write_movie_path() const;
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	Engine() { singleton = this; }
	~Engine() override;
};

class Marshalls : public Object {
	VNCLASS(Marshalls, Object);

	static inline Marshalls *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static Marshalls *get_singleton() { return singleton; }

	String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
	Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);
	String raw_to_base64(const Vector<uint8_t> &p_arr);
	Vector<uint8_t> base64_to_raw(const String &p_str);
	String utf8_to_base64(const String &p_str);
	String base64_to_utf8(const String &p_str);

	Marshalls() { singleton = this; }
	~Marshalls() override;
};

class Mutex : public RefCounted {
	VNCLASS(Mutex, RefCounted);

	::Mutex mutex;

protected:
	static void _bind_methods();

public:
	void lock();
	bool try_lock();
	void unlock();
};

// Runs a callable on a thread of its own and keeps what it returned for
// wait_to_finish.
class Thread : public RefCounted {
	VNCLASS(Thread, RefCounted);

	Variant ret;
	std::atomic<bool> running{false};
	Callable target_callable;
	::Thread thread;

	static void _start_func(void *p_userdata);

protected:
	static void _bind_methods();

public:
	enum Priority : int32_t {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
		PRIORITY_MAX,
	};

	Error start(const Callable &p_callable, Priority p_priority = PRIORITY_NORMAL);
	String get_id() const;
	bool is_started() const;
	bool is_alive() const;
	Variant wait_to_finish();
	static bool is_main_thread();
};

class Semaphore : public RefCounted {
	VNCLASS(Semaphore, RefCounted);

	::Semaphore semaphore;

protected:
	static void _bind_methods();

public:
	void wait();
	bool try_wait();
	void post(int32_t p_count = 1);
};

class Geometry2D : public Object {
	VNCLASS(Geometry2D, Object);

	static inline Geometry2D *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	// The engine's enums: their type names ("Geometry2D.PolyJoinType") are
	// the ones scripts see.
	typedef ::Geometry2D::PolyBooleanOperation PolyBooleanOperation;
	typedef ::Geometry2D::PolyJoinType PolyJoinType;
	typedef ::Geometry2D::PolyEndType PolyEndType;

	static Geometry2D *get_singleton() { return singleton; }

	bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	Variant segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b);
	Variant line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b);
	Vector<Vector2> get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2);
	Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	bool point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const;
	bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
	Vector<int32_t> triangulate_polygon(const Vector<Vector2> &p_polygon);
	Vector<int32_t> triangulate_delaunay(const Vector<Vector2> &p_points);
	Vector<Point2> convex_hull(const Vector<Point2> &p_points);
	TypedArray<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Vector2> &p_polygon);
	TypedArray<Vector<Vector2>> merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	TypedArray<Vector<Vector2>> clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	TypedArray<Vector<Vector2>> intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	TypedArray<Vector<Vector2>> exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	TypedArray<Vector<Vector2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	TypedArray<Vector<Vector2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	TypedArray<Vector<Vector2>> offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = ::Geometry2D::JOIN_SQUARE);
	TypedArray<Vector<Vector2>> offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = ::Geometry2D::JOIN_SQUARE, PolyEndType p_end_type = ::Geometry2D::END_SQUARE);
	Dictionary make_atlas(const Vector<Size2> &p_rects);
	TypedArray<Point2i> bresenham_line(const Point2i &p_from, const Point2i &p_to);

	Geometry2D() { singleton = this; }
	~Geometry2D() override;
};

class Geometry3D : public Object {
	VNCLASS(Geometry3D, Object);

	static inline Geometry3D *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static Geometry3D *get_singleton() { return singleton; }

	Vector<Vector3> compute_convex_mesh_points(const TypedArray<Plane> &p_planes);
	TypedArray<Plane> build_box_planes(const Vector3 &p_extents);
	TypedArray<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
	TypedArray<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis = Vector3::AXIS_Z);
	Vector<Vector3> get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2);
	Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	Variant ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	Variant segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	Vector<Vector3> segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius);
	Vector<Vector3> segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius);
	Vector<Vector3> segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes);
	Vector<Vector3> clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane);
	Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

	Geometry3D() { singleton = this; }
	~Geometry3D() override;
};

namespace Special {

// Read access to the class database for scripts; named apart from the engine
// class it forwards to.
class ClassDB : public Object {
	VNCLASS(ClassDB, Object);

	static inline ClassDB *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	// The class database's own codes, passed through unchanged.
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	static ClassDB *get_singleton() { return singleton; }

	PackedStringArray get_class_list() const;
	PackedStringArray get_inheriters_from_class(const StringName &p_class) const;
	StringName get_parent_class(const StringName &p_class) const;
	bool class_exists(const StringName &p_class) const;
	bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
	bool can_instantiate(const StringName &p_class) const;
	Variant instantiate(const StringName &p_class) const;
	APIType class_get_api_type(const StringName &p_class) const;

	bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
	Dictionary class_get_signal(const StringName &p_class, const StringName &p_signal) const;
	TypedArray<Dictionary> class_get_signal_list(const StringName &p_class, bool p_no_inheritance = false) const;

	TypedArray<Dictionary> class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
	StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);
	StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
	Variant class_get_property(Object *p_object, const StringName &p_property) const;
	Error class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const;
	Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property) const;

	bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	int32_t class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	TypedArray<Dictionary> class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
	Variant class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error);

	PackedStringArray class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance = false) const;
	bool class_has_integer_constant(const StringName &p_class, const StringName &p_name) const;
	int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;

	bool class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	PackedStringArray class_get_enum_list(const StringName &p_class, bool p_no_inheritance = false) const;
	PackedStringArray class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	StringName class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	bool is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	bool is_class_enabled(const StringName &p_class) const;

	ClassDB() { singleton = this; }
	~ClassDB() override;
};

} // namespace Special

} // namespace CoreBind

namespace CoreBind {

// The engine debugger for scripts. It keeps the profilers and capture
// callables it registers alive while they are registered.
class EngineDebugger : public Object {
	VNCLASS(EngineDebugger, Object);

	// Each entry's node stays put until erased, so its Callable's address is
	// the user data of the capture registered with the engine debugger.
	HashMap<StringName, Callable> captures;
	HashMap<StringName, Ref<EngineProfiler>> profilers;

	static inline EngineDebugger *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static EngineDebugger *get_singleton() { return singleton; }

	bool is_active();

	void register_profiler(const StringName &p_name, Ref<EngineProfiler> p_profiler);
	void unregister_profiler(const StringName &p_name);
	bool is_profiling(const StringName &p_name);
	bool has_profiler(const StringName &p_name);
	void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());

	void register_message_capture(const StringName &p_name, const Callable &p_callable);
	void unregister_message_capture(const StringName &p_name);
	bool has_capture(const StringName &p_name);

	void line_poll();
	void send_message(const String &p_msg, const Array &p_data);
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	// The engine debugger's capture function; the user data is a Callable.
	static Error call_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	void set_lines_left(int p_lines);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_skipping_breakpoints() const;
	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	void clear_breakpoints();

	EngineDebugger() { singleton = this; }
	~EngineDebugger() override;
};

} // namespace CoreBind

// Registers the script-facing classes, makes one instance of each singleton
// and publishes it under its class name.
// The objects behind the script-facing singletons; core registration
// publishes them from its singleton table.
void create_core_bind_singletons();
void delete_core_bind_singletons();
