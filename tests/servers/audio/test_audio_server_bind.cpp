#include "core/object/class_db.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_audio_server_bind {

using audio_test::Harness;

class AudioServerBindTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<AudioServer>();
		ClassDB::register_class<AudioEffect>(true);
		ClassDB::register_class<AudioEffectAmplify>();
	}
};

// Calls a bound method of the server by name with Variant arguments, as a
// script does.
static Variant call(AudioServer *p_server, const char *p_method, std::vector<Variant> p_args) {
	MethodBind *bind = ClassDB::get_method("AudioServer", p_method);
	EXPECT_NE(bind, nullptr) << p_method;
	if (!bind) {
		return Variant();
	}
	std::vector<const Variant *> pointers;
	for (const Variant &v : p_args) {
		pointers.push_back(&v);
	}
	Callable::CallError error;
	Variant result = bind->call(p_server, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

TEST_F(AudioServerBindTest, BoundMethodsConvertArgumentsAndFillDefaults) {
	Harness h;
	AudioServer *s = h.server.get();
	call(s, "add_bus", {});
	EXPECT_EQ(s->get_bus_count(), 2);
	call(s, "set_bus_volume_db", {1, "3.5"});
	EXPECT_EQ(s->get_bus_volume_db(1), 3.5f);
	call(s, "set_bus_mute", {1, 2});
	EXPECT_TRUE(s->is_bus_mute(1));
	call(s, "set_bus_name", {1, 5});
	EXPECT_EQ(u8(s->get_bus_name(1)), "5");
	call(s, "set_bus_solo", {2.9, true});
	EXPECT_FALSE(s->is_bus_solo(1));                       // 2.9 -> bus 2, which does not exist
	EXPECT_EQ(call(s, "get_bus_index", {5}), Variant(-1)); // an int is no name
	EXPECT_EQ(call(s, "get_bus_index", {"5"}), Variant(1));

	Ref<AudioEffectAmplify> amplify = memnew(AudioEffectAmplify);
	call(s, "add_bus_effect", {1, amplify});
	EXPECT_EQ(s->get_bus_effect_count(1), 1);
	Variant instance = call(s, "get_bus_effect_instance", {1, 0});
	EXPECT_EQ(Object::cast_to<AudioEffectInstance>(instance.get_validated_object()), s->get_bus_effect_instance(1, 0).ptr());
	ErrorCapture capture;
	call(s, "add_bus_effect", {1, Variant(s)}); // not an effect: arrives null
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_effect.is_null()\" is true.");

	EXPECT_EQ(call(s, "get_speaker_mode", {}), Variant(0));
	EXPECT_EQ(call(s, "get_mix_rate", {}), Variant(44100.0));
	EXPECT_EQ(call(s, "get_driver_name", {}), Variant("Dummy"));
	EXPECT_EQ(call(s, "get_bus_count", {}), Variant(2));
}

TEST_F(AudioServerBindTest, ClassListsItsEnumsPropertiesSignalsAndDefaults) {
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("AudioServer", "PLAYBACK_TYPE_MAX", &found), 3);
	EXPECT_TRUE(found);
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("AudioServer", "SPEAKER_SURROUND_51", true)), "SpeakerMode");
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("AudioServer", "PLAYBACK_TYPE_SAMPLE", true)), "PlaybackType");
	bool valid = false;
	EXPECT_EQ(ClassDB::class_get_property_default_value("AudioServer", "input_device", &valid), Variant("Default"));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(ClassDB::has_signal("AudioServer", "bus_layout_changed", true));
	EXPECT_TRUE(ClassDB::has_signal("AudioServer", "bus_renamed", true));
	MethodBind *speaker = ClassDB::get_method("AudioServer", "get_speaker_mode");
	ASSERT_NE(speaker, nullptr);
	EXPECT_EQ(String(speaker->get_return_info().class_name), "AudioServer.SpeakerMode");
	List<MethodInfo> methods;
	ClassDB::get_method_list("AudioServer", &methods, true);
	EXPECT_EQ(methods.size(), 57);
}

} // namespace test_audio_server_bind
