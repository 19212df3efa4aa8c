#pragma once

// A stream with no sound of its own: each playback plays one stream chosen
// from a weighted pool, at a randomly drawn pitch and volume.

#include "core/object/indexed_property_helper.h"
#include "servers/audio/audio_stream.h"

class AudioStreamPlaybackRandomizer;

class AudioStreamRandomizer : public AudioStream {
	VNCLASS(AudioStreamRandomizer, AudioStream);

public:
	enum PlaybackMode : int32_t {
		PLAYBACK_RANDOM_NO_REPEATS,
		PLAYBACK_RANDOM,
		PLAYBACK_SEQUENTIAL,
	};

private:
	struct StreamPoolEntry {
		Ref<AudioStream> stream;
		float weight = 1.0f;
	};

	static IndexedPropertyHelper base_property_helper;
	IndexedPropertyHelper property_helper;

	Vector<StreamPoolEntry> audio_stream_pool;
	float random_pitch = 1.0f;
	float random_volume_offset_db = 0.0f;
	Ref<AudioStream> last_chosen_stream;
	PlaybackMode playback_mode = PLAYBACK_RANDOM_NO_REPEATS;

	// Picks from p_candidates by weight with one double draw.
	void _pick_weighted(const Vector<StreamPoolEntry> &p_candidates, AudioStreamPlaybackRandomizer *p_playback);
	void _choose(const Ref<AudioStream> &p_stream, AudioStreamPlaybackRandomizer *p_playback);
	Ref<AudioStreamPlayback> instance_playback_random();
	Ref<AudioStreamPlayback> instance_playback_no_repeats();
	Ref<AudioStreamPlayback> instance_playback_sequential();

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

public:
	void add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight = 1.0f);
	void move_stream(int p_index_from, int p_index_to);
	void remove_stream(int p_index);
	void set_stream(int p_index, const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream(int p_index) const;
	void set_stream_probability_weight(int p_index, float p_weight);
	float get_stream_probability_weight(int p_index) const;
	void set_streams_count(int p_count);
	int get_streams_count() const;

	void set_random_pitch(float p_pitch);
	float get_random_pitch() const { return random_pitch; }
	void set_random_pitch_semitones(float p_semitones);
	float get_random_pitch_semitones() const;
	void set_random_volume_offset_db(float p_volume_offset_db);
	float get_random_volume_offset_db() const { return random_volume_offset_db; }
	void set_playback_mode(PlaybackMode p_mode) { playback_mode = p_mode; }
	PlaybackMode get_playback_mode() const { return playback_mode; }
	Ref<AudioStream> get_last_chosen_stream() const { return last_chosen_stream; }

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "Randomizer"; }
	double get_length() const override;
	bool is_monophonic() const override;
	bool is_meta_stream() const override { return true; }

	AudioStreamRandomizer();
};

class AudioStreamPlaybackRandomizer : public AudioStreamPlayback {
	VNCLASS(AudioStreamPlaybackRandomizer, AudioStreamPlayback);
	friend class AudioStreamRandomizer;

	Ref<AudioStreamRandomizer> stream;
	Ref<AudioStreamPlayback> chosen_playback;
	Ref<AudioStreamPlayback> active_playback;
	float pitch_scale = 1.0f;
	float volume_scale = 1.0f;

protected:
	static void _bind_methods() {}

public:
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	void tag_used_streams() override;
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;

	Ref<AudioStreamPlayback> get_chosen_playback() const { return chosen_playback; }
	Ref<AudioStreamPlayback> get_active_playback() const { return active_playback; }
	float get_pitch_scale() const { return pitch_scale; }
	float get_volume_scale() const { return volume_scale; }
};
