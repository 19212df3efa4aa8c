#include "core/core_constants.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_core_constants {

// Starts and ends every test with an empty table.
class CoreConstantsTest : public ::testing::Test {
protected:
	void SetUp() override { CoreConstants::clear_global_constants(); }
	void TearDown() override { CoreConstants::clear_global_constants(); }
};

TEST_F(CoreConstantsTest, EnumNamesKeepTheirLastTwoPiecesDotted) {
	const struct {
		const char *qualified, *stored;
	} cases[] = {
	    {"Side", "Side"},
	    {"Variant::Type", "Variant.Type"},
	    {"A::B::C", "B.C"},
	    {"::Variant::::Operator", "Variant.Operator"},
	    {"Outer::", "Outer"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(CoreConstants::enum_stored_name(c.qualified), c.stored) << c.qualified;
	}
}

TEST_F(CoreConstantsTest, MIDIMessagesAreGlobalConstantsInStatusOrder) {
	const struct {
		const char *name;
		int64_t value;
	} expected[] = {
	    {"MIDI_MESSAGE_NONE", 0},
	    {"MIDI_MESSAGE_NOTE_OFF", 8},
	    {"MIDI_MESSAGE_NOTE_ON", 9},
	    {"MIDI_MESSAGE_AFTERTOUCH", 10},
	    {"MIDI_MESSAGE_CONTROL_CHANGE", 11},
	    {"MIDI_MESSAGE_PROGRAM_CHANGE", 12},
	    {"MIDI_MESSAGE_CHANNEL_PRESSURE", 13},
	    {"MIDI_MESSAGE_PITCH_BEND", 14},
	    {"MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 240},
	    {"MIDI_MESSAGE_QUARTER_FRAME", 241},
	    {"MIDI_MESSAGE_SONG_POSITION_POINTER", 242},
	    {"MIDI_MESSAGE_SONG_SELECT", 243},
	    {"MIDI_MESSAGE_TUNE_REQUEST", 246},
	    {"MIDI_MESSAGE_TIMING_CLOCK", 248},
	    {"MIDI_MESSAGE_START", 250},
	    {"MIDI_MESSAGE_CONTINUE", 251},
	    {"MIDI_MESSAGE_STOP", 252},
	    {"MIDI_MESSAGE_ACTIVE_SENSING", 254},
	    {"MIDI_MESSAGE_SYSTEM_RESET", 255},
	};
	CoreConstants::setup_global_constants();
	ASSERT_TRUE(CoreConstants::has_global_enum("MIDIMessage"));
	const Vector<GlobalConstant> values = CoreConstants::get_enum_values("MIDIMessage");
	ASSERT_EQ(values.size(), int64_t(std::size(expected)));
	const int first = CoreConstants::get_global_constant_index("MIDI_MESSAGE_NONE");
	ASSERT_GE(first, 0);
	for (int i = 0; i < int(std::size(expected)); i++) {
		EXPECT_STREQ(values[i].name, expected[i].name);
		EXPECT_EQ(values[i].value, expected[i].value);
		// Each enum is one contiguous run of the table.
		const int index = CoreConstants::get_global_constant_index(expected[i].name);
		EXPECT_EQ(index, first + i) << expected[i].name;
		EXPECT_STREQ(CoreConstants::global_constant_name_at(index), expected[i].name);
		EXPECT_EQ(CoreConstants::global_constant_value_at(index), expected[i].value);
		EXPECT_EQ(CoreConstants::global_constant_enum_at(index), StringName("MIDIMessage"));
	}
}

TEST_F(CoreConstantsTest, ARepeatedNameKeepsBothEntriesAndFindsTheNewer) {
	CoreConstants::append_global_enum_constant("Side", "SIDE_LEFT", 0);
	CoreConstants::append_global_enum_constant("Variant::Type", "TYPE_NIL", 0);
	CoreConstants::append_global_enum_constant("Side", "SIDE_LEFT", 7);
	EXPECT_EQ(CoreConstants::global_constant_count(), 3);
	EXPECT_EQ(CoreConstants::get_global_constant_index("SIDE_LEFT"), 2);
	EXPECT_EQ(CoreConstants::get_enum_values("Side").size(), 2);
	EXPECT_TRUE(CoreConstants::has_global_enum("Variant.Type"));
	EXPECT_FALSE(CoreConstants::has_global_enum("Variant::Type"));
	EXPECT_EQ(CoreConstants::get_global_enum_names(), (Vector<StringName>{"Side", "Variant.Type"}));
}

TEST_F(CoreConstantsTest, ClearingEmptiesEveryLookup) {
	CoreConstants::setup_global_constants();
	CoreConstants::clear_global_constants();
	EXPECT_EQ(CoreConstants::global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::has_global_constant("MIDI_MESSAGE_STOP"));
	EXPECT_EQ(CoreConstants::get_global_constant_index("MIDI_MESSAGE_STOP"), -1);
	EXPECT_FALSE(CoreConstants::has_global_enum("MIDIMessage"));
	EXPECT_TRUE(CoreConstants::get_enum_values("MIDIMessage").is_empty());

	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::global_constant_name_at(0), nullptr);
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_core_constants
