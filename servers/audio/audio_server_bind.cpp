// The server's script API: methods, properties, signals and enums.

#include "core/object/class_db.h"
#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_server.h"

void AudioServer::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method("set_bus_count", &AudioServer::set_bus_count);
	ClassDB::bind_method("get_bus_count", &AudioServer::get_bus_count);
	ClassDB::bind_method("remove_bus", &AudioServer::remove_bus);
	ClassDB::bind_method("add_bus", &AudioServer::add_bus, -1);
	ClassDB::bind_method("move_bus", &AudioServer::move_bus);
	ClassDB::bind_method("set_bus_name", &AudioServer::set_bus_name);
	ClassDB::bind_method("get_bus_name", &AudioServer::get_bus_name);
	ClassDB::bind_method("get_bus_index", &AudioServer::get_bus_index);
	ClassDB::bind_method("get_bus_channels", &AudioServer::get_bus_channels);
	ClassDB::bind_method("set_bus_volume_db", &AudioServer::set_bus_volume_db);
	ClassDB::bind_method("get_bus_volume_db", &AudioServer::get_bus_volume_db);
	ClassDB::bind_method("set_bus_volume_linear", &AudioServer::set_bus_volume_linear);
	ClassDB::bind_method("get_bus_volume_linear", &AudioServer::get_bus_volume_linear);
	ClassDB::bind_method("set_bus_send", &AudioServer::set_bus_send);
	ClassDB::bind_method("get_bus_send", &AudioServer::get_bus_send);
	ClassDB::bind_method("set_bus_solo", &AudioServer::set_bus_solo);
	ClassDB::bind_method("is_bus_solo", &AudioServer::is_bus_solo);
	ClassDB::bind_method("set_bus_mute", &AudioServer::set_bus_mute);
	ClassDB::bind_method("is_bus_mute", &AudioServer::is_bus_mute);
	ClassDB::bind_method("set_bus_bypass_effects", &AudioServer::set_bus_bypass_effects);
	ClassDB::bind_method("is_bus_bypassing_effects", &AudioServer::is_bus_bypassing_effects);
	ClassDB::bind_method("add_bus_effect", &AudioServer::add_bus_effect, -1);
	ClassDB::bind_method("remove_bus_effect", &AudioServer::remove_bus_effect);
	ClassDB::bind_method("get_bus_effect_count", &AudioServer::get_bus_effect_count);
	ClassDB::bind_method("get_bus_effect", &AudioServer::get_bus_effect);
	ClassDB::bind_method("get_bus_effect_instance", &AudioServer::get_bus_effect_instance, 0);
	ClassDB::bind_method("swap_bus_effects", &AudioServer::swap_bus_effects);
	ClassDB::bind_method("set_bus_effect_enabled", &AudioServer::set_bus_effect_enabled);
	ClassDB::bind_method("is_bus_effect_enabled", &AudioServer::is_bus_effect_enabled);
	ClassDB::bind_method("get_bus_peak_volume_left_db", &AudioServer::get_bus_peak_volume_left_db);
	ClassDB::bind_method("get_bus_peak_volume_right_db", &AudioServer::get_bus_peak_volume_right_db);
	ClassDB::bind_method("set_playback_speed_scale", &AudioServer::set_playback_speed_scale);
	ClassDB::bind_method("get_playback_speed_scale", &AudioServer::get_playback_speed_scale);
	ClassDB::bind_method("lock", &AudioServer::lock);
	ClassDB::bind_method("unlock", &AudioServer::unlock);
	ClassDB::bind_method("get_speaker_mode", &AudioServer::get_speaker_mode);
	ClassDB::bind_method("get_mix_rate", &AudioServer::get_mix_rate);
	ClassDB::bind_method("get_input_mix_rate", &AudioServer::get_input_mix_rate);
	ClassDB::bind_method("get_driver_name", &AudioServer::get_driver_name);
	ClassDB::bind_method("get_output_device_list", &AudioServer::get_output_device_list);
	ClassDB::bind_method("get_output_device", &AudioServer::get_output_device);
	ClassDB::bind_method("set_output_device", &AudioServer::set_output_device);
	ClassDB::bind_method("get_time_to_next_mix", &AudioServer::get_time_to_next_mix);
	ClassDB::bind_method("get_time_since_last_mix", &AudioServer::get_time_since_last_mix);
	ClassDB::bind_method("get_output_latency", &AudioServer::get_output_latency);
	ClassDB::bind_method("get_input_device_list", &AudioServer::get_input_device_list);
	ClassDB::bind_method("get_input_device", &AudioServer::get_input_device);
	ClassDB::bind_method("set_input_device", &AudioServer::set_input_device);
	ClassDB::bind_method("set_input_device_active", &AudioServer::set_input_device_active);
	ClassDB::bind_method("get_input_frames_available", &AudioServer::get_input_frames_available);
	ClassDB::bind_method("get_input_buffer_length_frames", &AudioServer::get_input_buffer_length_frames);
	ClassDB::bind_method("get_input_frames", &AudioServer::get_input_frames);
	ClassDB::bind_method("set_bus_layout", &AudioServer::set_bus_layout);
	ClassDB::bind_method("generate_bus_layout", &AudioServer::generate_bus_layout);
	ClassDB::bind_method("set_enable_tagging_used_audio_streams", &AudioServer::set_enable_tagging_used_audio_streams);
	ClassDB::bind_method("is_stream_registered_as_sample", &AudioServer::is_stream_registered_as_sample);
	ClassDB::bind_method("register_stream_as_sample", &AudioServer::register_stream_as_sample);

	ClassDB::add_property(self, PropertyInfo(Variant::INT, "bus_count"), "set_bus_count", "get_bus_count");
	ClassDB::add_property(self, PropertyInfo(Variant::STRING, "output_device"), "set_output_device", "get_output_device");
	ClassDB::add_property(self, PropertyInfo(Variant::STRING, "input_device"), "set_input_device", "get_input_device");
	ClassDB::set_property_default_value(self, "input_device", "Default");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "playback_speed_scale"), "set_playback_speed_scale", "get_playback_speed_scale");

	ClassDB::add_signal(self, MethodInfo("bus_layout_changed"));
	ClassDB::add_signal(self, MethodInfo("bus_renamed", PropertyInfo(Variant::INT, "bus_index"), PropertyInfo(Variant::STRING_NAME, "old_name"), PropertyInfo(Variant::STRING_NAME, "new_name")));

	const StringName speaker_mode = type_property_info<SpeakerMode>().class_name;
	ClassDB::bind_integer_constant(self, speaker_mode, "SPEAKER_MODE_STEREO", SPEAKER_MODE_STEREO);
	ClassDB::bind_integer_constant(self, speaker_mode, "SPEAKER_SURROUND_31", SPEAKER_SURROUND_31);
	ClassDB::bind_integer_constant(self, speaker_mode, "SPEAKER_SURROUND_51", SPEAKER_SURROUND_51);
	ClassDB::bind_integer_constant(self, speaker_mode, "SPEAKER_SURROUND_71", SPEAKER_SURROUND_71);
	const StringName playback_type = type_property_info<PlaybackType>().class_name;
	ClassDB::bind_integer_constant(self, playback_type, "PLAYBACK_TYPE_DEFAULT", PLAYBACK_TYPE_DEFAULT);
	ClassDB::bind_integer_constant(self, playback_type, "PLAYBACK_TYPE_STREAM", PLAYBACK_TYPE_STREAM);
	ClassDB::bind_integer_constant(self, playback_type, "PLAYBACK_TYPE_SAMPLE", PLAYBACK_TYPE_SAMPLE);
	ClassDB::bind_integer_constant(self, playback_type, "PLAYBACK_TYPE_MAX", PLAYBACK_TYPE_MAX);
}
