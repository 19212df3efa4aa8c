#include "scene/audio/audio_stream_player.h"

#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/audio/audio_stream_player_internal.h"
#include "servers/audio/audio_stream.h"

#include <cmath>

AudioStreamPlayer::AudioStreamPlayer() {
	internal_player = memnew(AudioStreamPlayerInternal(this, callable_mp(this, &AudioStreamPlayer::play), callable_mp(this, &AudioStreamPlayer::stop), false));
}

AudioStreamPlayer::~AudioStreamPlayer() {
	memdelete(internal_player);
}

void AudioStreamPlayer::_notification(int p_what) {
	if (p_what == NOTIFICATION_ACCESSIBILITY_UPDATE) {
		// Accessibility elements come with the accessibility driver.
		return;
	}
	internal_player->notification(p_what);
}

bool AudioStreamPlayer::_set(const StringName &p_name, const Variant &p_value) {
	return internal_player->set(p_name, p_value);
}

bool AudioStreamPlayer::_get(const StringName &p_name, Variant &r_ret) const {
	return internal_player->get(p_name, r_ret);
}

void AudioStreamPlayer::_get_property_list(List<PropertyInfo> *p_list) const {
	internal_player->get_property_list(p_list);
}

void AudioStreamPlayer::_validate_property(PropertyInfo &p_property) const {
	internal_player->validate_property(p_property);
}

Vector<AudioFrame> AudioStreamPlayer::compute_volume_vector() const {
	Vector<AudioFrame> volumes;
	volumes.resize(AudioServer::MAX_CHANNELS_PER_BUS);
	AudioFrame *pairs = volumes.ptrw();
	for (int i = 0; i < AudioServer::MAX_CHANNELS_PER_BUS; i++) {
		pairs[i] = AudioFrame(0, 0);
	}
	const float linear = audio_db_to_linear(internal_player->volume_db);
	AudioServer *server = AudioServer::get_singleton();
	if (!server || server->get_speaker_mode() == AudioServer::SPEAKER_MODE_STEREO) {
		pairs[0] = AudioFrame(linear, linear);
		return volumes;
	}
	switch (mix_target) {
	case MIX_TARGET_STEREO:
		pairs[0] = AudioFrame(linear, linear);
		break;
	case MIX_TARGET_SURROUND:
		pairs[0] = AudioFrame(linear, linear);
		pairs[1] = AudioFrame(linear, 1.0f);
		pairs[2] = AudioFrame(linear, linear);
		pairs[3] = AudioFrame(linear, linear);
		break;
	case MIX_TARGET_CENTER:
		pairs[1] = AudioFrame(linear, 1.0f);
		break;
	default:
		break;
	}
	return volumes;
}

void AudioStreamPlayer::set_stream(const Ref<AudioStream> &p_stream) {
	internal_player->set_stream(p_stream);
}

Ref<AudioStream> AudioStreamPlayer::get_stream() const {
	return internal_player->stream;
}

void AudioStreamPlayer::set_volume_db(float p_volume) {
	ERR_FAIL_COND_MSG(Math::is_nan(p_volume), "Volume can't be set to NaN.");
	internal_player->volume_db = p_volume;
	const Vector<AudioFrame> volumes = compute_volume_vector();
	for (const Ref<AudioStreamPlayback> &playback : internal_player->stream_playbacks) {
		AudioServer::get_singleton()->set_playback_all_bus_volumes_linear(playback, volumes);
	}
}

float AudioStreamPlayer::get_volume_db() const {
	return internal_player->volume_db;
}

void AudioStreamPlayer::set_volume_linear(float p_volume) {
	set_volume_db(audio_linear_to_db(p_volume));
}

float AudioStreamPlayer::get_volume_linear() const {
	return audio_db_to_linear(internal_player->volume_db);
}

void AudioStreamPlayer::set_pitch_scale(float p_pitch_scale) {
	internal_player->set_pitch_scale(p_pitch_scale);
}

float AudioStreamPlayer::get_pitch_scale() const {
	return internal_player->pitch_scale;
}

void AudioStreamPlayer::play(float p_from_pos) {
	Ref<AudioStreamPlayback> playback = internal_player->play_basic();
	if (playback.is_null()) {
		return;
	}
	AudioServer *server = AudioServer::get_singleton();
	server->start_playback_stream(playback, internal_player->bus, compute_volume_vector(), p_from_pos, internal_player->pitch_scale);
	internal_player->ensure_playback_limit();

	if (playback->get_is_sample() && playback->get_sample_playback().is_valid()) {
		Ref<AudioSamplePlayback> sample_playback = playback->get_sample_playback();
		sample_playback->offset = p_from_pos;
		sample_playback->volume_vector = compute_volume_vector();
		sample_playback->bus = internal_player->get_bus();
		server->start_sample_playback(sample_playback);
	}
}

void AudioStreamPlayer::seek(float p_seconds) {
	internal_player->seek(p_seconds);
}

void AudioStreamPlayer::stop() {
	internal_player->stop_basic();
}

bool AudioStreamPlayer::is_playing() const {
	return internal_player->is_playing();
}

float AudioStreamPlayer::get_playback_position() {
	return internal_player->get_playback_position();
}

void AudioStreamPlayer::set_bus(const StringName &p_bus) {
	internal_player->bus = p_bus;
	for (const Ref<AudioStreamPlayback> &playback : internal_player->stream_playbacks) {
		AudioServer::get_singleton()->set_playback_bus_exclusive(playback, p_bus, compute_volume_vector());
	}
}

StringName AudioStreamPlayer::get_bus() const {
	return internal_player->get_bus();
}

void AudioStreamPlayer::set_autoplay(bool p_enable) {
	internal_player->autoplay = p_enable;
}

bool AudioStreamPlayer::is_autoplay_enabled() const {
	return internal_player->autoplay;
}

void AudioStreamPlayer::set_playing(bool p_enable) {
	internal_player->set_playing(p_enable);
}

void AudioStreamPlayer::set_stream_paused(bool p_pause) {
	internal_player->set_stream_paused(p_pause);
}

bool AudioStreamPlayer::get_stream_paused() const {
	return internal_player->get_stream_paused();
}

void AudioStreamPlayer::set_max_polyphony(int p_max_polyphony) {
	internal_player->set_max_polyphony(p_max_polyphony);
}

int AudioStreamPlayer::get_max_polyphony() const {
	return internal_player->max_polyphony;
}

bool AudioStreamPlayer::has_stream_playback() {
	return internal_player->has_stream_playback();
}

Ref<AudioStreamPlayback> AudioStreamPlayer::get_stream_playback() {
	return internal_player->get_stream_playback();
}

void AudioStreamPlayer::set_playback_type(AudioServer::PlaybackType p_playback_type) {
	internal_player->set_playback_type(p_playback_type);
}

AudioServer::PlaybackType AudioStreamPlayer::get_playback_type() const {
	return internal_player->get_playback_type();
}

void AudioStreamPlayer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream", "stream"), &AudioStreamPlayer::set_stream);
	ClassDB::bind_method(D_METHOD("get_stream"), &AudioStreamPlayer::get_stream);
	ClassDB::bind_method(D_METHOD("set_volume_db", "volume_db"), &AudioStreamPlayer::set_volume_db);
	ClassDB::bind_method(D_METHOD("get_volume_db"), &AudioStreamPlayer::get_volume_db);
	ClassDB::bind_method(D_METHOD("set_volume_linear", "volume_linear"), &AudioStreamPlayer::set_volume_linear);
	ClassDB::bind_method(D_METHOD("get_volume_linear"), &AudioStreamPlayer::get_volume_linear);
	ClassDB::bind_method(D_METHOD("set_pitch_scale", "pitch_scale"), &AudioStreamPlayer::set_pitch_scale);
	ClassDB::bind_method(D_METHOD("get_pitch_scale"), &AudioStreamPlayer::get_pitch_scale);
	ClassDB::bind_method(D_METHOD("play", "from_position"), &AudioStreamPlayer::play, 0.0f);
	ClassDB::bind_method(D_METHOD("seek", "to_position"), &AudioStreamPlayer::seek);
	ClassDB::bind_method(D_METHOD("stop"), &AudioStreamPlayer::stop);
	ClassDB::bind_method(D_METHOD("is_playing"), &AudioStreamPlayer::is_playing);
	ClassDB::bind_method(D_METHOD("get_playback_position"), &AudioStreamPlayer::get_playback_position);
	ClassDB::bind_method(D_METHOD("set_bus", "bus"), &AudioStreamPlayer::set_bus);
	ClassDB::bind_method(D_METHOD("get_bus"), &AudioStreamPlayer::get_bus);
	ClassDB::bind_method(D_METHOD("set_autoplay", "enable"), &AudioStreamPlayer::set_autoplay);
	ClassDB::bind_method(D_METHOD("is_autoplay_enabled"), &AudioStreamPlayer::is_autoplay_enabled);
	ClassDB::bind_method(D_METHOD("set_mix_target", "mix_target"), &AudioStreamPlayer::set_mix_target);
	ClassDB::bind_method(D_METHOD("get_mix_target"), &AudioStreamPlayer::get_mix_target);
	ClassDB::bind_method(D_METHOD("set_playing", "enable"), &AudioStreamPlayer::set_playing);
	ClassDB::bind_method(D_METHOD("set_stream_paused", "pause"), &AudioStreamPlayer::set_stream_paused);
	ClassDB::bind_method(D_METHOD("get_stream_paused"), &AudioStreamPlayer::get_stream_paused);
	ClassDB::bind_method(D_METHOD("set_max_polyphony", "max_polyphony"), &AudioStreamPlayer::set_max_polyphony);
	ClassDB::bind_method(D_METHOD("get_max_polyphony"), &AudioStreamPlayer::get_max_polyphony);
	ClassDB::bind_method(D_METHOD("has_stream_playback"), &AudioStreamPlayer::has_stream_playback);
	ClassDB::bind_method(D_METHOD("get_stream_playback"), &AudioStreamPlayer::get_stream_playback);
	ClassDB::bind_method(D_METHOD("set_playback_type", "playback_type"), &AudioStreamPlayer::set_playback_type);
	ClassDB::bind_method(D_METHOD("get_playback_type"), &AudioStreamPlayer::get_playback_type);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::OBJECT, "stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream"), "set_stream", "get_stream");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "volume_db", PROPERTY_HINT_RANGE, "-80,24,suffix:dB"), "set_volume_db", "get_volume_db");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "volume_linear", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_volume_linear", "get_volume_linear");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "pitch_scale", PROPERTY_HINT_RANGE, "0.01,4,0.01,or_greater"), "set_pitch_scale", "get_pitch_scale");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "playing", PROPERTY_HINT_ONESHOT, "", PROPERTY_USAGE_EDITOR), "set_playing", "is_playing");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "autoplay"), "set_autoplay", "is_autoplay_enabled");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "stream_paused"), "set_stream_paused", "get_stream_paused");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "mix_target", PROPERTY_HINT_ENUM, "Stereo,Surround,Center"), "set_mix_target", "get_mix_target");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "max_polyphony"), "set_max_polyphony", "get_max_polyphony");
	ClassDB::add_property(self, PropertyInfo(Variant::STRING_NAME, "bus", PROPERTY_HINT_ENUM, ""), "set_bus", "get_bus");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "playback_type", PROPERTY_HINT_ENUM, "Default,Stream,Sample"), "set_playback_type", "get_playback_type");

	ClassDB::add_signal(self, MethodInfo("finished"));

	const StringName mix_enum = type_property_info<MixTarget>().class_name;
	ClassDB::bind_integer_constant(self, mix_enum, "MIX_TARGET_STEREO", MIX_TARGET_STEREO);
	ClassDB::bind_integer_constant(self, mix_enum, "MIX_TARGET_SURROUND", MIX_TARGET_SURROUND);
	ClassDB::bind_integer_constant(self, mix_enum, "MIX_TARGET_CENTER", MIX_TARGET_CENTER);
}
