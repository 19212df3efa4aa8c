#pragma once

// MIDI input through the multimedia library: every input device is opened
// and started, and its short messages become input events.

#include "core/os/midi_driver.h"
#include "core/templates/vector.h"

class MIDIDriverWinMidi : public MIDIDriver {
	// Opaque HMIDIIN handles, in the order of connected_input_names.
	Vector<void *> connected_sources;

public:
	// The library's callback; the instance value is the input's position in
	// the lists, so events carry the index of the opened device.
	static void midi_in_callback(void *p_handle, unsigned int p_message, uintptr_t p_instance, uintptr_t p_param1, uintptr_t p_param2);

	Error open() override;
	void close() override;

	~MIDIDriverWinMidi() override;
};
