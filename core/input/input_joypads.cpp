// Joypad devices: connections, raw input translated through the controller
// mappings, vibration requests and lights.

#include "core/input/input.h"

#include "core/math/math_funcs.h"
#include "core/object/message_queue.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

Input::JoypadRecord &Input::_joy_record(int p_device) {
	JoypadRecord *record = joy_names.getptr(p_device);
	if (record == nullptr) {
		record = &joy_names.insert(p_device, JoypadRecord())->value;
	}
	return *record;
}

void Input::_assign_joypad_mapping(JoypadRecord &r_record, int p_index) {
	if (p_index >= 0 && p_index < mapping_table.size()) {
		r_record.name = StringName(mapping_table[p_index].name);
	}
	r_record.mapping_index = p_index;
}

void Input::_emit_joy_button_event(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> event = Ref<InputEventJoypadButton>::instantiate();
	event->set_device(p_device);
	event->set_button_index(p_button);
	event->set_pressed(p_pressed);
	parse_input_event(Ref<InputEvent>(event.ptr()));
}

void Input::_emit_joy_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> event = Ref<InputEventJoypadMotion>::instantiate();
	event->set_device(p_device);
	event->set_axis(p_axis);
	event->set_axis_value(p_value);
	parse_input_event(Ref<InputEvent>(event.ptr()));
}

int Input::get_free_joy_id() const {
	for (int id = 0; id < MAX_JOYPAD_IDS; id++) {
		const JoypadRecord *record = joy_names.getptr(id);
		if (record == nullptr || !record->connected) {
			return id;
		}
	}
	return -1;
}

void Input::set_joy_connection(int p_device, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_info) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!is_joy_device_in_range(p_device), vformat("Joypad device %d is out of range.", p_device));

	if (!p_connected) {
		for (KeyValue<StringName, ActionRecord> &E : action_table) {
			if (E.value.device_slots.erase(p_device)) {
				_recompute_combined_state(E.key, E.value);
			}
		}
	}

	JoypadRecord record;
	if (p_connected) {
		record.name = StringName(p_name);
		String guid = p_guid;
		if (guid.is_empty()) {
			// Named devices without a GUID still get a stable one.
			const int length = MIN(int(p_name.length()), 16);
			for (int i = 0; i < length; i++) {
				guid += String::num_int64(uint8_t(p_name[i]), 16).lpad(2, "0");
			}
		}
		record.guid = StringName(guid);
		record.info = p_info;
		record.connected = true;
		int candidate = -1;
		if (!bool(p_info.get("mapping_handled", false))) {
			candidate = find_mapping(guid);
			record.known = candidate != -1;
		} else {
			// The driver hands over this device's input in the standard layout.
			record.known = true;
		}
		record.info.erase("mapping_handled");
		_assign_joypad_mapping(record, candidate);
	} else {
		for (int i = 0; i < int(JoyButton::MAX); i++) {
			pressed_joy_buttons.erase(joy_key(p_device, i));
		}
		for (int i = 0; i < int(JoyAxis::MAX); i++) {
			store_joy_axis(p_device, JoyAxis(i), 0.0f);
		}
	}
	_joy_record(p_device) = record;

	// Listeners run later, never under the lock.
	CallQueue *queue = MessageQueue::get_current_queue();
	if (queue != nullptr) {
		queue->push_call(this, "emit_signal", StringName("joy_connection_changed"), p_device, p_connected);
	}
}

void Input::attach_joy_features(int p_device, JoypadFeatures *p_features) {
	JoypadRecord *record = joy_names.getptr(p_device);
	if (record == nullptr) {
		return;
	}
	record->driver_features = p_features;
	if (p_features != nullptr && p_features->light_supported()) {
		record->light_capable = true;
	}
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!is_joy_device_in_range(p_device), vformat("Joypad device %d is out of range.", p_device));
	JoypadRecord &record = _joy_record(p_device);
	ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);
	if (record.raw_buttons[int(p_button)] == p_pressed) {
		return;
	}
	record.raw_buttons[int(p_button)] = p_pressed;

	if (record.mapping_index == -1) {
		_emit_joy_button_event(p_device, p_button, p_pressed);
		return;
	}
	for (const MappingBinding &binding : mapping_table[record.mapping_index].bindings) {
		if (binding.input_kind != KIND_BUTTON || binding.input.button.button != int(p_button)) {
			continue;
		}
		if (binding.output_kind == KIND_BUTTON) {
			_emit_joy_button_event(p_device, binding.output.button, p_pressed);
		} else if (binding.output_kind == KIND_AXIS) {
			const float value = binding.output.axis.span == SPAN_NEGATIVE ? -1.0f : 1.0f;
			_emit_joy_axis_event(p_device, binding.output.axis.axis, p_pressed ? value : 0.0f);
		} else {
			ERR_PRINT_ONCE("Joypad button mapping error.");
			continue;
		}
		return;
	}
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);
	ERR_FAIL_COND_MSG(!is_joy_device_in_range(p_device), vformat("Joypad device %d is out of range.", p_device));
	// The mapping arithmetic assumes [-1, 1]; a NaN would stick forever.
	ERR_FAIL_COND_MSG(Math::is_nan(p_value), vformat("Joypad axis %d value is not a number.", int(p_axis)));
	if (p_value < -1.0f || p_value > 1.0f) {
		ERR_PRINT(vformat("Joypad axis %d value %f is outside [-1, 1]; clamped.", int(p_axis), p_value));
		p_value = CLAMP(p_value, -1.0f, 1.0f);
	}
	JoypadRecord &record = _joy_record(p_device);
	if (record.raw_axes[int(p_axis)] == p_value) {
		return;
	}
	record.raw_axes[int(p_axis)] = p_value;

	if (record.mapping_index == -1) {
		_emit_joy_axis_event(p_device, p_axis, p_value);
		return;
	}
	for (const MappingBinding &binding : mapping_table[record.mapping_index].bindings) {
		if (binding.input_kind != KIND_AXIS || binding.input.axis.axis != int(p_axis)) {
			continue;
		}
		const AxisSpan span = binding.input.axis.span;
		const float v = binding.input.axis.inverted ? -p_value : p_value;
		if ((span == SPAN_POSITIVE && v < 0.0f) || (span == SPAN_NEGATIVE && v >= 0.0f)) {
			continue;
		}
		// The value shifted to 0..1 over the input's span.
		const float s = span == SPAN_POSITIVE ? v : (span == SPAN_NEGATIVE ? v + 1.0f : (v + 1.0f) * 0.5f);
		if (binding.output_kind == KIND_BUTTON) {
			const JoyButton button = binding.output.button;
			const float b = span == SPAN_POSITIVE ? s : (span == SPAN_NEGATIVE ? 1.0f - s : 2.0f * s - 1.0f);
			const bool pressed = b > 0.5f;
			if (pressed != pressed_joy_buttons.has(joy_key(p_device, int(button)))) {
				_emit_joy_button_event(p_device, button, pressed);
			}
			// Opposite D-pad directions cannot be held together.
			static const JoyButton opposite[][2] = {
				{ JoyButton::DPAD_UP, JoyButton::DPAD_DOWN },
				{ JoyButton::DPAD_DOWN, JoyButton::DPAD_UP },
				{ JoyButton::DPAD_LEFT, JoyButton::DPAD_RIGHT },
				{ JoyButton::DPAD_RIGHT, JoyButton::DPAD_LEFT },
			};
			for (const auto &pair : opposite) {
				if (button == pair[0] && pressed_joy_buttons.has(joy_key(p_device, int(pair[1])))) {
					_emit_joy_button_event(p_device, pair[1], false);
				}
			}
		} else if (binding.output_kind == KIND_AXIS) {
			const AxisSpan out_span = binding.output.axis.span;
			float w = v;
			if (out_span != span) {
				w = out_span == SPAN_POSITIVE ? s : (out_span == SPAN_NEGATIVE ? s - 1.0f : 2.0f * s - 1.0f);
			}
			const JoyAxis axis = binding.output.axis.axis;
			if ((axis == JoyAxis::TRIGGER_LEFT || axis == JoyAxis::TRIGGER_RIGHT) && out_span == SPAN_FULL) {
				w = w * 0.5f + 0.5f; // a full-range trigger is brought to 0..1
			}
			_emit_joy_axis_event(p_device, axis, w);
		} else {
			ERR_PRINT_ONCE("Joypad axis mapping error.");
			continue;
		}
		return;
	}
}

void Input::joy_hat_input(int p_device, int p_hat_mask) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!is_joy_device_in_range(p_device), vformat("Joypad device %d is out of range.", p_device));
	JoypadRecord &record = _joy_record(p_device);

	struct Slot {
		BindingKind kind = KIND_BUTTON;
		int index = 0;
		float value = 0.0f;
	};
	// Up, right, down, left: the order of the mask bits.
	Slot slots[int(JoyHatDirection::MAX)];
	slots[0].index = int(JoyButton::DPAD_UP);
	slots[1].index = int(JoyButton::DPAD_RIGHT);
	slots[2].index = int(JoyButton::DPAD_DOWN);
	slots[3].index = int(JoyButton::DPAD_LEFT);

	if (record.mapping_index != -1) {
		for (const MappingBinding &binding : mapping_table[record.mapping_index].bindings) {
			if (binding.input_kind != KIND_HAT || binding.input.hat.hat_index != 0) {
				continue;
			}
			int direction = -1;
			switch (binding.input.hat.hat_bit) {
				case 1:
					direction = 0;
					break;
				case 2:
					direction = 1;
					break;
				case 4:
					direction = 2;
					break;
				case 8:
					direction = 3;
					break;
				default:
					ERR_PRINT_ONCE("Joypad button mapping error.");
					continue;
			}
			Slot &slot = slots[direction];
			slot.kind = binding.output_kind;
			if (binding.output_kind == KIND_BUTTON) {
				slot.index = int(binding.output.button);
			} else if (binding.output_kind == KIND_AXIS) {
				slot.index = int(binding.output.axis.axis);
				slot.value = binding.output.axis.span == SPAN_NEGATIVE ? -1.0f : 1.0f;
			} else {
				ERR_PRINT_ONCE("Joypad button mapping error.");
			}
		}
	}

	for (int i = 0; i < int(JoyHatDirection::MAX); i++) {
		const int bit = 1 << i;
		const bool set = (p_hat_mask & bit) != 0;
		if (set == ((record.hat_state & bit) != 0)) {
			continue;
		}
		if (slots[i].kind == KIND_BUTTON) {
			_emit_joy_button_event(p_device, JoyButton(slots[i].index), set);
		} else if (slots[i].kind == KIND_AXIS) {
			_emit_joy_axis_event(p_device, JoyAxis(slots[i].index), set ? slots[i].value : 0.0f);
		}
	}
	// The record may have moved if an emitted event reached a listener that
	// asked about a new device; look it up again.
	_joy_record(p_device).hat_state = p_hat_mask;
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	const int before = mapping_table.size();
	parse_mapping(p_mapping);
	if (!p_update_existing || mapping_table.size() == before) {
		return;
	}
	const String guid = p_mapping.get_slice(",", 0);
	const int index = mapping_table.size() - 1;
	for (KeyValue<int32_t, JoypadRecord> &E : joy_names) {
		if (String(E.value.guid) == guid) {
			_assign_joypad_mapping(E.value, index);
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	const Vector<int> removed = remove_mappings(p_guid);
	const int count = removed.size();
	if (count == 0) {
		return;
	}
	const int highest = removed[0];
	const int lowest = removed[count - 1];
	for (KeyValue<int32_t, JoypadRecord> &E : joy_names) {
		const int m = E.value.mapping_index;
		if (m < lowest) {
			continue;
		}
		if (m > highest) {
			_assign_joypad_mapping(E.value, m - count);
			continue;
		}
		for (int i = 0; i < count; i++) {
			if (removed[i] == m) {
				_assign_joypad_mapping(E.value, -1); // unmapped, keeps its name
				break;
			}
			if (removed[i] < m) {
				_assign_joypad_mapping(E.value, m - (count - i));
				break;
			}
		}
	}
}

bool Input::is_joy_known(int p_device) {
	const JoypadRecord *record = joy_names.getptr(p_device);
	return record != nullptr && record->known;
}

String Input::get_joy_name(int p_device) {
	MutexLock lock(mutex);
	return String(_joy_record(p_device).name);
}

String Input::get_joy_guid(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), "");
	return String(joy_names.get(p_device).guid);
}

Dictionary Input::get_joy_info(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names.get(p_device).info;
}

int Input::get_joy_mapping_index(int p_device) const {
	const JoypadRecord *record = joy_names.getptr(p_device);
	return record ? record->mapping_index : -1;
}

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> ids;
	for (const KeyValue<int32_t, JoypadRecord> &E : joy_names) {
		if (E.value.connected) {
			ids.push_back(E.key);
		}
	}
	return ids;
}

uint32_t Input::_device_key(int p_vendor, int p_product) {
	// The one form of the key, for the list and the query alike.
	return (uint32_t(p_vendor & 0xFFFF) << 16) | uint32_t(p_product & 0xFFFF);
}

void Input::_read_ignored_devices(const String &p_list) {
	if (p_list.is_empty()) {
		return;
	}
	for (const String &entry : p_list.split(",")) {
		const Vector<String> parts = entry.split("/");
		if (parts.size() < 2) {
			continue;
		}
		print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", parts[0], parts[1]));
		const int vendor = int(parts[0].hex_to_int() & 0xFFFF);
		const int product = int(parts[1].hex_to_int() & 0xFFFF);
		ignored_devices.insert(_device_key(vendor, product), true);
	}
}

bool Input::should_ignore_device(int p_vendor, int p_product) const {
	return ignored_devices.has(_device_key(p_vendor, p_product));
}

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(mutex);
	if (!(p_weak_magnitude >= 0.0f && p_weak_magnitude <= 1.0f && p_strong_magnitude >= 0.0f && p_strong_magnitude <= 1.0f)) {
		return;
	}
	VibrationRequest &request = vibration_requests[p_device];
	// The driver applies a request only when its stamp is newer.
	const uint64_t stamp = MAX(_ticks_usec(), request.stamp_usec + 1);
	request = { p_weak_magnitude, p_strong_magnitude, p_duration, stamp };
}

void Input::stop_joy_vibration(int p_device) {
	MutexLock lock(mutex);
	VibrationRequest &request = vibration_requests[p_device];
	const uint64_t stamp = MAX(_ticks_usec(), request.stamp_usec + 1);
	request = { 0.0f, 0.0f, 0.0f, stamp };
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	const VibrationRequest *request = vibration_requests.getptr(p_device);
	return request ? Vector2(request->weak, request->strong) : Vector2();
}

float Input::get_joy_vibration_duration(int p_device) {
	const VibrationRequest *request = vibration_requests.getptr(p_device);
	return request ? request->duration : 0.0f;
}

uint64_t Input::get_joy_vibration_stamp(int p_device) const {
	const VibrationRequest *request = vibration_requests.getptr(p_device);
	return request ? request->stamp_usec : 0;
}

void Input::set_joy_light(int p_device, const Color &p_colour) {
	const JoypadRecord *record = joy_names.getptr(p_device);
	if (record == nullptr || !record->light_capable || record->driver_features == nullptr) {
		return;
	}
	// Devices take linear colours.
	const auto decode = [](float c) {
		return c < 0.04045f ? c / 12.92f : Math::pow((c + 0.055f) / 1.055f, 2.4f);
	};
	record->driver_features->set_light_colour(Color(decode(p_colour.r), decode(p_colour.g), decode(p_colour.b), p_colour.a));
}

bool Input::has_joy_light(int p_device) const {
	const JoypadRecord *record = joy_names.getptr(p_device);
	return record != nullptr && record->light_capable;
}
