#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/input/input.h"
#include "platform/windows/win32/win32_midi.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace test_midi_driver_winmidi {

std::mutex events_mutex;
std::vector<Ref<InputEventMIDI>> *received = nullptr;

void record_event(const Ref<InputEvent> &p_event) {
	std::lock_guard<std::mutex> lock(events_mutex);
	received->push_back(Ref<InputEventMIDI>(Object::cast_to<InputEventMIDI>(p_event.ptr())));
}

// Virtual inputs plugged in for one test, and an Input that records what it gets.
struct MidiScope {
	Input input;
	std::vector<Ref<InputEventMIDI>> events;
	MIDIDriverWinMidi driver;

	MidiScope() {
		win32_test::midi_remove_inputs();
		received = &events;
		input.set_dispatch_callback(record_event);
		input.set_use_accumulated_input(false);
	}
	~MidiScope() {
		driver.close();
		win32_test::midi_remove_inputs();
		received = nullptr;
	}
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const String &name : driver.get_connected_inputs()) {
			out.push_back(u8(name));
		}
		return out;
	}
};

TEST(MIDIDriverWinMidiTest, NoDevicesOpensNothing) {
	MidiScope scope;
	ErrorCapture capture;
	EXPECT_EQ(scope.driver.open(), OK);
	EXPECT_TRUE(scope.names().empty());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(MIDIDriver::get_singleton(), &scope.driver);
}

TEST(MIDIDriverWinMidiTest, BusyDevicesAreReportedAndLeftOutOfTheIndices) {
	MidiScope scope;
	const UINT keys = win32_test::midi_add_input("Keys");
	const UINT held = win32_test::midi_add_input("Held Elsewhere", true);
	const UINT nameless = win32_test::midi_add_input("Hidden", false, false);
	const UINT pads = win32_test::midi_add_input("Pads \xE9"); // one byte, one character
	const UINT busy_nameless = win32_test::midi_add_input("Busy Hidden", true, false);
	ErrorCapture capture;
	EXPECT_EQ(scope.driver.open(), OK);
	EXPECT_EQ(scope.names(), (std::vector<std::string>{"Keys", "ERROR", "Pads \xC3\xA9"}));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "midiInOpen error: The device is already in use by another application.",
	                                "Can't open MIDI device \"Held Elsewhere\", is it being used by another application?",
	                                "midiInOpen error: The device is already in use by another application.",
	                            }));

	// Events carry the position among the opened inputs, not the device id.
	ASSERT_TRUE(win32_test::midi_send_short(pads, 0x643C90));
	ASSERT_TRUE(win32_test::midi_send_short(keys, 0x7F07B3));
	EXPECT_FALSE(win32_test::midi_send_short(held, 0x643C90));
	EXPECT_FALSE(win32_test::midi_send_short(busy_nameless, 0x643C90));
	ASSERT_TRUE(win32_test::midi_send_long(nameless)); // system exclusive: no event
	// Events from the library's thread wait for the main thread's flush.
	scope.input.flush_buffered_events();
	ASSERT_EQ(scope.events.size(), 2u);
	EXPECT_EQ(scope.events[0]->get_device(), 2);
	EXPECT_EQ(scope.events[0]->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(scope.events[0]->get_pitch(), 0x3C);
	EXPECT_EQ(scope.events[0]->get_velocity(), 0x64);
	EXPECT_EQ(scope.events[1]->get_device(), 0);
	EXPECT_EQ(scope.events[1]->get_message(), MIDIMessage::CONTROL_CHANGE);
	EXPECT_EQ(scope.events[1]->get_channel(), 3);
	EXPECT_EQ(scope.events[1]->get_controller_number(), 7);
	EXPECT_EQ(scope.events[1]->get_controller_value(), 127);
}

TEST(MIDIDriverWinMidiTest, CloseStopsEveryInputAndReopenStartsFromZero) {
	MidiScope scope;
	const UINT a = win32_test::midi_add_input("A");
	const UINT b = win32_test::midi_add_input("B");
	ASSERT_EQ(scope.driver.open(), OK);
	scope.driver.close();
	EXPECT_TRUE(scope.names().empty());
	EXPECT_FALSE(win32_test::midi_send_short(a, 0x643C90)); // stopped and closed
	scope.input.flush_buffered_events();
	EXPECT_TRUE(scope.events.empty());
	// Closed devices can be opened again, and the lists restart at index 0.
	ASSERT_EQ(scope.driver.open(), OK);
	EXPECT_EQ(scope.names(), (std::vector<std::string>{"A", "B"}));
	ASSERT_TRUE(win32_test::midi_send_short(b, 0x000045C0)); // program change, one data byte
	scope.input.flush_buffered_events();
	ASSERT_EQ(scope.events.size(), 1u);
	EXPECT_EQ(scope.events[0]->get_device(), 1);
	EXPECT_EQ(scope.events[0]->get_instrument(), 0x45);
}

} // namespace test_midi_driver_winmidi
