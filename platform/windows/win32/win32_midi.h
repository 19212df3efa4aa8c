#pragma once

// The multimedia library's MIDI input calls, over virtual input devices that
// tests (and nothing else here) plug in through win32_test.

#include "platform/windows/win32/win32_base.h"

typedef UINT MMRESULT;
typedef HANDLE HMIDIIN;
typedef ULONG_PTR DWORD_PTR;
typedef void (*MIDIINPROC)(HMIDIIN p_handle, UINT p_message, DWORD_PTR p_instance, DWORD_PTR p_param1, DWORD_PTR p_param2);

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_ALLOCATED 4u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u

#define CALLBACK_FUNCTION 0x00030000u

#define MIM_OPEN 0x3C1u
#define MIM_CLOSE 0x3C2u
#define MIM_DATA 0x3C3u
#define MIM_LONGDATA 0x3C4u
#define MIM_ERROR 0x3C5u
#define MIM_LONGERROR 0x3C6u
#define MIM_MOREDATA 0x3CCu

#define MAXPNAMELEN 32
struct MIDIINCAPSA {
	WORD wMid;
	WORD wPid;
	UINT vDriverVersion;
	CHAR szPname[MAXPNAMELEN];
	DWORD dwSupport;
};
static_assert(sizeof(MIDIINCAPSA) == 44);

UINT midiInGetNumDevs();
MMRESULT midiInOpen(HMIDIIN *r_handle, UINT p_device_id, DWORD_PTR p_callback, DWORD_PTR p_instance, DWORD p_flags);
MMRESULT midiInGetDevCapsA(UINT_PTR p_device_id, MIDIINCAPSA *r_caps, UINT p_size);
MMRESULT midiInGetErrorTextA(MMRESULT p_error, LPSTR r_text, UINT p_capacity);
MMRESULT midiInStart(HMIDIIN p_handle);
MMRESULT midiInStop(HMIDIIN p_handle);
MMRESULT midiInClose(HMIDIIN p_handle);

namespace win32_test {

// Plugs in a virtual MIDI input and returns its device id. A busy device
// refuses midiInOpen as one held by another program; one without readable
// capabilities fails midiInGetDevCapsA.
UINT midi_add_input(const char *p_name, bool p_busy = false, bool p_caps_readable = true);
// Unplugs every virtual input (open handles become invalid).
void midi_remove_inputs();
// Delivers a short message (status in the low byte, then two data bytes) or
// a system-exclusive buffer to a started input, from a thread of the
// library's own as winmm does. False when the input is not started.
bool midi_send_short(UINT p_device_id, DWORD p_message);
bool midi_send_long(UINT p_device_id);

} // namespace win32_test
