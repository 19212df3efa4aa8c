#pragma once

// The playback logic the audio player nodes share: the stream, the
// playbacks started (several under polyphony), the stream's parameter
// values and the node-side settings. It starts nothing on the audio server
// itself; the owning node does, through the play callable.

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

#include <atomic>

class Node;

class AudioStreamPlayerInternal : public Object {
	VNCLASS(AudioStreamPlayerInternal, Object);

	struct StreamParameterEntry {
		StringName path; // the parameter's name as the stream declares it
		Variant value;
	};

	Node *node = nullptr;
	Callable play_callable;
	Callable stop_callable;
	bool use_physics_process = false;

	// Entries are only added or changed, never removed, so a value set for
	// one stream survives a change to another that declares it too.
	HashMap<StringName, StreamParameterEntry> parameter_map;

	bool _is_sample_mode() const;
	void _set_processing(bool p_enabled);
	void _update_parameter_map();

protected:
	static void _bind_methods() {}

public:
	static const char *PARAMETER_PREFIX; // "parameters/"

	int32_t playback_type = AudioServer::PLAYBACK_TYPE_DEFAULT;
	Vector<Ref<AudioStreamPlayback>> stream_playbacks; // oldest first
	Ref<AudioStream> stream;
	std::atomic<bool> active{false};
	float pitch_scale = 1.0f;
	float volume_db = 0.0f;
	bool autoplay = false;
	StringName bus;
	int32_t max_polyphony = 1;

	void notification(int p_what);
	Ref<AudioStreamPlayback> play_basic();
	void ensure_playback_limit();
	void process();
	void stop_basic();
	void seek(float p_position);
	void set_playing(bool p_enable);
	bool is_playing() const;
	float get_playback_position();
	void set_stream(const Ref<AudioStream> &p_stream);
	void set_stream_paused(bool p_pause);
	bool get_stream_paused() const;
	void set_pitch_scale(float p_pitch_scale);
	void set_max_polyphony(int p_max_polyphony);
	bool has_stream_playback() const { return !stream_playbacks.is_empty(); }
	Ref<AudioStreamPlayback> get_stream_playback();
	void set_playback_type(AudioServer::PlaybackType p_type) { playback_type = p_type; }
	AudioServer::PlaybackType get_playback_type() const { return AudioServer::PlaybackType(playback_type); }
	StringName get_bus() const;

	bool set(const StringName &p_name, const Variant &p_value);
	bool get(const StringName &p_name, Variant &r_ret) const;
	void get_property_list(List<PropertyInfo> *p_list) const;
	void validate_property(PropertyInfo &p_property) const { (void)p_property; }

	AudioStreamPlayerInternal(Node *p_node, const Callable &p_play_callable, const Callable &p_stop_callable, bool p_use_physics_process);
	AudioStreamPlayerInternal() = default;
	~AudioStreamPlayerInternal() override;
};
