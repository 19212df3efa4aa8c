#include "core/os/midi_driver.h"

#include "core/input/input.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

MIDIMessage MIDIDriver::Parser::status_to_msg_enum(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return MIDIMessage::NONE; // a data byte where a status byte belongs
	}
	if (p_status_byte < 0xF0) {
		return MIDIMessage(p_status_byte >> 4);
	}
	return MIDIMessage(p_status_byte);
}

size_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
	switch (p_msg_type) {
	case MIDIMessage::NOTE_OFF:
	case MIDIMessage::NOTE_ON:
	case MIDIMessage::AFTERTOUCH:
	case MIDIMessage::CONTROL_CHANGE:
	case MIDIMessage::PITCH_BEND:
	case MIDIMessage::SONG_POSITION_POINTER:
		return 2;
	case MIDIMessage::PROGRAM_CHANGE:
	case MIDIMessage::CHANNEL_PRESSURE:
	case MIDIMessage::QUARTER_FRAME:
	case MIDIMessage::SONG_SELECT:
		return 1;
	default:
		return 0;
	}
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, size_t p_data_len) {
	const MIDIMessage msg = Parser::status_to_msg_enum(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));
	// A length that claims bytes the caller did not pass would be read through null.
	ERR_FAIL_COND(p_data == nullptr && Parser::expected_data(msg) > 0);

	InputEventMIDI *event = memnew(InputEventMIDI);
	const Ref<InputEvent> held(event); // owns the event from here on
	event->set_device(p_device_index);
	event->set_message(msg);
	if (p_status >= 0x80 && p_status < 0xF0) {
		event->set_channel(p_status & 0x0F);
	}

	switch (msg) {
	case MIDIMessage::NOTE_OFF:
	case MIDIMessage::NOTE_ON:
		event->set_pitch(p_data[0]);
		event->set_velocity(p_data[1]);
		break;
	case MIDIMessage::AFTERTOUCH:
		event->set_pitch(p_data[0]);
		event->set_pressure(p_data[1]);
		break;
	case MIDIMessage::CONTROL_CHANGE:
		event->set_controller_number(p_data[0]);
		event->set_controller_value(p_data[1]);
		break;
	case MIDIMessage::PROGRAM_CHANGE:
		event->set_instrument(p_data[0]);
		break;
	case MIDIMessage::CHANNEL_PRESSURE:
		event->set_pressure(p_data[0]);
		break;
	case MIDIMessage::PITCH_BEND:
		// 14 bits, least significant byte first; 8192 is the centre.
		event->set_pitch(p_data[1] * 128 + p_data[0]);
		break;
	default:
		break; // system messages keep their data out of the event
	}

	Input *input = Input::get_singleton();
	ERR_FAIL_NULL(input);
	input->parse_input_event(held);
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	// A driver torn down must not be reachable any more.
	if (singleton == this) {
		singleton = nullptr;
	}
}
