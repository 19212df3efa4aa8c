#include "platform/windows/win32/win32_midi.h"

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct MidiInput {
	std::string name;
	bool busy = false;
	bool caps_readable = true;
	bool open = false;
	bool started = false;
	MIDIINPROC callback = nullptr;
	DWORD_PTR instance = 0;
};

// Handles are device id + 1 together with a generation, so a handle from
// before midi_remove_inputs is refused.
std::mutex midi_mutex;
std::vector<MidiInput> midi_inputs;
uintptr_t midi_generation = 1;

HMIDIIN make_handle(UINT p_id) {
	return reinterpret_cast<HMIDIIN>((midi_generation << 16) | uintptr_t(p_id + 1));
}

MidiInput *input_of(HMIDIIN p_handle) {
	const uintptr_t value = reinterpret_cast<uintptr_t>(p_handle);
	if ((value >> 16) != midi_generation) {
		return nullptr;
	}
	const uintptr_t id = (value & 0xFFFF) - 1;
	if (id >= midi_inputs.size() || !midi_inputs[id].open) {
		return nullptr;
	}
	return &midi_inputs[id];
}

void deliver(HMIDIIN p_handle, MIDIINPROC p_callback, DWORD_PTR p_instance, UINT p_message, DWORD_PTR p_param1) {
	std::thread([=] { p_callback(p_handle, p_message, p_instance, p_param1, 0); }).join();
}

} // namespace

UINT midiInGetNumDevs() {
	std::lock_guard<std::mutex> lock(midi_mutex);
	return UINT(midi_inputs.size());
}

MMRESULT midiInOpen(HMIDIIN *r_handle, UINT p_device_id, DWORD_PTR p_callback, DWORD_PTR p_instance, DWORD p_flags) {
	if (!r_handle) {
		return MMSYSERR_INVALPARAM;
	}
	*r_handle = nullptr;
	if ((p_flags & 0x00070000u) != CALLBACK_FUNCTION || !p_callback) {
		return MMSYSERR_INVALFLAG; // only function callbacks are served here
	}
	MIDIINPROC callback;
	{
		std::lock_guard<std::mutex> lock(midi_mutex);
		if (p_device_id >= midi_inputs.size()) {
			return MMSYSERR_BADDEVICEID;
		}
		MidiInput &input = midi_inputs[p_device_id];
		if (input.busy || input.open) {
			return MMSYSERR_ALLOCATED;
		}
		input.open = true;
		input.callback = reinterpret_cast<MIDIINPROC>(p_callback);
		input.instance = p_instance;
		*r_handle = make_handle(p_device_id);
		callback = input.callback;
	}
	deliver(*r_handle, callback, p_instance, MIM_OPEN, 0);
	return MMSYSERR_NOERROR;
}

MMRESULT midiInGetDevCapsA(UINT_PTR p_device_id, MIDIINCAPSA *r_caps, UINT p_size) {
	if (!r_caps || p_size < sizeof(MIDIINCAPSA)) {
		return MMSYSERR_INVALPARAM;
	}
	std::lock_guard<std::mutex> lock(midi_mutex);
	if (p_device_id >= midi_inputs.size()) {
		return MMSYSERR_BADDEVICEID;
	}
	const MidiInput &input = midi_inputs[p_device_id];
	if (!input.caps_readable) {
		return MMSYSERR_ERROR;
	}
	memset(r_caps, 0, sizeof(MIDIINCAPSA));
	r_caps->wMid = 0xFFFF;
	r_caps->vDriverVersion = 0x0100;
	strncpy(r_caps->szPname, input.name.c_str(), MAXPNAMELEN - 1);
	return MMSYSERR_NOERROR;
}

MMRESULT midiInGetErrorTextA(MMRESULT p_error, LPSTR r_text, UINT p_capacity) {
	const char *text;
	switch (p_error) {
	case MMSYSERR_NOERROR:
		text = "The command was successful.";
		break;
	case MMSYSERR_BADDEVICEID:
		text = "The device identifier is out of range.";
		break;
	case MMSYSERR_ALLOCATED:
		text = "The device is already in use by another application.";
		break;
	case MMSYSERR_INVALHANDLE:
		text = "The handle is not valid.";
		break;
	case MMSYSERR_INVALFLAG:
		text = "The flags are not valid.";
		break;
	case MMSYSERR_INVALPARAM:
		text = "A parameter is not valid.";
		break;
	default:
		text = "Unknown multimedia error.";
		break;
	}
	if (!r_text || p_capacity == 0) {
		return MMSYSERR_INVALPARAM;
	}
	strncpy(r_text, text, p_capacity - 1);
	r_text[p_capacity - 1] = 0;
	return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN p_handle) {
	std::lock_guard<std::mutex> lock(midi_mutex);
	MidiInput *input = input_of(p_handle);
	if (!input) {
		return MMSYSERR_INVALHANDLE;
	}
	input->started = true;
	return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN p_handle) {
	std::lock_guard<std::mutex> lock(midi_mutex);
	MidiInput *input = input_of(p_handle);
	if (!input) {
		return MMSYSERR_INVALHANDLE;
	}
	input->started = false;
	return MMSYSERR_NOERROR;
}

MMRESULT midiInClose(HMIDIIN p_handle) {
	MIDIINPROC callback;
	DWORD_PTR instance;
	{
		std::lock_guard<std::mutex> lock(midi_mutex);
		MidiInput *input = input_of(p_handle);
		if (!input) {
			return MMSYSERR_INVALHANDLE;
		}
		input->open = false;
		input->started = false;
		callback = input->callback;
		instance = input->instance;
		input->callback = nullptr;
	}
	deliver(p_handle, callback, instance, MIM_CLOSE, 0);
	return MMSYSERR_NOERROR;
}

namespace win32_test {

UINT midi_add_input(const char *p_name, bool p_busy, bool p_caps_readable) {
	std::lock_guard<std::mutex> lock(midi_mutex);
	MidiInput input;
	input.name = p_name;
	input.busy = p_busy;
	input.caps_readable = p_caps_readable;
	midi_inputs.push_back(input);
	return UINT(midi_inputs.size() - 1);
}

void midi_remove_inputs() {
	std::lock_guard<std::mutex> lock(midi_mutex);
	midi_inputs.clear();
	midi_generation++;
}

static bool send(UINT p_device_id, UINT p_message, DWORD_PTR p_param1) {
	HMIDIIN handle;
	MIDIINPROC callback;
	DWORD_PTR instance;
	{
		std::lock_guard<std::mutex> lock(midi_mutex);
		if (p_device_id >= midi_inputs.size() || !midi_inputs[p_device_id].started) {
			return false;
		}
		handle = make_handle(p_device_id);
		callback = midi_inputs[p_device_id].callback;
		instance = midi_inputs[p_device_id].instance;
	}
	deliver(handle, callback, instance, p_message, p_param1);
	return true;
}

bool midi_send_short(UINT p_device_id, DWORD p_message) {
	return send(p_device_id, MIM_DATA, p_message);
}

bool midi_send_long(UINT p_device_id) {
	return send(p_device_id, MIM_LONGDATA, 0);
}

} // namespace win32_test
