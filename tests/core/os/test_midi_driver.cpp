#include "core/os/midi_driver.h"

#include "core/input/input.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Ref<InputEvent>> *dispatched = nullptr;

void record_event(const Ref<InputEvent> &p_event) {
	dispatched->push_back(p_event);
}

// An Input singleton whose dispatched events the test reads.
struct InputScope {
	Input input;
	std::vector<Ref<InputEvent>> events;

	InputScope() {
		dispatched = &events;
		input.set_dispatch_callback(record_event);
		// Dispatched as parsed, not at the next flush.
		input.set_use_accumulated_input(false);
	}
	~InputScope() { dispatched = nullptr; }

	Ref<InputEventMIDI> only_event() const {
		EXPECT_EQ(events.size(), 1u);
		if (events.size() != 1) {
			return Ref<InputEventMIDI>();
		}
		return Ref<InputEventMIDI>(Object::cast_to<InputEventMIDI>(events[0].ptr()));
	}
};

struct FakeMIDIDriver : MIDIDriver {
	int opens = 0, closes = 0;
	Error open() override {
		opens++;
		connected_input_names.push_back("Keys");
		connected_input_names.push_back("Pads");
		return OK;
	}
	void close() override {
		closes++;
		connected_input_names.clear();
	}
};

} // namespace

TEST(MIDIDriverTest, StatusBytesMapToMessageKinds) {
	const struct {
		uint8_t status;
		MIDIMessage kind;
		size_t data;
	} cases[] = {
	    {0x00, MIDIMessage::NONE, 0},
	    {0x7F, MIDIMessage::NONE, 0},
	    {0x80, MIDIMessage::NOTE_OFF, 2},
	    {0x9F, MIDIMessage::NOTE_ON, 2},
	    {0xA1, MIDIMessage::AFTERTOUCH, 2},
	    {0xB2, MIDIMessage::CONTROL_CHANGE, 2},
	    {0xC3, MIDIMessage::PROGRAM_CHANGE, 1},
	    {0xD4, MIDIMessage::CHANNEL_PRESSURE, 1},
	    {0xEF, MIDIMessage::PITCH_BEND, 2},
	    {0xF0, MIDIMessage::SYSTEM_EXCLUSIVE, 0},
	    {0xF1, MIDIMessage::QUARTER_FRAME, 1},
	    {0xF2, MIDIMessage::SONG_POSITION_POINTER, 2},
	    {0xF3, MIDIMessage::SONG_SELECT, 1},
	    {0xF6, MIDIMessage::TUNE_REQUEST, 0},
	    {0xF8, MIDIMessage::TIMING_CLOCK, 0},
	    {0xFA, MIDIMessage::START, 0},
	    {0xFB, MIDIMessage::CONTINUE, 0},
	    {0xFC, MIDIMessage::STOP, 0},
	    {0xFE, MIDIMessage::ACTIVE_SENSING, 0},
	    {0xFF, MIDIMessage::SYSTEM_RESET, 0},
	    {0xF4, MIDIMessage(0xF4), 0}, // undefined system codes pass through
	};
	for (const auto &c : cases) {
		EXPECT_EQ(MIDIDriver::Parser::status_to_msg_enum(c.status), c.kind) << int(c.status);
		EXPECT_EQ(MIDIDriver::Parser::expected_data(c.kind), c.data) << int(c.status);
	}
}

TEST(MIDIDriverTest, MessagesBecomeEventsWithTheirFields) {
	struct Expect {
		int channel, pitch, velocity, instrument, pressure, number, value;
	};
	const struct {
		uint8_t status;
		std::vector<uint8_t> data;
		MIDIMessage kind;
		Expect fields;
	} cases[] = {
	    {0x90, {60, 100}, MIDIMessage::NOTE_ON, {0, 60, 100, 0, 0, 0, 0}},
	    {0x85, {61, 0}, MIDIMessage::NOTE_OFF, {5, 61, 0, 0, 0, 0, 0}},
	    {0xA2, {64, 90}, MIDIMessage::AFTERTOUCH, {2, 64, 0, 0, 90, 0, 0}},
	    {0xBF, {7, 127}, MIDIMessage::CONTROL_CHANGE, {15, 0, 0, 0, 0, 7, 127}},
	    {0xC5, {42}, MIDIMessage::PROGRAM_CHANGE, {5, 0, 0, 42, 0, 0, 0}},
	    {0xD9, {33}, MIDIMessage::CHANNEL_PRESSURE, {9, 0, 0, 0, 33, 0, 0}},
	    {0xE3, {0x00, 0x40}, MIDIMessage::PITCH_BEND, {3, 8192, 0, 0, 0, 0, 0}},
	    {0xE0, {0x7F, 0x7F}, MIDIMessage::PITCH_BEND, {0, 16383, 0, 0, 0, 0, 0}},
	    {0xF8, {}, MIDIMessage::TIMING_CLOCK, {0, 0, 0, 0, 0, 0, 0}},
	    {0xF2, {1, 2}, MIDIMessage::SONG_POSITION_POINTER, {0, 0, 0, 0, 0, 0, 0}},
	    {0xF3, {9}, MIDIMessage::SONG_SELECT, {0, 0, 0, 0, 0, 0, 0}},
	    {0x40, {}, MIDIMessage::NONE, {0, 0, 0, 0, 0, 0, 0}},                  // a data byte in the status place
	    {0x90, {200, 255}, MIDIMessage::NOTE_ON, {0, 200, 255, 0, 0, 0, 0}},   // data bytes unmasked
	    {0x91, {60, 100, 99}, MIDIMessage::NOTE_ON, {1, 60, 100, 0, 0, 0, 0}}, // extra bytes ignored
	};
	for (const auto &c : cases) {
		InputScope scope;
		ErrorCapture capture;
		MIDIDriver::send_event(1, c.status, c.data.data(), c.data.size());
		EXPECT_EQ(capture.count(), 0u) << int(c.status);
		Ref<InputEventMIDI> ev = scope.only_event();
		ASSERT_TRUE(ev.is_valid()) << int(c.status);
		EXPECT_EQ(ev->get_device(), 1);
		EXPECT_EQ(ev->get_message(), c.kind) << int(c.status);
		EXPECT_EQ(ev->get_channel(), c.fields.channel) << int(c.status);
		EXPECT_EQ(ev->get_pitch(), c.fields.pitch) << int(c.status);
		EXPECT_EQ(ev->get_velocity(), c.fields.velocity) << int(c.status);
		EXPECT_EQ(ev->get_instrument(), c.fields.instrument) << int(c.status);
		EXPECT_EQ(ev->get_pressure(), c.fields.pressure) << int(c.status);
		EXPECT_EQ(ev->get_controller_number(), c.fields.number) << int(c.status);
		EXPECT_EQ(ev->get_controller_value(), c.fields.value) << int(c.status);
	}
}

TEST(MIDIDriverTest, ShortMessagesAreReportedAndDropped) {
	const struct {
		uint8_t status;
		std::vector<uint8_t> data;
	} cases[] = {
	    {0xC5, {}},
	    {0x90, {60}},
	    {0xF2, {1}},
	    {0xF1, {}},
	};
	for (const auto &c : cases) {
		InputScope scope;
		ErrorCapture capture;
		MIDIDriver::send_event(0, c.status, c.data.data(), c.data.size());
		EXPECT_TRUE(scope.events.empty()) << int(c.status);
		ASSERT_EQ(capture.count(), 1u) << int(c.status);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
		EXPECT_EQ(capture.reports[0].function, "send_event");
	}
}

TEST(MIDIDriverTest, ALengthWithoutBytesIsRefused) {
	InputScope scope;
	ErrorCapture capture;
	MIDIDriver::send_event(0, 0x90, nullptr, 2);
	EXPECT_TRUE(scope.events.empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(MIDIDriverTest, WithoutAnInputSingletonNothingIsPosted) {
	ErrorCapture capture;
	const uint8_t data[] = {60, 100};
	MIDIDriver::send_event(0, 0x90, data, 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"input\" is null.");
}

TEST(MIDIDriverTest, DriverIsTheSingletonForItsLifetime) {
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		FakeMIDIDriver driver;
		EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
		EXPECT_TRUE(driver.get_connected_inputs().is_empty());
		EXPECT_EQ(driver.open(), OK);
		const PackedStringArray names = driver.get_connected_inputs();
		ASSERT_EQ(names.size(), 2);
		EXPECT_EQ(names[0], "Keys");
		EXPECT_EQ(names[1], "Pads");
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

TEST(MIDIDriverTest, TheOSForwardsToTheDriver) {
	TestOS os;
	FakeMIDIDriver driver;
	ErrorCapture capture;
	os.open_midi_inputs();
	EXPECT_EQ(driver.opens, 1);
	const PackedStringArray names = os.get_connected_midi_inputs();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[1], "Pads");
	os.close_midi_inputs();
	EXPECT_EQ(driver.closes, 1);
	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
	EXPECT_EQ(capture.count(), 0u);
}
