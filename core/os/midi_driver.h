#pragma once

// Base of the platform MIDI input drivers. A driver opens the devices and
// calls send_event from its receive callback with one short message at a
// time; the base turns it into an InputEventMIDI for the Input singleton.

#include "core/input/input_enums.h"
#include "core/string/ustring.h"

class MIDIDriver {
	static MIDIDriver *singleton;

protected:
	// In device-index order: a message's device index is its input's position here.
	PackedStringArray connected_input_names;

public:
	class Parser {
	public:
		static MIDIMessage status_to_msg_enum(uint8_t p_status_byte);
		// Data bytes that a message of this kind carries after its status byte.
		static size_t expected_data(MIDIMessage p_msg_type);
	};

	static MIDIDriver *get_singleton() { return singleton; }

	// Posts nothing when p_data holds fewer bytes than the message needs.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, size_t p_data_len = 0);

	virtual Error open() = 0;
	virtual void close() = 0;

	PackedStringArray get_connected_inputs() const { return connected_input_names; }

	MIDIDriver();
	virtual ~MIDIDriver();
};
