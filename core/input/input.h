#pragma once

// The singleton every input event passes through, from any thread: it keeps
// the state of keys, buttons, joypads and actions frame by frame and hands
// each processed event to the dispatch callback, with its lock released.

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class Input : public Object {
	VNCLASS(Input, Object);

public:
	// Fixed int storage: scripts may pass any integer, which is then range-checked.
	enum MouseMode : int {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape : int {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX
	};

	typedef void (*DispatchCallback)(const Ref<InputEvent> &p_event);
	typedef uint64_t (*TicksFunc)();

	// Velocity over at least min_interval seconds of motion; a pause longer
	// than max_gap starts afresh.
	struct VelocitySampler {
		uint64_t last_time_us = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 pending_motion;
		Vector2 pending_screen_motion;
		float pending_time = 0;
		float min_interval = 0.1f;
		float max_gap = 3.0f;

		void update(const Vector2 &p_motion, const Vector2 &p_screen_motion, uint64_t p_now_us);
		void reset(uint64_t p_now_us);
	};

	// Event slots per action and device: an event bound as the 33rd or later
	// is refused.
	static constexpr uint32_t MAX_EVENT = 32;

	struct DeviceSlots {
		bool pressed[MAX_EVENT] = {};
		float strength[MAX_EVENT] = {};
		float raw_strength[MAX_EVENT] = {};
	};

	struct ActionRecord {
		uint64_t press_physics_frame = UINT64_MAX;
		uint64_t press_process_frame = UINT64_MAX;
		uint64_t release_physics_frame = UINT64_MAX;
		uint64_t release_process_frame = UINT64_MAX;
		ObjectID press_event_id;
		ObjectID release_event_id;
		bool matched_exactly = true;
		bool script_pressed = false;
		float script_strength = 0;
		HashMap<int32_t, DeviceSlots> device_slots;
		bool combined_pressed = false;
		float combined_strength = 0;
		float combined_raw_strength = 0;
	};

	// The controller mapping database: which raw input of a controller model
	// stands for which standard control.
	enum BindingKind {
		KIND_BUTTON,
		KIND_AXIS,
		KIND_HAT,
		KIND_NONE,
	};

	enum AxisSpan {
		SPAN_NEGATIVE = -1,
		SPAN_FULL = 0,
		SPAN_POSITIVE = 1,
	};

	struct MappingBinding {
		BindingKind input_kind = KIND_NONE;
		union {
			struct {
				int32_t button;
			} button;
			struct {
				int32_t axis;
				AxisSpan span;
				bool inverted;
			} axis;
			struct {
				int32_t hat_index;
				int32_t hat_bit;
			} hat;
		} input = {};
		BindingKind output_kind = KIND_NONE;
		union {
			JoyButton button;
			struct {
				JoyAxis axis;
				AxisSpan span;
			} axis;
		} output = {};
	};

	struct ControllerMapping {
		String guid; // compared as text
		String name;
		Vector<MappingBinding> bindings;
	};

	static constexpr int MAX_JOYPAD_IDS = 16;

	// What a joypad driver knows of one device; the driver owns it.
	class JoypadFeatures {
	public:
		virtual ~JoypadFeatures() {}
		virtual bool light_supported() { return false; }
		virtual bool set_light_colour(const Color & /*p_colour*/) { return false; }
	};

	struct JoypadRecord {
		StringName name;
		StringName guid;
		bool connected = false;
		bool known = false;
		bool raw_buttons[int(JoyButton::MAX)] = {};
		float raw_axes[int(JoyAxis::MAX)] = {};
		int32_t mapping_index = -1;
		int32_t hat_state = 0;
		Dictionary info;
		bool light_capable = false;
		JoypadFeatures *driver_features = nullptr;
	};

	struct VibrationRequest {
		float weak = 0;
		float strong = 0;
		float duration = 0;
		uint64_t stamp_usec = 0;
	};

	// Hooks the display server installs; null until one exists.
	typedef void (*MouseModeSetter)(MouseMode);
	typedef MouseMode (*MouseModeGetter)();
	typedef void (*MouseWarper)(const Vector2 &);
	typedef CursorShape (*CursorShapeGetter)();
	typedef void (*CustomCursorSetter)(const Ref<Resource> &, CursorShape, const Vector2 &);
	static inline MouseModeSetter mouse_mode_setter = nullptr;
	static inline MouseModeGetter mouse_mode_getter = nullptr;
	static inline MouseWarper mouse_warper = nullptr;
	static inline CursorShapeGetter cursor_shape_getter = nullptr;
	static inline CustomCursorSetter custom_cursor_setter = nullptr;

private:
	// A small sorted set of codes: held keys and joypad buttons.
	// The storage only grows: presses and releases reuse it without allocating.
	class CodeSet {
		LocalVector<int64_t> codes;
		uint32_t used = 0;
		uint32_t _lower_bound(int64_t p_code) const;

	public:
		void insert(int64_t p_code);
		void erase(int64_t p_code);
		bool has(int64_t p_code) const;
		bool is_empty() const { return used == 0; }
		void clear() { used = 0; }
	};

	static Input *singleton;

	mutable Mutex mutex;

	BitField<MouseButtonMask> mouse_button_mask = MouseButtonMask::NONE;
	CodeSet pressed_keys;
	CodeSet pressed_physical_keys;
	CodeSet pressed_key_labels;
	CodeSet pressed_joy_buttons;
	HashMap<int32_t, float> joy_axis_values;
	Vector3 gravity;
	Vector3 accelerometer;
	Vector3 magnetometer;
	Vector3 gyroscope;
	Vector2 mouse_position;
	bool use_accumulated_input = true;
	bool agile_event_flushing = false;
	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool legacy_just_pressed_behavior = false;
	int32_t emulated_mouse_touch_index = -1;
	VelocitySampler mouse_velocity;
	HashMap<int32_t, VelocitySampler> touch_velocities;
	CursorShape default_cursor_shape = CURSOR_ARROW;
	List<Ref<InputEvent>> event_buffer;
	DispatchCallback dispatch_callback = nullptr;
	TicksFunc ticks_func = nullptr;
	// The thread that made Input (the main thread) owns the state; others only buffer.
	uint64_t main_thread = 0;

	// The main loop's frame counters.
	uint64_t physics_frames = 0;
	uint64_t process_frames = 0;
	bool in_physics_frame = false;

	HashMap<StringName, ActionRecord> action_table;
	// Scratch for the actions an event may trigger; kept to reuse its memory.
	LocalVector<const KeyValue<StringName, InputMap::Action> *> action_candidates;

	Vector<ControllerMapping> mapping_table;

	HashMap<int32_t, JoypadRecord> joy_names;
	HashMap<int32_t, VibrationRequest> vibration_requests;
	HashMap<uint32_t, bool> ignored_devices; // a set: the values are unused
	bool enable_accelerometer = false;
	bool enable_gravity = false;
	bool enable_gyroscope = false;
	bool enable_magnetometer = false;

	JoypadRecord &_joy_record(int p_device);
	void _assign_joypad_mapping(JoypadRecord &r_record, int p_index);
	void _emit_joy_button_event(int p_device, JoyButton p_button, bool p_pressed);
	void _emit_joy_axis_event(int p_device, JoyAxis p_axis, float p_value);
	void _read_ignored_devices(const String &p_list);
	static uint32_t _device_key(int p_vendor, int p_product);

	uint64_t _ticks_usec() const;
	void _dispatch(const Ref<InputEvent> &p_event);
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	bool _apply_event_to_actions(const Ref<InputEvent> &p_event);
	void _recompute_combined_state(const StringName &p_action, ActionRecord &r_record);
	// The action's record when it exists and answers for p_exact.
	const ActionRecord *_get_record(const StringName &p_action, bool p_exact) const;
	bool _is_just(const ActionRecord &p_record, bool p_pressed) const;

	// The one-argument form older scripts were bound to.
	void _vibrate_handheld_compat(int p_duration_ms);

protected:
	static void _bind_methods();

public:
	static Input *get_singleton() { return singleton; }

	// The joypad key of one control: its number in the low 20 bits, the
	// device above; -1 (reported) when either does not fit.
	static int32_t joy_key(int p_device, int p_index);
	// Device ids fill the 11 bits above a joypad key's control number.
	static bool is_joy_device_in_range(int p_device) { return p_device >= 0 && p_device < (1 << 11); }

	void parse_input_event(const Ref<InputEvent> &p_event);
	void flush_buffered_events();
	// Installed by the display server; null means nobody receives events.
	void set_dispatch_callback(DispatchCallback p_callback) { dispatch_callback = p_callback; }

	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() { return use_accumulated_input; }
	void set_agile_event_flushing(bool p_enable) { agile_event_flushing = p_enable; }
	bool is_agile_event_flushing() const { return agile_event_flushing; }
	void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
	bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }
	void set_legacy_just_pressed_behavior(bool p_enable) { legacy_just_pressed_behavior = p_enable; }

	// The clock of the velocity samplers; the OS clock when null.
	void set_ticks_func(TicksFunc p_func) { ticks_func = p_func; }
	// Reported by the main loop as frames and physics steps begin and end.
	void set_frame_counters(uint64_t p_physics_frames, uint64_t p_process_frames, bool p_in_physics_frame);

	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	BitField<MouseButtonMask> get_mouse_button_mask() const { return mouse_button_mask; }
	Vector2 get_stored_mouse_position() const { return mouse_position; }
	void set_stored_mouse_position(const Vector2 &p_position) { mouse_position = p_position; }
	void store_joy_axis(int p_device, JoyAxis p_axis, float p_value);
	float get_joy_axis(int p_device, JoyAxis p_axis) const;

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;
	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);

	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();

	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_default_cursor_shape() const { return default_cursor_shape; }

	void release_all_inputs();
	void release_touch_emulated_mouse();

	bool is_action_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	bool is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;
	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);
	// Forgets what a disconnected device held, without a just-released frame.
	void release_device_actions(int p_device);

	// Appends the mapping of one line (GUID, name, then output:input
	// fields); a line of fewer than two fields adds nothing.
	void parse_mapping(const String &p_mapping);
	// One mapping per line; empty lines are skipped.
	void parse_mappings(const String &p_text);
	// The first entry of the GUID, -1 when there is none.
	int find_mapping(const String &p_guid) const;
	// Removes every entry of the GUID; their indices, highest first.
	Vector<int> remove_mappings(const String &p_guid);
	const Vector<ControllerMapping> &get_mapping_table() const { return mapping_table; }

	// Joypad devices, as the joypad driver reports them.
	int get_free_joy_id() const;
	void set_joy_connection(int p_device, bool p_connected, const String &p_name = String(), const String &p_guid = String(), const Dictionary &p_info = Dictionary());
	void attach_joy_features(int p_device, JoypadFeatures *p_features);
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);
	void joy_hat_input(int p_device, int p_hat_mask);

	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);
	// Scripts see these few queries as non-const methods.
	bool is_joy_known(int p_device);
	String get_joy_name(int p_device);
	String get_joy_guid(int p_device) const;
	Dictionary get_joy_info(int p_device) const;
	TypedArray<int> get_connected_joypads();
	int get_joy_mapping_index(int p_device) const;

	// Devices listed in SDL_GAMECONTROLLER_IGNORE_DEVICES as vendor/product
	// pairs in hexadecimal, separated by commas.
	bool should_ignore_device(int p_vendor, int p_product) const;

	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	uint64_t get_joy_vibration_stamp(int p_device) const;

	void set_joy_light(int p_device, const Color &p_colour);
	bool has_joy_light(int p_device) const;

	bool is_accelerometer_enabled() const { return enable_accelerometer; }
	bool is_gravity_enabled() const { return enable_gravity; }
	bool is_gyroscope_enabled() const { return enable_gyroscope; }
	bool is_magnetometer_enabled() const { return enable_magnetometer; }

	// Forwarded to the display server and the OS.
	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void warp_mouse(const Vector2 &p_position);
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f);

	Input();
	~Input();
};
