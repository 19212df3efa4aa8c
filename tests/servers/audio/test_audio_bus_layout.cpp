#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_audio_bus_layout {

using audio_test::Harness;

TEST(AudioBusLayoutTest, PropertySetsGrowTheListsAndGetsAnswerOnlyWhatExists) {
	struct Case {
		const char *name;
		Variant value;
		bool handled;
		int buses_after;
		int bus0_effects_after;
	};
	const Case cases[] = {
	    {"bus/3/volume_db", -6, true, 4, 0},
	    {"bus/2/unknown", true, false, 3, 0},
	    {"bus/-1/name", "X", false, 1, 0},
	    {"bus/0/effect/2/enabled", true, true, 1, 3},
	    {"bus/0/effect/1/other", true, false, 1, 2},
	    {"buses/0/name", "X", false, 1, 0},
	    {"bus/x/name", "Renamed", true, 1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
		bool valid = false;
		layout->set(c.name, c.value, &valid);
		EXPECT_EQ(valid, c.handled);
		EXPECT_EQ(layout->buses.size(), c.buses_after);
		EXPECT_EQ(layout->buses[0].effects.size(), c.bus0_effects_after);
	}

	Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
	bool valid = false;
	EXPECT_EQ(layout->get("bus/0/name", &valid), Variant(StringName("Master")));
	EXPECT_TRUE(valid);
	layout->get("bus/5/name", &valid);
	EXPECT_FALSE(valid);
	layout->set("bus/3/volume_db", -6);
	EXPECT_EQ(String(layout->buses[1].name), "");
	EXPECT_EQ(layout->buses[2].volume_db, 0.0f);
	EXPECT_EQ(layout->buses[3].volume_db, -6.0f);
}

// An index read from a file must not size the list: past the largest bus
// count the server takes, the property is refused.
TEST(AudioBusLayoutTest, HugeIndicesFromAFileAreRefusedInsteadOfSized) {
	const char *names[] = {"bus/2000000000/name", "bus/255/solo", "bus/0/effect/2000000000/enabled"};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
		ErrorCapture capture;
		bool valid = true;
		layout->set(name, true, &valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(layout->buses.size(), 1);
		EXPECT_EQ(layout->buses[0].effects.size(), 0);
		EXPECT_EQ(capture.count(), 1u);
	}
	Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
	bool valid = false;
	layout->set("bus/254/solo", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(layout->buses.size(), 255);
}

TEST(AudioBusLayoutTest, PropertyListNamesEveryBusFieldAndEffectSlot) {
	Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
	layout->set("bus/0/effect/0/enabled", true);
	List<PropertyInfo> list;
	layout->get_property_list(&list);
	std::vector<std::string> ours;
	for (const PropertyInfo &info : list) {
		if (String(info.name).begins_with("bus/")) {
			ours.push_back(u8(info.name));
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
	EXPECT_EQ(ours, (std::vector<std::string>{"bus/0/name", "bus/0/solo", "bus/0/mute", "bus/0/bypass_fx", "bus/0/volume_db", "bus/0/send", "bus/0/effect/0/effect", "bus/0/effect/0/enabled"}));
}

// What a resource format does: every listed property written out, then set
// on a fresh layout in list order. Applying the copy reproduces the buses.
TEST(AudioBusLayoutTest, AGeneratedLayoutStoredAndLoadedBackReproducesTheBuses) {
	Harness h;
	h.server->set_bus_count(3);
	h.server->set_bus_name(1, "Music");
	h.server->set_bus_name(2, "Sfx");
	h.server->set_bus_send(2, "Music");
	h.server->set_bus_volume_db(1, -3.5f);
	h.server->set_bus_mute(2, true);
	h.server->set_bus_solo(1, true);
	h.server->set_bus_bypass_effects(2, true);
	Ref<AudioEffectCompressor> compressor = Ref<AudioEffectCompressor>::instantiate();
	h.server->add_bus_effect(2, compressor.ptr());
	h.server->add_bus_effect(2, compressor.ptr());
	h.server->set_bus_effect_enabled(2, 1, false);

	Ref<AudioBusLayout> saved = h.server->generate_bus_layout();
	List<PropertyInfo> list;
	saved->get_property_list(&list);
	Ref<AudioBusLayout> loaded = Ref<AudioBusLayout>::instantiate();
	for (const PropertyInfo &info : list) {
		if (info.usage & PROPERTY_USAGE_STORAGE && String(info.name).begins_with("bus/")) {
			loaded->set(info.name, saved->get(info.name));
		}
	}
	loaded->set("bus/2/effect/5/enabled", true); // an empty slot is skipped

	Harness other;
	other.server->set_bus_layout(loaded);
	ASSERT_EQ(other.server->get_bus_count(), 3);
	EXPECT_EQ(u8(other.server->get_bus_name(1)), "Music");
	EXPECT_EQ(u8(other.server->get_bus_name(2)), "Sfx");
	EXPECT_EQ(String(other.server->get_bus_send(2)), "Music");
	EXPECT_EQ(other.server->get_bus_volume_db(1), -3.5f);
	EXPECT_TRUE(other.server->is_bus_mute(2));
	EXPECT_TRUE(other.server->is_bus_solo(1));
	EXPECT_TRUE(other.server->is_bus_bypassing_effects(2));
	ASSERT_EQ(other.server->get_bus_effect_count(2), 2);
	EXPECT_TRUE(other.server->is_bus_effect_enabled(2, 0));
	EXPECT_FALSE(other.server->is_bus_effect_enabled(2, 1));
	EXPECT_EQ(other.server->get_bus_effect(2, 0).ptr(), compressor.ptr());
	EXPECT_TRUE(other.server->get_bus_effect_instance(2, 1).is_valid());
}

TEST(AudioBusLayoutTest, TheMasterKeepsItsNameAndEmptyLayoutsAreRefused) {
	Harness h;
	Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
	layout->set("bus/0/name", "Main");
	layout->set("bus/1/name", "Other");
	h.server->set_bus_layout(layout);
	EXPECT_EQ(u8(h.server->get_bus_name(0)), "Master");
	EXPECT_EQ(u8(h.server->get_bus_name(1)), "Other");

	Ref<AudioBusLayout> empty = Ref<AudioBusLayout>::instantiate();
	empty->buses.clear();
	ErrorCapture capture;
	h.server->set_bus_layout(empty);
	h.server->set_bus_layout(Ref<AudioBusLayout>());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>(2, "Condition \"p_bus_layout.is_null() || p_bus_layout->buses.is_empty()\" is true.")));
	EXPECT_EQ(h.server->get_bus_count(), 2);
}

TEST(AudioBusLayoutTest, WithoutADefaultLayoutFileTheServerKeepsOneMasterBus) {
	Harness h;
	h.server->set_bus_count(2);
	h.server->load_default_bus_layout();
	EXPECT_EQ(h.server->get_bus_count(), 2); // nothing loaded, nothing replaced
	h.server->set_bus_count(1);
	ASSERT_EQ(h.server->get_bus_count(), 1);
	EXPECT_EQ(u8(h.server->get_bus_name(0)), "Master");
}

} // namespace test_audio_bus_layout
