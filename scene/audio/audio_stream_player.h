#pragma once

// Plays an audio stream without position, on a named bus, with a volume,
// a pitch and a mix target for surround layouts. The shared player core
// holds the playbacks; this node starts them on the audio server.

#include "scene/main/node.h"
#include "servers/audio/audio_server.h"

class AudioStream;
class AudioStreamPlayback;
class AudioStreamPlayerInternal;

class AudioStreamPlayer : public Node {
	VNCLASS(AudioStreamPlayer, Node);

public:
	enum MixTarget : int32_t {
		MIX_TARGET_STEREO,
		MIX_TARGET_SURROUND,
		MIX_TARGET_CENTER,
	};

private:
	AudioStreamPlayerInternal *internal_player = nullptr;
	MixTarget mix_target = MIX_TARGET_STEREO;

protected:
	void _notification(int p_what);
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;

public:
	// Four stereo pairs of linear gain: front, centre, then the two
	// surround pairs.
	Vector<AudioFrame> compute_volume_vector() const;

	void set_stream(const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream() const;
	void set_volume_db(float p_volume);
	float get_volume_db() const;
	void set_volume_linear(float p_volume);
	float get_volume_linear() const;
	void set_pitch_scale(float p_pitch_scale);
	float get_pitch_scale() const;
	void play(float p_from_pos = 0.0);
	void seek(float p_seconds);
	void stop();
	bool is_playing() const;
	float get_playback_position();
	void set_bus(const StringName &p_bus);
	StringName get_bus() const;
	void set_autoplay(bool p_enable);
	bool is_autoplay_enabled() const;
	void set_mix_target(MixTarget p_target) { mix_target = p_target; }
	MixTarget get_mix_target() const { return mix_target; }
	void set_playing(bool p_enable);
	void set_stream_paused(bool p_pause);
	bool get_stream_paused() const;
	void set_max_polyphony(int p_max_polyphony);
	int get_max_polyphony() const;
	bool has_stream_playback();
	Ref<AudioStreamPlayback> get_stream_playback();
	void set_playback_type(AudioServer::PlaybackType p_playback_type);
	AudioServer::PlaybackType get_playback_type() const;

	AudioStreamPlayerInternal *get_internal_player() const { return internal_player; }

	AudioStreamPlayer();
	~AudioStreamPlayer() override;
};
