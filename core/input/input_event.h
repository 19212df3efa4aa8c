#pragma once

// Input events: every device input reaches the engine as one of these,
// reference counted and handed to the Input singleton.

#include "core/input/input_enums.h"
#include "core/object/ref_counted.h"

class InputEvent : public RefCounted {
	VNCLASS(InputEvent, RefCounted);

	int32_t device = 0;

public:
	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }
};

// One message from a MIDI input device.
class InputEventMIDI : public InputEvent {
	VNCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_controller_number) { controller_number = p_controller_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_controller_value) { controller_value = p_controller_value; }
	int32_t get_controller_value() const { return controller_value; }
};
