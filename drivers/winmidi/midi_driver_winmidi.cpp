#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "platform/windows/win32/win32_midi.h"

void MIDIDriverWinMidi::midi_in_callback(void *p_handle, unsigned int p_message, uintptr_t p_instance, uintptr_t p_param1, uintptr_t p_param2) {
	(void)p_handle;
	(void)p_param2; // the time stamp
	if (p_message != MIM_DATA) {
		return;
	}
	const uint8_t status = uint8_t(p_param1 & 0xFF);
	const uint8_t data[2] = {uint8_t((p_param1 >> 8) & 0xFF), uint8_t((p_param1 >> 16) & 0xFF)};
	send_event(int(p_instance), status, data, 2);
}

Error MIDIDriverWinMidi::open() {
	if (midiInGetNumDevs() == 0) {
		return OK;
	}
	int next_index = 0;
	for (UINT id = 0; id < midiInGetNumDevs(); id++) {
		HMIDIIN handle = nullptr;
		const MMRESULT result = midiInOpen(&handle, id, reinterpret_cast<DWORD_PTR>(&MIDIDriverWinMidi::midi_in_callback), DWORD_PTR(next_index), CALLBACK_FUNCTION);
		MIDIINCAPSA caps;
		const MMRESULT caps_result = midiInGetDevCapsA(id, &caps, sizeof(MIDIINCAPSA));
		if (result != MMSYSERR_NOERROR) {
			char text[256];
			midiInGetErrorTextA(result, text, 256);
			ERR_PRINT(vformat("midiInOpen error: %s", String(text)));
			if (caps_result == MMSYSERR_NOERROR) {
				ERR_PRINT(vformat("Can't open MIDI device \"%s\", is it being used by another application?", String(caps.szPname)));
			}
			continue;
		}
		midiInStart(handle);
		connected_sources.push_back(handle);
		if (caps_result == MMSYSERR_NOERROR) {
			// One byte, one character, up to the terminator.
			size_t length = 0;
			while (length < MAXPNAMELEN && caps.szPname[length]) {
				length++;
			}
			String name;
			for (size_t i = 0; i < length; i++) {
				name += char32_t(uint8_t(caps.szPname[i]));
			}
			connected_input_names.push_back(name);
		} else {
			connected_input_names.push_back("ERROR");
		}
		next_index++;
	}
	return OK;
}

void MIDIDriverWinMidi::close() {
	for (void *handle : connected_sources) {
		midiInStop(static_cast<HMIDIIN>(handle));
		midiInClose(static_cast<HMIDIIN>(handle));
	}
	connected_sources.clear();
	connected_input_names.clear();
}

MIDIDriverWinMidi::~MIDIDriverWinMidi() {
	close();
}
