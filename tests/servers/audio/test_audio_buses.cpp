#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_audio_buses {

using audio_test::Harness;

static std::vector<std::string> bus_names(const AudioServer &p_server) {
	std::vector<std::string> names;
	for (int i = 0; i < p_server.get_bus_count(); i++) {
		names.push_back(u8(p_server.get_bus_name(i)));
	}
	return names;
}

static void name_buses(AudioServer &p_server, const std::vector<std::string> &p_names) {
	p_server.set_bus_count(int(p_names.size()));
	for (size_t i = 1; i < p_names.size(); i++) {
		p_server.set_bus_name(int(i), p_names[i].c_str());
	}
}

TEST(AudioBusTest, BusListOperationsNameAndOrderBusesAsTheRulesSay) {
	struct Case {
		const char *name;
		std::vector<std::string> before;
		void (*op)(AudioServer &);
		std::vector<std::string> after;
	};
	const Case cases[] = {
	    {"set_bus_count grows with free names", {"Master"}, [](AudioServer &s) { s.set_bus_count(3); }, {"Master", "New Bus", "New Bus 2"}},
	    {"add_bus(0) with the master alone appends", {"Master"}, [](AudioServer &s) { s.add_bus(0); }, {"Master", "New Bus"}},
	    {"add_bus(0) with three buses inserts at 1", {"Master", "A", "B"}, [](AudioServer &s) { s.add_bus(0); }, {"Master", "New Bus", "A", "B"}},
	    {"add_bus takes the next free number", {"Master", "New Bus", "New Bus 2"}, [](AudioServer &s) { s.add_bus(); }, {"Master", "New Bus", "New Bus 2", "New Bus 3"}},
	    {"add_bus below -1 appends", {"Master", "A"}, [](AudioServer &s) { s.add_bus(-5); }, {"Master", "A", "New Bus"}},
	    {"move_bus(1, 3)", {"Master", "A", "B", "C"}, [](AudioServer &s) { s.move_bus(1, 3); }, {"Master", "B", "A", "C"}},
	    {"move_bus(3, 1)", {"Master", "A", "B", "C"}, [](AudioServer &s) { s.move_bus(3, 1); }, {"Master", "C", "A", "B"}},
	    {"move_bus(1, -1) appends", {"Master", "A", "B"}, [](AudioServer &s) { s.move_bus(1, -1); }, {"Master", "B", "A"}},
	    {"renaming to a taken name numbers it", {"Master", "Music", "X"}, [](AudioServer &s) { s.set_bus_name(2, "Music"); }, {"Master", "Music", "Music 2"}},
	    {"Music 2 renamed Music while Music exists", {"Master", "Music", "Music 2"}, [](AudioServer &s) { s.set_bus_name(2, "Music"); }, {"Master", "Music", "Music 3"}},
	    {"the master bus keeps its name", {"Master", "A"}, [](AudioServer &s) { s.set_bus_name(0, "Main"); }, {"Master", "A"}},
	    {"remove_bus shifts later buses down", {"Master", "A", "B"}, [](AudioServer &s) { s.remove_bus(1); }, {"Master", "B"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Harness h;
		name_buses(*h.server, c.before);
		ErrorCapture capture;
		c.op(*h.server);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(bus_names(*h.server), c.after);
		for (int i = 0; i < h.server->get_bus_count(); i++) {
			EXPECT_EQ(h.server->get_bus_index(h.server->get_bus_name(i)), i);
		}
	}
}

TEST(AudioBusTest, RefusedBusOperationsReportTheirConditionAndChangeNothing) {
	struct Case {
		void (*op)(AudioServer &);
		const char *error;
	};
	const Case cases[] = {
	    {[](AudioServer &s) { s.set_bus_count(0); }, "Condition \"p_count < 1\" is true."},
	    {[](AudioServer &s) { s.set_bus_count(256); }, "Index p_count = 256 is out of bounds (256 = 256)."},
	    {[](AudioServer &s) { s.remove_bus(0); }, "Condition \"p_index == 0\" is true."},
	    {[](AudioServer &s) { s.remove_bus(7); }, "Index p_index = 7 is out of bounds (buses.size() = 3)."},
	    {[](AudioServer &s) { s.move_bus(0, 1); }, "Condition \"p_bus < 1 || p_bus >= buses.size()\" is true."},
	    {[](AudioServer &s) { s.move_bus(1, 4); }, "Condition \"p_to_pos != -1 && (p_to_pos < 1 || p_to_pos > buses.size())\" is true."},
	    {[](AudioServer &s) { s.add_bus_effect(1, Ref<AudioEffect>()); }, "Condition \"p_effect.is_null()\" is true."},
	    {[](AudioServer &s) { s.set_bus_volume_db(9, 1.0f); }, "Index p_bus = 9 is out of bounds (buses.size() = 3)."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		Harness h;
		name_buses(*h.server, {"Master", "A", "B"});
		ErrorCapture capture;
		c.op(*h.server);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(bus_names(*h.server), (std::vector<std::string>{"Master", "A", "B"}));
	}
}

TEST(AudioBusTest, VolumesSendsAndSwitchesAreStoredAndConverted) {
	Harness h;
	h.server->set_bus_count(2);
	EXPECT_EQ(String(h.server->get_bus_send(1)), "Master");
	EXPECT_EQ(String(h.server->get_bus_send(0)), "");
	h.server->set_bus_volume_linear(1, 0.5f);
	EXPECT_NEAR(h.server->get_bus_volume_db(1), -6.0206f, 1e-4);
	EXPECT_NEAR(h.server->get_bus_volume_linear(1), 0.5f, 1e-6);
	h.server->set_bus_volume_linear(1, 0.0f);
	EXPECT_TRUE(std::isinf(h.server->get_bus_volume_db(1)) && h.server->get_bus_volume_db(1) < 0);
	ErrorCapture capture;
	EXPECT_EQ(h.server->get_bus_volume_linear(5), 1.0f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_bus_volume_db");
}

class CountingEffectInstance : public AudioEffectInstance {
	VNCLASS(CountingEffectInstance, AudioEffectInstance);

public:
	bool silence = false;
	int calls = 0;
	float factor = 1.0f;
	void process(const AudioFrame *p_src, AudioFrame *p_dst, int p_count) override {
		calls++;
		for (int i = 0; i < p_count; i++) {
			p_dst[i] = p_src[i] * factor;
		}
	}
	bool process_silence() const override { return silence; }
};

class CountingEffect : public AudioEffect {
	VNCLASS(CountingEffect, AudioEffect);

public:
	bool silence = false;
	float factor = 1.0f;
	Ref<AudioEffectInstance> instantiate() override {
		Ref<CountingEffectInstance> instance = Ref<CountingEffectInstance>::instantiate();
		instance->silence = silence;
		instance->factor = factor;
		return instance.ptr();
	}
};

TEST(AudioBusTest, EffectChainsInsertSwapAndRebuildInstances) {
	Harness h;
	h.server->set_bus_count(2);
	Ref<CountingEffect> a = Ref<CountingEffect>::instantiate();
	Ref<CountingEffect> b = Ref<CountingEffect>::instantiate();
	Ref<CountingEffect> c = Ref<CountingEffect>::instantiate();
	h.server->add_bus_effect(1, a.ptr());
	h.server->add_bus_effect(1, b.ptr(), 5); // beyond the chain: appended
	h.server->add_bus_effect(1, c.ptr(), 0); // first
	ASSERT_EQ(h.server->get_bus_effect_count(1), 3);
	EXPECT_EQ(h.server->get_bus_effect(1, 0).ptr(), c.ptr());
	EXPECT_EQ(h.server->get_bus_effect(1, 1).ptr(), a.ptr());
	EXPECT_EQ(h.server->get_bus_effect(1, 2).ptr(), b.ptr());

	h.server->set_bus_effect_enabled(1, 0, false);
	Ref<AudioEffectInstance> before = h.server->get_bus_effect_instance(1, 1);
	h.server->swap_bus_effects(1, 0, 2);
	EXPECT_EQ(h.server->get_bus_effect(1, 0).ptr(), b.ptr());
	EXPECT_EQ(h.server->get_bus_effect(1, 2).ptr(), c.ptr());
	EXPECT_TRUE(h.server->is_bus_effect_enabled(1, 0));
	EXPECT_FALSE(h.server->is_bus_effect_enabled(1, 2));
	EXPECT_NE(h.server->get_bus_effect_instance(1, 1).ptr(), before.ptr());

	ErrorCapture capture;
	h.server->remove_bus_effect(1, 9);
	EXPECT_EQ(h.server->get_bus_effect_count(1), 3);
	h.server->swap_bus_effects(1, 0, 3);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Index p_by_effect = 3 is out of bounds (buses[p_bus]->effects.size() = 3).");
}

TEST(AudioBusTest, CompressorInstancesLearnTheirChannelIndex) {
	Harness h(AudioServer::SPEAKER_SURROUND_31);
	Ref<AudioEffectCompressor> compressor = Ref<AudioEffectCompressor>::instantiate();
	h.server->add_bus_effect(0, compressor.ptr());
	ASSERT_EQ(h.server->get_bus_channels(0), 2);
	for (int k = 0; k < 2; k++) {
		Ref<AudioEffectInstance> instance = h.server->get_bus_effect_instance(0, 0, k);
		AudioEffectCompressorInstance *ci = Object::cast_to<AudioEffectCompressorInstance>(instance.ptr());
		ASSERT_NE(ci, nullptr);
		EXPECT_EQ(ci->get_channel_index(), k);
	}
}

// Writes a constant into one bus from a mix callback.
struct Feed {
	AudioServer *server;
	int bus;
	float value;
	static void write(void *p_feed) {
		Feed *f = static_cast<Feed *>(p_feed);
		AudioFrame *buf = f->server->thread_get_channel_mix_buffer(f->bus, 0);
		for (int i = 0; i < 512; i++) {
			buf[i] += AudioFrame(f->value, f->value);
		}
	}
};

// Master, "A" (sends to master), "B" (sends to A): what reaches the driver
// for a 0.25 signal fed into each listed bus.
TEST(AudioBusTest, RoutingSoloAndMuteDecideWhatReachesTheMaster) {
	struct Case {
		const char *name;
		std::vector<int> fed;
		StringName b_send;
		int solo;
		int mute;
		float expected;
	};
	const Case cases[] = {
	    {"B sends through A", {2}, "A", -1, -1, 0.25f},
	    {"a send to a later bus goes to the master", {1}, "B", -1, -1, 0.25f},
	    {"a send to itself goes to the master", {2}, "B", -1, -1, 0.25f},
	    {"a send to no bus goes to the master", {2}, "Nowhere", -1, -1, 0.25f},
	    {"solo on B keeps its path audible", {1, 2}, "A", 2, -1, 0.5f},
	    {"solo on A silences B", {2}, "Master", 1, -1, 0.0f},
	    {"a muted bus is silent", {1, 2}, "A", -1, 2, 0.25f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Harness h;
		name_buses(*h.server, {"Master", "A", "B"});
		if (String(c.b_send) == "B" && c.fed[0] == 1) {
			h.server->set_bus_send(1, "B");
		}
		h.server->set_bus_send(2, c.b_send);
		if (c.solo >= 0) {
			h.server->set_bus_solo(c.solo, true);
		}
		if (c.mute >= 0) {
			h.server->set_bus_mute(c.mute, true);
		}
		std::vector<Feed> feeds;
		feeds.reserve(c.fed.size());
		for (int bus : c.fed) {
			feeds.push_back({h.server.get(), bus, 0.25f});
			h.server->add_mix_callback(&Feed::write, &feeds.back());
		}
		const std::vector<int32_t> out = h.mix(512);
		EXPECT_NEAR(float(out[200]) / 2048.0f / 1048575.0f, c.expected, 1e-5);
		for (Feed &f : feeds) {
			h.server->remove_mix_callback(&Feed::write, &f);
		}
	}
}

TEST(AudioBusTest, SilentChannelsGoInactiveAfterTheDisableTimeAndReportMinus200) {
	Harness h;
	EXPECT_EQ(h.server->get_channel_disable_frames(), 88200u);
	Feed feed{h.server.get(), 0, 0.5f};
	h.server->add_mix_callback(&Feed::write, &feed);
	h.mix(512);
	EXPECT_NEAR(h.server->get_bus_peak_volume_left_db(0, 0), -6.0206f, 1e-3);
	h.server->remove_mix_callback(&Feed::write, &feed);
	h.server->update();
	// 88200 frames of silence is 172.3 steps: active until the mix clock has
	// passed the disable time after the last write.
	int steps = 0;
	while (h.server->is_bus_channel_active(0, 0) && steps < 400) {
		h.mix(512);
		steps++;
	}
	EXPECT_EQ(steps, 173);
	// The step that switched it off still metered it; from the next on it
	// reports the floor.
	h.mix(512);
	EXPECT_EQ(h.server->get_bus_peak_volume_left_db(0, 0), -200.0f);
}

TEST(AudioBusTest, EffectsRunOnActiveChannelsAndOnSilentOnesOnlyWhenTheyAsk) {
	for (bool asks : {false, true}) {
		SCOPED_TRACE(asks);
		Harness h;
		h.server->set_bus_count(2);
		Ref<CountingEffect> effect = Ref<CountingEffect>::instantiate();
		effect->silence = asks;
		effect->factor = 0.5f;
		h.server->add_bus_effect(1, effect.ptr());
		h.mix(1024);
		CountingEffectInstance *instance = Object::cast_to<CountingEffectInstance>(h.server->get_bus_effect_instance(1, 0).ptr());
		EXPECT_EQ(instance->calls, asks ? 2 : 0);
		EXPECT_FALSE(h.server->is_bus_channel_active(1, 0));

		Feed feed{h.server.get(), 1, 0.5f};
		h.server->add_mix_callback(&Feed::write, &feed);
		const std::vector<int32_t> out = h.mix(512);
		EXPECT_EQ(instance->calls, asks ? 3 : 1);
		EXPECT_NEAR(float(out[10]) / 2048.0f / 1048575.0f, 0.25f, 1e-5); // halved by the effect
		h.server->set_bus_bypass_effects(1, true);
		const std::vector<int32_t> bypassed = h.mix(512);
		EXPECT_NEAR(float(bypassed[10]) / 2048.0f / 1048575.0f, 0.5f, 1e-5);
		h.server->remove_mix_callback(&Feed::write, &feed);
	}
}

} // namespace test_audio_buses
