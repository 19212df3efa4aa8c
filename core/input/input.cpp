#include "core/input/input.h"

#include "core/config/project_settings.h"
#include "core/input/default_controller_mappings.h"
#include "core/input/input_map.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

Input *Input::singleton = nullptr;

// --- CodeSet ---

uint32_t Input::CodeSet::_lower_bound(int64_t p_code) const {
	const int64_t *data = codes.ptr();
	uint32_t lo = 0;
	uint32_t hi = used;
	while (lo < hi) {
		const uint32_t mid = (lo + hi) / 2;
		if (data[mid] < p_code) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

void Input::CodeSet::insert(int64_t p_code) {
	const uint32_t at = _lower_bound(p_code);
	if (at < used && codes[at] == p_code) {
		return;
	}
	if (used == codes.size()) {
		codes.push_back(0);
	}
	for (uint32_t i = used; i > at; i--) {
		codes[i] = codes[i - 1];
	}
	codes[at] = p_code;
	used++;
}

void Input::CodeSet::erase(int64_t p_code) {
	const uint32_t at = _lower_bound(p_code);
	if (at >= used || codes[at] != p_code) {
		return;
	}
	for (uint32_t i = at + 1; i < used; i++) {
		codes[i - 1] = codes[i];
	}
	used--;
}

bool Input::CodeSet::has(int64_t p_code) const {
	const uint32_t at = _lower_bound(p_code);
	return at < used && codes[at] == p_code;
}

// --- VelocitySampler ---

void Input::VelocitySampler::update(const Vector2 &p_motion, const Vector2 &p_screen_motion, uint64_t p_now_us) {
	// The low 32 bits wrap; their difference is still the elapsed time.
	const uint32_t elapsed = uint32_t(p_now_us) - uint32_t(last_time_us);
	last_time_us = p_now_us;
	const float dt = float(double(elapsed) / 1000000.0);
	if (dt > max_gap) {
		velocity = Vector2();
		screen_velocity = Vector2();
		pending_motion = p_motion;
		pending_screen_motion = p_screen_motion;
		pending_time = 0;
		return;
	}
	pending_motion += p_motion;
	pending_screen_motion += p_screen_motion;
	pending_time += dt;
	if (pending_time >= min_interval) {
		velocity = pending_motion / pending_time;
		screen_velocity = pending_screen_motion / pending_time;
		pending_motion = Vector2();
		pending_screen_motion = Vector2();
		pending_time = 0;
	}
}

void Input::VelocitySampler::reset(uint64_t p_now_us) {
	last_time_us = p_now_us;
	velocity = Vector2();
	screen_velocity = Vector2();
	pending_motion = Vector2();
	pending_screen_motion = Vector2();
	pending_time = 0;
}

// --- Device state ---

uint64_t Input::_ticks_usec() const {
	if (ticks_func != nullptr) {
		return ticks_func();
	}
	OS *os = OS::get_singleton();
	return os != nullptr ? os->get_ticks_usec() : 0;
}

int32_t Input::joy_key(int p_device, int p_index) {
	// Both halves must fit, or keys of different controls would collide.
	ERR_FAIL_COND_V_MSG(p_index < 0 || p_index >= (1 << 20), -1, vformat("Joypad control %d is out of range.", p_index));
	ERR_FAIL_COND_V_MSG(!is_joy_device_in_range(p_device), -1, vformat("Joypad device %d is out of range.", p_device));
	return int32_t((uint32_t(p_device) << 20) | uint32_t(p_index));
}

void Input::set_frame_counters(uint64_t p_physics_frames, uint64_t p_process_frames, bool p_in_physics_frame) {
	physics_frames = p_physics_frames;
	process_frames = p_process_frames;
	in_physics_frame = p_in_physics_frame;
}

bool Input::is_anything_pressed() const {
	MutexLock lock(mutex);
	if (!pressed_keys.is_empty() || !pressed_joy_buttons.is_empty() || int64_t(mouse_button_mask) != 0) {
		return true;
	}
	for (const KeyValue<StringName, ActionRecord> &E : action_table) {
		if (E.value.combined_pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return pressed_keys.has(int64_t(p_keycode));
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return pressed_physical_keys.has(int64_t(p_keycode));
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return pressed_key_labels.has(int64_t(p_keycode));
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(mutex);
	const int64_t bit = mouse_button_to_mask(p_button);
	return bit != 0 && (int64_t(mouse_button_mask) & bit) != 0;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	MutexLock lock(mutex);
	const int32_t key = joy_key(p_device, int(p_button));
	return key >= 0 && pressed_joy_buttons.has(key);
}

void Input::store_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(p_axis < JoyAxis::LEFT_X || p_axis >= JoyAxis::MAX, vformat("Joypad axis %d is out of range.", int(p_axis)));
	const int32_t key = joy_key(p_device, int(p_axis));
	if (key >= 0) {
		joy_axis_values[key] = p_value;
	}
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V_MSG(p_axis < JoyAxis::LEFT_X || p_axis >= JoyAxis::MAX, 0.0f, vformat("Joypad axis %d is out of range.", int(p_axis)));
	const int32_t key = joy_key(p_device, int(p_axis));
	const float *value = key >= 0 ? joy_axis_values.getptr(key) : nullptr;
	return value ? *value : 0.0f;
}

Vector3 Input::get_gravity() const {
	MutexLock lock(mutex);
	return gravity;
}

Vector3 Input::get_accelerometer() const {
	MutexLock lock(mutex);
	return accelerometer;
}

Vector3 Input::get_magnetometer() const {
	MutexLock lock(mutex);
	return magnetometer;
}

Vector3 Input::get_gyroscope() const {
	MutexLock lock(mutex);
	return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	MutexLock lock(mutex);
	gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	MutexLock lock(mutex);
	accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	MutexLock lock(mutex);
	magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	MutexLock lock(mutex);
	gyroscope = p_gyroscope;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity.update(Vector2(), Vector2(), _ticks_usec());
	return mouse_velocity.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity.update(Vector2(), Vector2(), _ticks_usec());
	return mouse_velocity.screen_velocity;
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_cursor_shape == p_shape) {
		return;
	}
	default_cursor_shape = p_shape;
	// A motion in place makes the GUI pick the cursor again at once.
	Ref<InputEventMouseMotion> mm = Ref<InputEventMouseMotion>::instantiate();
	mm->set_position(mouse_position);
	mm->set_global_position(mouse_position);
	mm->set_device(InputEvent::DEVICE_ID_INTERNAL);
	parse_input_event(Ref<InputEvent>(mm.ptr()));
}

// --- Event road ---

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(mutex);
	ERR_FAIL_NULL_EVENT(p_event);
	if (use_accumulated_input) {
		if (!event_buffer.is_empty() && event_buffer.back()->get()->accumulate(p_event)) {
			return; // Merged into the last buffered event.
		}
		event_buffer.push_back(p_event);
	} else if (agile_event_flushing || Thread::get_caller_id() != main_thread) {
		// Events from other threads (MIDI, joypads) wait for the main
		// thread's flush: the state and the action table are its own.
		event_buffer.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(mutex);
	while (!event_buffer.is_empty()) {
		Ref<InputEvent> event = event_buffer.front()->get();
		event_buffer.erase(event_buffer.front());
		_parse_input_event_impl(event, false);
	}
}

void Input::_dispatch(const Ref<InputEvent> &p_event) {
	if (dispatch_callback == nullptr) {
		return;
	}
	// Receivers may call back in, from this thread or another.
	mutex.unlock();
	dispatch_callback(p_event);
	mutex.lock();
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	InputEvent *event = p_event.ptr();

	if (const InputEventKey *k = Object::cast_to<InputEventKey>(event)) {
		if (!k->is_echo()) {
			const bool pressed = k->is_pressed();
			CodeSet *sets[] = { &pressed_keys, &pressed_physical_keys, &pressed_key_labels };
			const Key codes[] = { k->get_keycode(), k->get_physical_keycode(), k->get_key_label() };
			for (int i = 0; i < 3; i++) {
				if (codes[i] == Key::NONE) {
					continue;
				}
				if (pressed) {
					sets[i]->insert(int64_t(codes[i]));
				} else {
					sets[i]->erase(int64_t(codes[i]));
				}
			}
		}
	}

	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(event)) {
		const int64_t bit = mouse_button_to_mask(mb->get_button_index());
		if (mb->is_pressed()) {
			mouse_button_mask = int64_t(mouse_button_mask) | bit;
		} else {
			mouse_button_mask = int64_t(mouse_button_mask) & ~bit;
		}
		if (mb->get_global_position() != mouse_position) {
			mouse_position = mb->get_global_position();
		}
		if (dispatch_callback && !p_is_emulated && emulate_touch_from_mouse && mb->get_button_index() == MouseButton::LEFT) {
			Ref<InputEventScreenTouch> touch = Ref<InputEventScreenTouch>::instantiate();
			touch->set_canceled(mb->is_canceled());
			touch->set_pressed(mb->is_pressed());
			touch->set_position(mb->get_position());
			touch->set_double_tap(mb->is_double_click());
			touch->set_window_id(mb->get_window_id());
			touch->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch(Ref<InputEvent>(touch.ptr()));
		}
	}

	if (const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(event)) {
		if (mm->get_global_position() != mouse_position) {
			mouse_position = mm->get_global_position();
		}
		mouse_velocity.update(mm->get_relative(), mm->get_screen_relative(), _ticks_usec());
		if (dispatch_callback && !p_is_emulated && emulate_touch_from_mouse && mm->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
			Ref<InputEventScreenDrag> drag = Ref<InputEventScreenDrag>::instantiate();
			drag->set_position(mm->get_global_position());
			drag->set_relative(mm->get_relative());
			drag->set_screen_relative(mm->get_screen_relative());
			drag->set_tilt(mm->get_tilt());
			drag->set_pen_inverted(mm->get_pen_inverted());
			drag->set_pressure(mm->get_pressure());
			drag->set_velocity(get_last_mouse_velocity());
			drag->set_screen_velocity(get_last_mouse_screen_velocity());
			drag->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch(Ref<InputEvent>(drag.ptr()));
		}
	}

	if (const InputEventScreenTouch *st = Object::cast_to<InputEventScreenTouch>(event)) {
		const int32_t index = st->get_index();
		if (st->is_pressed()) {
			VelocitySampler *sampler = touch_velocities.getptr(index);
			if (sampler == nullptr) {
				sampler = &touch_velocities.insert(index, VelocitySampler())->value;
			}
			sampler->reset(_ticks_usec());
		} else {
			touch_velocities.erase(index);
		}

		bool emulate = false;
		if (emulate_mouse_from_touch) {
			// The first finger down owns the emulated left button until it lifts.
			if (st->is_pressed() && emulated_mouse_touch_index == -1) {
				emulated_mouse_touch_index = index;
				emulate = true;
			} else if (!st->is_pressed() && index == emulated_mouse_touch_index) {
				emulated_mouse_touch_index = -1;
				emulate = true;
			}
		}
		if (emulate) {
			Ref<InputEventMouseButton> button = Ref<InputEventMouseButton>::instantiate();
			button->set_device(InputEvent::DEVICE_ID_EMULATION);
			button->set_position(st->get_position());
			button->set_global_position(st->get_position());
			button->set_canceled(st->is_canceled());
			button->set_pressed(st->is_pressed());
			button->set_button_index(MouseButton::LEFT);
			button->set_double_click(st->is_double_tap());
			button->set_window_id(st->get_window_id());
			int64_t mask = mouse_button_mask;
			mask = st->is_pressed() ? (mask | int64_t(MouseButtonMask::LEFT)) : (mask & ~int64_t(MouseButtonMask::LEFT));
			button->set_button_mask(mask);
			_parse_input_event_impl(Ref<InputEvent>(button.ptr()), true);
		}
	}

	if (InputEventScreenDrag *sd = Object::cast_to<InputEventScreenDrag>(event)) {
		const int32_t index = sd->get_index();
		VelocitySampler *sampler = touch_velocities.getptr(index);
		if (sampler == nullptr) {
			sampler = &touch_velocities.insert(index, VelocitySampler())->value;
			sampler->reset(_ticks_usec());
		}
		sampler->update(sd->get_relative(), sd->get_screen_relative(), _ticks_usec());
		sd->set_velocity(sampler->velocity);
		sd->set_screen_velocity(sampler->screen_velocity);

		if (emulate_mouse_from_touch && index == emulated_mouse_touch_index) {
			Ref<InputEventMouseMotion> motion = Ref<InputEventMouseMotion>::instantiate();
			motion->set_device(InputEvent::DEVICE_ID_EMULATION);
			motion->set_tilt(sd->get_tilt());
			motion->set_pen_inverted(sd->get_pen_inverted());
			motion->set_pressure(sd->get_pressure());
			motion->set_position(sd->get_position());
			motion->set_global_position(sd->get_position());
			motion->set_relative(sd->get_relative());
			motion->set_screen_relative(sd->get_screen_relative());
			motion->set_velocity(sd->get_velocity());
			motion->set_screen_velocity(sd->get_screen_velocity());
			motion->set_button_mask(mouse_button_mask);
			motion->set_window_id(sd->get_window_id());
			_parse_input_event_impl(Ref<InputEvent>(motion.ptr()), true);
		}
	}

	if (const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(event)) {
		const int button = int(jb->get_button_index());
		if (button >= 0 && button < int(JoyButton::MAX)) {
			const int32_t key = joy_key(jb->get_device(), button);
			if (key >= 0) {
				if (jb->is_pressed()) {
					pressed_joy_buttons.insert(key);
				} else {
					pressed_joy_buttons.erase(key);
				}
			}
		} else {
			ERR_PRINT(vformat("Joypad button %d is out of range.", button));
		}
	}

	if (const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(event)) {
		store_joy_axis(jm->get_device(), jm->get_axis(), jm->get_axis_value());
	}

	// Gestures are dispatched once, below, like every other event.

	if (!_apply_event_to_actions(p_event)) {
		return;
	}
	_dispatch(p_event);
}

void Input::release_all_inputs() {
	flush_buffered_events();
	{
		MutexLock lock(mutex);
		pressed_keys.clear();
		pressed_physical_keys.clear();
		pressed_key_labels.clear();
		pressed_joy_buttons.clear();
		joy_axis_values.clear();
	}
	MutexLock lock(mutex);
	LocalVector<StringName> held;
	for (const KeyValue<StringName, ActionRecord> &E : action_table) {
		if (E.value.combined_pressed) {
			held.push_back(E.key);
		}
	}
	for (const StringName &action : held) {
		action_release(action);
	}
}

void Input::release_touch_emulated_mouse() {
	MutexLock lock(mutex);
	if (emulated_mouse_touch_index == -1) {
		return;
	}
	emulated_mouse_touch_index = -1;
	Ref<InputEventMouseButton> button = Ref<InputEventMouseButton>::instantiate();
	button->set_device(InputEvent::DEVICE_ID_EMULATION);
	button->set_position(mouse_position);
	button->set_global_position(mouse_position);
	button->set_pressed(false);
	button->set_button_index(MouseButton::LEFT);
	button->set_button_mask(int64_t(mouse_button_mask) & ~int64_t(MouseButtonMask::LEFT));
	_parse_input_event_impl(Ref<InputEvent>(button.ptr()), true);
}

// --- Actions ---

bool Input::_apply_event_to_actions(const Ref<InputEvent> &p_event) {
	InputMap *map = InputMap::get_singleton();
	if (map == nullptr) {
		return true;
	}
	// Only the classes that can be bound to actions match any; the others
	// (motion, touch, gestures, MIDI) need no walk.
	if (!p_event->is_action_type()) {
		return true;
	}
	const int32_t device = p_event->get_device();
	// Only the actions that bind an event with a code of this one.
	map->get_candidate_actions(p_event, action_candidates);
	for (const KeyValue<StringName, InputMap::Action> *candidate : action_candidates) {
		const KeyValue<StringName, InputMap::Action> &E = *candidate;
		int event_index = -1;
		bool pressed = false;
		float strength = 0.0f;
		float raw_strength = 0.0f;
		if (!map->entry_get_action_status(E.key, E.value, p_event, false, &pressed, &strength, &raw_strength, &event_index) || event_index == -1) {
			continue;
		}
		ERR_FAIL_COND_V_MSG(event_index >= (int)MAX_EVENT, false, vformat("Input singleton does not support more than %d events assigned to an action.", int(MAX_EVENT)));
		// The status call already gave what the event's own queries would:
		// pressed with echoes allowed, strength and raw strength, not exact.
		ActionRecord *record = action_table.getptr(E.key);
		if (record == nullptr) {
			record = &action_table.insert(E.key, ActionRecord())->value;
		}
		DeviceSlots *slots = record->device_slots.getptr(device);
		if (slots == nullptr) {
			slots = &record->device_slots.insert(device, DeviceSlots())->value;
		}
		slots->pressed[event_index] = pressed;
		slots->strength[event_index] = strength;
		slots->raw_strength[event_index] = raw_strength;
		if (!pressed) {
			// Any matching release also ends a press by code.
			record->script_pressed = false;
			record->script_strength = 0;
		}
		record->matched_exactly = map->entry_get_action_status(E.key, E.value, p_event, true);

		const bool was_pressed = record->combined_pressed;
		_recompute_combined_state(E.key, *record);
		if (record->combined_pressed && !was_pressed) {
			record->press_physics_frame = physics_frames + 1;
			record->press_process_frame = process_frames;
			record->press_event_id = p_event->get_instance_id();
		} else if (!record->combined_pressed && was_pressed) {
			record->release_physics_frame = physics_frames + 1;
			record->release_process_frame = process_frames;
			record->release_event_id = p_event->get_instance_id();
		}
	}
	return true;
}

void Input::_recompute_combined_state(const StringName &p_action, ActionRecord &r_record) {
	r_record.combined_pressed = false;
	r_record.combined_strength = 0;
	r_record.combined_raw_strength = 0;
	const InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map ? map->find_action_events(p_action) : nullptr;
	// One slot past the bound events serves action events without an index;
	// a full action has no such slot to spare.
	const uint32_t count = MIN(uint32_t(events ? events->size() : 0) + 1, MAX_EVENT);
	for (const KeyValue<int32_t, DeviceSlots> &E : r_record.device_slots) {
		for (uint32_t i = 0; i < count; i++) {
			r_record.combined_pressed |= E.value.pressed[i];
			r_record.combined_strength = MAX(r_record.combined_strength, E.value.strength[i]);
			r_record.combined_raw_strength = MAX(r_record.combined_raw_strength, E.value.raw_strength[i]);
		}
	}
	if (r_record.script_pressed) {
		r_record.combined_pressed = true;
		r_record.combined_strength = MAX(r_record.combined_strength, r_record.script_strength);
		r_record.combined_raw_strength = MAX(r_record.combined_raw_strength, r_record.script_strength);
	}
}

const Input::ActionRecord *Input::_get_record(const StringName &p_action, bool p_exact) const {
	const ActionRecord *record = action_table.getptr(p_action);
	if (record == nullptr || (p_exact && !record->matched_exactly)) {
		return nullptr;
	}
	return record;
}

bool Input::_is_just(const ActionRecord &p_record, bool p_pressed) const {
	if (legacy_just_pressed_behavior && p_record.combined_pressed != p_pressed) {
		return false;
	}
	if (in_physics_frame) {
		return (p_pressed ? p_record.press_physics_frame : p_record.release_physics_frame) == physics_frames;
	}
	return (p_pressed ? p_record.press_process_frame : p_record.release_process_frame) == process_frames;
}

namespace {

String missing_action(const StringName &p_action) {
	const InputMap *map = InputMap::get_singleton();
	return map ? map->missing_action_message(p_action) : String();
}

} // namespace

// Queries of an action the map lacks are reported; one never touched answers false.
#define INPUT_QUERY_RECORD(m_retval)                                                                                 \
	MutexLock lock(mutex);                                                                                           \
	ERR_FAIL_NULL_V(InputMap::get_singleton(), m_retval);                                                            \
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), m_retval, missing_action(p_action));      \
	const ActionRecord *record = _get_record(p_action, p_exact);                                                     \
	if (record == nullptr) {                                                                                         \
		return m_retval;                                                                                             \
	}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact) const {
	INPUT_QUERY_RECORD(false)
	return record->combined_pressed;
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact) const {
	INPUT_QUERY_RECORD(false)
	return _is_just(*record, true);
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact) const {
	INPUT_QUERY_RECORD(false)
	return _is_just(*record, false);
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	INPUT_QUERY_RECORD(false)
	ERR_FAIL_NULL_EVENT_V(p_event, false);
	return record->press_event_id == p_event->get_instance_id() && _is_just(*record, true);
}

bool Input::is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	INPUT_QUERY_RECORD(false)
	ERR_FAIL_NULL_EVENT_V(p_event, false);
	return record->release_event_id == p_event->get_instance_id() && _is_just(*record, false);
}

float Input::get_action_strength(const StringName &p_action, bool p_exact) const {
	INPUT_QUERY_RECORD(0.0)
	return record->combined_strength;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact) const {
	INPUT_QUERY_RECORD(0.0)
	return record->combined_raw_strength;
}

#undef INPUT_QUERY_RECORD

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	Vector2 vector(
			get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));
	InputMap *map = InputMap::get_singleton();
	if (p_deadzone < 0.0f && map != nullptr) {
		p_deadzone = 0.25f * (map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_negative_x) + map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
	}
	const float length = vector.length();
	if (length <= p_deadzone) {
		return Vector2();
	}
	if (length > 1.0f) {
		return vector / length;
	}
	return vector * ((length - p_deadzone) / (1.0f - p_deadzone)) / length;
}

void Input::action_press(const StringName &p_action, float p_strength) {
	MutexLock lock(mutex);
	ERR_FAIL_NULL(InputMap::get_singleton());
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), missing_action(p_action));
	ActionRecord *record = action_table.getptr(p_action);
	if (record == nullptr) {
		record = &action_table.insert(p_action, ActionRecord())->value;
	}
	if (!record->combined_pressed) {
		record->press_physics_frame = physics_frames + 1;
		record->press_process_frame = process_frames;
		record->press_event_id = ObjectID();
	}
	record->matched_exactly = true;
	record->script_pressed = true;
	record->script_strength = CLAMP(p_strength, 0.0f, 1.0f);
	_recompute_combined_state(p_action, *record);
}

void Input::action_release(const StringName &p_action) {
	MutexLock lock(mutex);
	ERR_FAIL_NULL(InputMap::get_singleton());
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), missing_action(p_action));
	ActionRecord *record = action_table.getptr(p_action);
	if (record == nullptr) {
		record = &action_table.insert(p_action, ActionRecord())->value;
	}
	record->combined_pressed = false;
	record->combined_strength = 0;
	record->combined_raw_strength = 0;
	record->release_physics_frame = physics_frames + 1;
	record->release_process_frame = process_frames;
	record->release_event_id = ObjectID();
	record->device_slots.clear();
	record->matched_exactly = true;
	record->script_pressed = false;
	record->script_strength = 0;
}

void Input::release_device_actions(int p_device) {
	MutexLock lock(mutex);
	for (KeyValue<StringName, ActionRecord> &E : action_table) {
		if (E.value.device_slots.erase(p_device)) {
			_recompute_combined_state(E.key, E.value);
		}
	}
}

Input::Input() {
	singleton = this;
	main_thread = Thread::get_caller_id();
	mouse_velocity.reset(_ticks_usec());
	for (int i = 0; default_controller_mappings[i] != nullptr; i++) {
		parse_mapping(default_controller_mappings[i]);
	}
	// Extra mappings and ignored devices, given the way SDL programs take them.
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		parse_mappings(os->get_environment("SDL_GAMECONTROLLERCONFIG"));
		_read_ignored_devices(os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES"));
	}
	if (ProjectSettings::get_singleton() != nullptr) {
		legacy_just_pressed_behavior = define_setting("input_devices/compatibility/legacy_just_pressed_behavior", false);
		enable_accelerometer = define_setting("input_devices/sensors/enable_accelerometer", false, true, false, true);
		enable_gravity = define_setting("input_devices/sensors/enable_gravity", false, true, false, true);
		enable_gyroscope = define_setting("input_devices/sensors/enable_gyroscope", false, true, false, true);
		enable_magnetometer = define_setting("input_devices/sensors/enable_magnetometer", false, true, false, true);
	}
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
	event_buffer.clear();
}

// --- Controller mappings ---

namespace {

const char *const mapping_button_names[int(JoyButton::SDL_MAX)] = {
	"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
	"dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"
};

const char *const mapping_axis_names[int(JoyAxis::SDL_MAX)] = {
	"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
};

int find_name(const char *const *p_names, int p_count, const String &p_name) {
	for (int i = 0; i < p_count; i++) {
		if (p_name == p_names[i]) {
			return i;
		}
	}
	return -1;
}

} // namespace

void Input::parse_mapping(const String &p_mapping) {
	MutexLock lock(mutex);
	const Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return;
	}
	ControllerMapping mapping;
	mapping.guid = entry[0];
	mapping.name = entry[1];

	for (int idx = 2; idx < entry.size(); idx++) {
		const String &field = entry[idx];
		if (field.is_empty()) {
			continue;
		}
		const Vector<String> parts = field.split(":");
		String output = parts[0].replace(" ", "");
		String input = parts.size() > 1 ? parts[1].replace(" ", "") : String();
		if (output.is_empty() || input.length() < 2) {
			continue;
		}
		if (output == "platform" || output == "hint") {
			continue;
		}

		AxisSpan output_span = SPAN_FULL;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2, vformat("Invalid output entry \"%s\" in mapping:\n%s", field, p_mapping));
			output_span = output[0] == '+' ? SPAN_POSITIVE : SPAN_NEGATIVE;
			output = output.substr(1);
		}

		AxisSpan input_span = SPAN_FULL;
		if (input[0] == '+' || input[0] == '-') {
			input_span = input[0] == '+' ? SPAN_POSITIVE : SPAN_NEGATIVE;
			input = input.substr(1);
		}
		bool inverted = false;
		if (input.ends_with("~")) {
			inverted = true;
			input = input.left(input.length() - 1);
		}

		const int output_button = find_name(mapping_button_names, int(JoyButton::SDL_MAX), output);
		const int output_axis = find_name(mapping_axis_names, int(JoyAxis::SDL_MAX), output);
		if (output_button == -1 && output_axis == -1) {
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}

		MappingBinding binding;
		if (output_button != -1) {
			binding.output_kind = KIND_BUTTON;
			binding.output.button = JoyButton(output_button);
		} else {
			binding.output_kind = KIND_AXIS;
			binding.output.axis.axis = JoyAxis(output_axis);
			binding.output.axis.span = output_span;
		}

		const char32_t kind = input.is_empty() ? 0 : input[0];
		if (kind == 'b') {
			binding.input_kind = KIND_BUTTON;
			binding.input.button.button = int32_t(input.substr(1).to_int());
		} else if (kind == 'a') {
			binding.input_kind = KIND_AXIS;
			binding.input.axis.axis = int32_t(input.substr(1).to_int());
			binding.input.axis.span = input_span;
			binding.input.axis.inverted = inverted;
		} else if (kind == 'h') {
			ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.', vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
			binding.input_kind = KIND_HAT;
			binding.input.hat.hat_index = int32_t(input.substr(1, 1).to_int());
			binding.input.hat.hat_bit = int32_t(input.substr(3).to_int());
		} else {
			ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}
		mapping.bindings.push_back(binding);
	}
	mapping_table.push_back(mapping);
}

void Input::parse_mappings(const String &p_text) {
	const Vector<String> lines = p_text.split("\n");
	for (const String &line : lines) {
		if (!line.is_empty()) {
			parse_mapping(line);
		}
	}
}

int Input::find_mapping(const String &p_guid) const {
	for (int i = 0; i < mapping_table.size(); i++) {
		if (mapping_table[i].guid == p_guid) {
			return i;
		}
	}
	return -1;
}

Vector<int> Input::remove_mappings(const String &p_guid) {
	Vector<int> removed;
	for (int i = mapping_table.size() - 1; i >= 0; i--) {
		if (mapping_table[i].guid == p_guid) {
			mapping_table.remove_at(i);
			removed.push_back(i);
		}
	}
	return removed;
}
