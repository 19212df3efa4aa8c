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

// Positions fixed by the registration order: scripts and stored data use them.
TEST_F(CoreConstantsTest, StartUpTableHoldsEveryConstantAtItsIndex) {
	const struct {
		int index;
		const char *name;
		int64_t value;
		const char *enum_name;
	} cases[] = {
	    {0, "SIDE_LEFT", 0, "Side"},
	    {8, "VERTICAL", 1, "Orientation"},
	    {9, "HORIZONTAL", 0, "Orientation"},
	    {22, "INLINE_ALIGNMENT_BASELINE_TO", 3, "InlineAlignment"},
	    {29, "INLINE_ALIGNMENT_CENTER", 5, "InlineAlignment"},
	    {38, "EULER_ORDER_ZYX", 5, "EulerOrder"},
	    {39, "KEY_NONE", 0, "Key"},
	    {40, "KEY_SPECIAL", 0x400000, "Key"},
	    {48, "KEY_DELETE", 0x400008, "Key"},
	    {102, "KEY_F35", 0x40003E, "Key"},
	    {103, "KEY_KP_MULTIPLY", 0x400081, "Key"},
	    {117, "KEY_KP_9", 0x40008F, "Key"},
	    {118, "KEY_MENU", 0x400042, "Key"},
	    {159, "KEY_JIS_KANA", 0x400073, "Key"},
	    {160, "KEY_UNKNOWN", 0x7FFFFF, "Key"},
	    {161, "KEY_SPACE", 0x20, "Key"},
	    {194, "KEY_A", 0x41, "Key"},
	    {231, "KEY_SECTION", 0xA7, "Key"},
	    {232, "KEY_CODE_MASK", 0x7FFFFF, "KeyModifierMask"},
	    {233, "KEY_MODIFIER_MASK", 0x7F000000, "KeyModifierMask"},
	    {240, "KEY_MASK_GROUP_SWITCH", 0x40000000, "KeyModifierMask"},
	    {243, "KEY_LOCATION_RIGHT", 2, "KeyLocation"},
	    {257, "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128, "MouseButtonMask"},
	    {259, "JOY_BUTTON_INVALID", -1, "JoyButton"},
	    {282, "JOY_BUTTON_MAX", 128, "JoyButton"},
	    {283, "JOY_AXIS_INVALID", -1, "JoyAxis"},
	    {291, "JOY_AXIS_MAX", 10, "JoyAxis"},
	    {310, "MIDI_MESSAGE_SYSTEM_RESET", 255, "MIDIMessage"},
	    {311, "OK", 0, "Error"},
	    {328, "ERR_FILE_MISSING_DEPENDENCIES", 17, "Error"},
	    {359, "ERR_PRINTER_ON_FIRE", 48, "Error"},
	    {360, "PROPERTY_HINT_NONE", 0, "PropertyHint"},
	    {373, "PROPERTY_HINT_LAYERS_AVOIDANCE", 37, "PropertyHint"},
	    {393, "PROPERTY_HINT_DICTIONARY_TYPE", 38, "PropertyHint"},
	    {404, "PROPERTY_HINT_MAX", 45, "PropertyHint"},
	    {405, "PROPERTY_USAGE_NONE", 0, "PropertyUsageFlags"},
	    {434, "PROPERTY_USAGE_SECRET", 0x20000000, "PropertyUsageFlags"},
	    {435, "PROPERTY_USAGE_DEFAULT", 6, "PropertyUsageFlags"},
	    {436, "PROPERTY_USAGE_NO_EDITOR", 2, "PropertyUsageFlags"},
	    {445, "METHOD_FLAGS_DEFAULT", 1, "MethodFlags"},
	    {446, "TYPE_NIL", 0, "Variant.Type"},
	    {457, "TYPE_TRANSFORM2D", 11, "Variant.Type"},
	    {485, "TYPE_MAX", 39, "Variant.Type"},
	    {503, "OP_BIT_OR", 17, "Variant.Operator"},
	    {511, "OP_MAX", 25, "Variant.Operator"},
	};
	CoreConstants::setup_global_constants();
	ASSERT_EQ(CoreConstants::global_constant_count(), 512);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(CoreConstants::get_global_constant_index(c.name), c.index);
		EXPECT_STREQ(CoreConstants::global_constant_name_at(c.index), c.name);
		EXPECT_EQ(CoreConstants::global_constant_value_at(c.index), c.value);
		EXPECT_EQ(CoreConstants::global_constant_enum_at(c.index), StringName(c.enum_name));
	}
}

TEST_F(CoreConstantsTest, EnumsAreContiguousRunsInRegistrationOrder) {
	const struct {
		const char *name;
		int count;
	} enums[] = {
	    {"Side", 4}, {"Corner", 4}, {"Orientation", 2}, {"ClockDirection", 2}, {"HorizontalAlignment", 4}, {"VerticalAlignment", 4}, {"InlineAlignment", 13}, {"EulerOrder", 6}, {"Key", 193}, {"KeyModifierMask", 9}, {"KeyLocation", 3}, {"MouseButton", 10}, {"MouseButtonMask", 5}, {"JoyButton", 24}, {"JoyAxis", 9}, {"MIDIMessage", 19}, {"Error", 49}, {"PropertyHint", 45}, {"PropertyUsageFlags", 32}, {"MethodFlags", 9}, {"Variant.Type", 40}, {"Variant.Operator", 26},
	};
	CoreConstants::setup_global_constants();
	const Vector<StringName> names = CoreConstants::get_global_enum_names();
	ASSERT_EQ(names.size(), int64_t(std::size(enums)));
	int index = 0;
	for (int e = 0; e < int(std::size(enums)); e++) {
		SCOPED_TRACE(enums[e].name);
		EXPECT_EQ(names[e], StringName(enums[e].name));
		const Vector<GlobalConstant> values = CoreConstants::get_enum_values(enums[e].name);
		ASSERT_EQ(values.size(), enums[e].count);
		for (const GlobalConstant &constant : values) {
			EXPECT_STREQ(constant.name, CoreConstants::global_constant_name_at(index));
			EXPECT_EQ(constant.value, CoreConstants::global_constant_value_at(index));
			// Names are distinct: each resolves to its own entry.
			EXPECT_EQ(CoreConstants::get_global_constant_index(constant.name), index) << constant.name;
			index++;
		}
	}
	EXPECT_EQ(index, CoreConstants::global_constant_count());
	EXPECT_FALSE(CoreConstants::has_global_enum("Variant::Type"));
	EXPECT_FALSE(CoreConstants::has_global_enum("Variant::Operator"));
}

// Value rules that input code builds on: key codes and modifiers split
// without loss, and each mouse mask is the bit of its button.
TEST_F(CoreConstantsTest, KeyAndMouseValuesKeepTheirBitLayout) {
	CoreConstants::setup_global_constants();
	auto value = [](const char *p_name) {
		return CoreConstants::global_constant_value_at(CoreConstants::get_global_constant_index(p_name));
	};
	const int64_t code_mask = value("KEY_CODE_MASK");
	const int64_t modifier_mask = value("KEY_MODIFIER_MASK");
	EXPECT_EQ(code_mask & modifier_mask, 0);
	int64_t flags = 0;
	for (const GlobalConstant &constant : CoreConstants::get_enum_values("KeyModifierMask")) {
		if (constant.value != code_mask && constant.value != modifier_mask) {
			flags |= constant.value;
		}
	}
	EXPECT_EQ(flags, modifier_mask);

	HashMap<int64_t, const char *> seen;
	for (const GlobalConstant &constant : CoreConstants::get_enum_values("Key")) {
		EXPECT_EQ(constant.value & ~code_mask, 0) << constant.name;
		// No small letter has a key of its own.
		EXPECT_FALSE(constant.value >= 0x61 && constant.value <= 0x7A) << constant.name;
		EXPECT_FALSE(seen.has(constant.value)) << constant.name;
		seen[constant.value] = constant.name;
	}
	EXPECT_FALSE(seen.has(0x400044));

	const char *const buttons[] = {"LEFT", "RIGHT", "MIDDLE", "XBUTTON1", "XBUTTON2"};
	const Vector<GlobalConstant> masks = CoreConstants::get_enum_values("MouseButtonMask");
	ASSERT_EQ(masks.size(), int64_t(std::size(buttons)));
	for (int i = 0; i < int(std::size(buttons)); i++) {
		const int64_t button = value((String("MOUSE_BUTTON_") + buttons[i]).utf8().get_data());
		EXPECT_EQ(masks[i].value, int64_t(1) << (button - 1)) << masks[i].name;
	}
}

TEST_F(CoreConstantsTest, EnumValuesFillACallersMapByName) {
	CoreConstants::setup_global_constants();
	HashMap<StringName, int64_t> values;
	values["KEY_LOCATION_LEFT"] = 99;
	values["UNRELATED"] = 7;
	CoreConstants::get_enum_values("KeyLocation", &values);
	CoreConstants::get_enum_values("KeyLocation", &values);
	Vector<StringName> keys;
	for (const KeyValue<StringName, int64_t> &E : values) {
		keys.push_back(E.key);
	}
	// A name already there keeps its place and takes the enum's value.
	EXPECT_EQ(keys, (Vector<StringName>{"KEY_LOCATION_LEFT", "UNRELATED", "KEY_LOCATION_UNSPECIFIED", "KEY_LOCATION_RIGHT"}));
	EXPECT_EQ(values["KEY_LOCATION_LEFT"], 1);
	EXPECT_EQ(values["UNRELATED"], 7);
	EXPECT_EQ(values["KEY_LOCATION_RIGHT"], 2);

	const struct {
		const char *enum_name;
		bool null_map;
		const char *message;
	} refusals[] = {
	    {"KeyLocation", true, "Trying to get enum values with null map."},
	    {"Variant::Type", false, "Trying to get values of non-existing enum."},
	};
	for (const auto &r : refusals) {
		ErrorCapture capture;
		HashMap<StringName, int64_t> untouched;
		CoreConstants::get_enum_values(r.enum_name, r.null_map ? nullptr : &untouched);
		ASSERT_EQ(capture.count(), 1u) << r.message;
		EXPECT_EQ(capture.reports[0].message, r.message);
		EXPECT_TRUE(untouched.is_empty());
	}
}

TEST_F(CoreConstantsTest, UnknownNamesAndPlainConstants) {
	CoreConstants::append_global_enum_constant("", "PLAIN", 5);
	EXPECT_EQ(CoreConstants::get_global_constant_index("PLAIN"), 0);
	EXPECT_EQ(CoreConstants::global_constant_enum_at(0), StringName());
	// A constant without an enum is listed under none.
	EXPECT_TRUE(CoreConstants::get_global_enum_names().is_empty());

	ErrorCapture capture;
	EXPECT_FALSE(CoreConstants::has_global_constant("NEVER_REGISTERED"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(CoreConstants::get_global_constant_index("NEVER_REGISTERED"), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Trying to get index of non-existing constant.");
}

TEST_F(CoreConstantsTest, EnumTypesAreDescribedByTheirStoredName) {
	const struct {
		const char *qualified;
		bool bitfield;
		const char *class_name;
		uint32_t usage;
	} cases[] = {
	    {"Corner", false, "Corner", 65542},
	    {"MethodFlags", true, "MethodFlags", 518},
	    {"Variant::Operator", false, "Variant.Operator", 65542},
	    {"CoreBind::ResourceSaver::SaverFlags", true, "ResourceSaver.SaverFlags", 518},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.qualified);
		const PropertyInfo info = CoreConstants::enum_property_info(c.qualified, c.bitfield);
		EXPECT_EQ(info.type, Variant::INT);
		EXPECT_TRUE(info.name.is_empty());
		EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
		EXPECT_TRUE(info.hint_string.is_empty());
		EXPECT_EQ(info.class_name, StringName(c.class_name));
		EXPECT_EQ(info.usage, c.usage);
	}
	// Exactly the four flag enums of the global table combine as bits.
	Vector<String> bitfields;
	for (size_t i = 0; i < CoreConstants::global_enum_table_size; i++) {
		if (CoreConstants::global_enum_table[i].bitfield) {
			bitfields.push_back(CoreConstants::global_enum_table[i].qualified_name);
		}
	}
	EXPECT_EQ(bitfields, (Vector<String>{"KeyModifierMask", "MouseButtonMask", "PropertyUsageFlags", "MethodFlags"}));
}

} // namespace test_core_constants
