#pragma once

// The audio server: owns the bus graph and the list of playing streams, and
// mixes them on the driver's thread in fixed 512-frame steps. Playbacks and
// callbacks are shared with that thread through lock-free lists, atomic
// state changes and whole-record replacement.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_speaker_mode.h"
#include "servers/audio/audio_stream.h"
#include "servers/audio/effects/audio_biquad_filter.h"
#include "servers/audio/safe_list.h"

#include <atomic>

class AudioBusLayout;

// The speaker layout is shared with the drivers as a plain enum; scripts know
// it as the server's own enum.
template <>
inline const char *enum_type_spelling<AudioSpeakerMode>() {
	return "enum_type_spelling() [with E = AudioServer::SpeakerMode]";
}

class AudioServer : public Object {
	VNCLASS(AudioServer, Object);

public:
	typedef AudioSpeakerMode SpeakerMode;
	using enum AudioSpeakerMode;

	enum PlaybackType {
		PLAYBACK_TYPE_DEFAULT,
		PLAYBACK_TYPE_STREAM,
		PLAYBACK_TYPE_SAMPLE,
		PLAYBACK_TYPE_MAX,
	};

	enum {
		AUDIO_DATA_INVALID_ID = -1,
		MAX_CHANNELS_PER_BUS = 4,
		MAX_BUSES_PER_PLAYBACK = 6,
		LOOKAHEAD_BUFFER_SIZE = 64,
		// A layout from a file names its indices itself; past these it is
		// refused rather than sized.
		MAX_BUS_COUNT = 256,
		MAX_BUS_EFFECTS = 256,
	};

	typedef void (*AudioCallback)(void *p_userdata);

	struct CallbackItem {
		AudioCallback callback = nullptr;
		void *userdata = nullptr;
	};

	// Where one playback goes and how loud. Never changed once a node can
	// reach it: a change installs a new record.
	struct AudioStreamPlaybackBusDetails {
		bool bus_active[MAX_BUSES_PER_PLAYBACK] = {};
		StringName bus_name[MAX_BUSES_PER_PLAYBACK];
		AudioFrame volume[MAX_BUSES_PER_PLAYBACK][MAX_CHANNELS_PER_BUS];
		// Mix steps begun when the record was replaced: it is freed only
		// after they have all completed.
		uint64_t retired_at = 0;
	};

	enum PlaybackState : int32_t {
		STATE_PAUSED,
		STATE_PLAYING,
		STATE_FADE_TO_PAUSE,
		STATE_FADE_TO_STOP,
		STATE_FINISHED,
	};

	struct AudioStreamPlaybackListNode {
		std::atomic<float> pitch_scale{1.0f};
		std::atomic<float> highshelf_gain{0.0f};
		std::atomic<float> attenuation_filter_cutoff_hz{0.0f}; // Hz
		AudioBiquadFilter::Stage shelf_filters[MAX_CHANNELS_PER_BUS * 2];
		Ref<AudioStreamPlayback> stream_playback;
		std::atomic<int32_t> state{STATE_FINISHED};
		std::atomic<AudioStreamPlaybackBusDetails *> bus_details{nullptr};
		AudioStreamPlaybackBusDetails *mixed_bus_details = nullptr; // mixing thread only
		AudioFrame lookahead[LOOKAHEAD_BUFFER_SIZE];
	};

private:
	struct Bus {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass = false;
		bool in_solo_path = false;

		struct Channel {
			bool used = false;
			bool active = false;
			AudioFrame peak_volume = AudioFrame(-200.0f, -200.0f);
			Vector<AudioFrame> buffer;
			Vector<Ref<AudioEffectInstance>> effect_instances;
			uint64_t last_audible_frame = 0;
		};
		Vector<Channel> channels;

		struct Effect {
			Ref<AudioEffect> effect;
			bool enabled = false;
		};
		Vector<Effect> effects;
		float volume_db = 0.0f;
		StringName send;
		int cached_index = 0;
	};

	static AudioServer *singleton;

	uint32_t buffer_size = 0; // frames per mix step
	uint64_t mix_count = 0;   // _driver_process calls
	uint64_t mix_frames = 0;  // frames mixed so far
	float channel_disable_threshold_db = 0.0f;
	uint32_t channel_disable_frames = 0;
	int32_t channel_count = 0; // channel pairs per bus
	int32_t to_mix = 0;        // frames of the latest step not yet handed out
	float playback_speed_scale = 1.0f;
	bool tag_used_audio_streams = false;
	bool input_device_active = false;
	int32_t input_read_position = 0;

	// Driver calls begun and completed; a replaced bus-details record waits
	// for the calls that may have read it.
	std::atomic<uint64_t> mix_calls_started{0};
	std::atomic<uint64_t> mix_calls_completed{0};

	SafeList<AudioStreamPlaybackListNode *> playback_list;
	SafeList<AudioStreamPlaybackBusDetails *> retired_bus_details;
	SafeList<AudioStreamPlaybackBusDetails *> expiring_bus_details;

	Vector<Vector<AudioFrame>> effect_scratch;
	Vector<AudioFrame> playback_mix_buffer;
	Vector<Bus *> buses;
	HashMap<StringName, Bus *> bus_by_name;

	SafeList<CallbackItem *> update_callback_list;
	SafeList<CallbackItem *> mix_callback_list;
	SafeList<CallbackItem *> listener_changed_callback_list;

	Vector<Ref<AudioSamplePlayback>> sample_playbacks;

	static void _delete_callback_item(CallbackItem *p_item);
	static void _delete_bus_details(AudioStreamPlaybackBusDetails *p_details);
	static void _delete_playback_node(AudioStreamPlaybackListNode *p_node);
	static void _add_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata);
	static void _remove_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata);
	static void _run_callbacks(const SafeList<CallbackItem *> &p_list);

	void _mix_step();
	void _mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Stage *p_processor_l, AudioBiquadFilter::Stage *p_processor_r);
	Bus *_make_bus(const StringName &p_name) const;
	void _delete_bus(Bus *p_bus);
	int _routing_target(const Bus *p_bus) const;
	String _free_bus_name(const String &p_base, int p_count) const;
	AudioStreamPlaybackListNode *_find_playback_list_node(const Ref<AudioStreamPlayback> &p_playback);
	bool _build_bus_details(const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, AudioStreamPlaybackBusDetails *r_details) const;
	void _set_playback_state(AudioStreamPlaybackListNode *p_node, int32_t p_state, bool (*p_skip)(int32_t));

protected:
	static void _bind_methods();

public:
	static AudioServer *get_singleton() { return singleton; }

	// Mixing, on the driver's thread with its lock held.
	void _driver_process(int p_frames, int32_t *p_buffer);
	AudioFrame *thread_get_channel_mix_buffer(int p_bus, int p_buffer);
	int thread_find_bus_index(const StringName &p_name);
	// -1 when no bus carries the name.
	int thread_find_bus_index_or_none(const StringName &p_name);
	uint32_t thread_get_mix_buffer_size() const { return buffer_size; }
	void rebuild_channel_buffers();

	int get_channel_count() const;

	// Lifecycle.
	virtual void init();
	virtual void finish();
	virtual void update();
	virtual void load_default_bus_layout();
	virtual void lock();
	virtual void unlock();
	virtual SpeakerMode get_speaker_mode() const;
	virtual float get_mix_rate() const;
	virtual float get_input_mix_rate() const;
	virtual double get_output_latency() const;
	virtual double get_time_to_next_mix() const;
	virtual double get_time_since_last_mix() const;
	uint64_t get_mix_count() const { return mix_count; }
	uint64_t get_mix_frames() const { return mix_frames; }
	uint64_t get_mixed_frames() const { return mix_frames; }
	float get_channel_disable_threshold_db() const { return channel_disable_threshold_db; }
	uint32_t get_channel_disable_frames() const { return channel_disable_frames; }
	String get_driver_name() const;
	PackedStringArray get_output_device_list();
	String get_output_device();
	void set_output_device(const String &p_name);
	PackedStringArray get_input_device_list();
	String get_input_device();
	void set_input_device(const String &p_name);
	Error set_input_device_active(bool p_is_active);
	int get_input_frames_available();
	int get_input_buffer_length_frames();
	PackedVector2Array get_input_frames(int p_frames);
	int get_input_read_position() const { return input_read_position; }
	void set_enable_tagging_used_audio_streams(bool p_enable) { tag_used_audio_streams = p_enable; }

	// Buses.
	void set_bus_count(int p_count);
	int get_bus_count() const;
	void remove_bus(int p_index);
	void add_bus(int p_at_pos = -1);
	void move_bus(int p_bus, int p_to_pos);
	void set_bus_name(int p_bus, const String &p_name);
	String get_bus_name(int p_bus) const;
	int get_bus_index(const StringName &p_bus_name) const;
	int get_bus_channels(int p_bus) const;
	void set_bus_volume_db(int p_bus, float p_volume_db);
	float get_bus_volume_db(int p_bus) const;
	void set_bus_volume_linear(int p_bus, float p_volume_linear);
	float get_bus_volume_linear(int p_bus) const;
	void set_bus_send(int p_bus, const StringName &p_send);
	StringName get_bus_send(int p_bus) const;
	void set_bus_solo(int p_bus, bool p_enable);
	bool is_bus_solo(int p_bus) const;
	void set_bus_mute(int p_bus, bool p_enable);
	bool is_bus_mute(int p_bus) const;
	void set_bus_bypass_effects(int p_bus, bool p_enable);
	bool is_bus_bypassing_effects(int p_bus) const;
	void add_bus_effect(int p_bus, const Ref<AudioEffect> &p_effect, int p_at_pos = -1);
	void remove_bus_effect(int p_bus, int p_effect);
	int get_bus_effect_count(int p_bus);
	Ref<AudioEffect> get_bus_effect(int p_bus, int p_effect);
	Ref<AudioEffectInstance> get_bus_effect_instance(int p_bus, int p_effect, int p_channel = 0);
	void swap_bus_effects(int p_bus, int p_effect, int p_by_effect);
	void set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled);
	bool is_bus_effect_enabled(int p_bus, int p_effect) const;
	float get_bus_peak_volume_left_db(int p_bus, int p_channel) const;
	float get_bus_peak_volume_right_db(int p_bus, int p_channel) const;
	bool is_bus_channel_active(int p_bus, int p_channel) const;
	void rebuild_bus_effects(int p_bus);

	void set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout);
	Ref<AudioBusLayout> generate_bus_layout() const;

	// Playbacks.
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volume_db_vector, float p_start_time = 0, float p_pitch_scale = 1);
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time = 0, float p_pitch_scale = 1, float p_highshelf_gain = 0, float p_attenuation_cutoff_hz = 0);
	void stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback);
	void _delete_stream_playback(const Ref<AudioStreamPlayback> &p_playback);
	void set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volumes);
	void set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes);
	void set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, Vector<AudioFrame> p_volumes);
	void set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale);
	void set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused);
	void set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz);
	bool is_playback_active(const Ref<AudioStreamPlayback> &p_playback);
	float get_playback_position(const Ref<AudioStreamPlayback> &p_playback);
	bool is_playback_paused(const Ref<AudioStreamPlayback> &p_playback);
	void set_playback_speed_scale(float p_scale);
	float get_playback_speed_scale() const;

	// Samples.
	PlaybackType get_default_playback_type() const;
	bool is_stream_registered_as_sample(const Ref<AudioStream> &p_stream);
	void register_stream_as_sample(const Ref<AudioStream> &p_stream);
	void register_sample(const Ref<AudioSample> &p_sample);
	void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	void stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	void set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused);
	bool is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback);
	double get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback);
	void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale = 0.0f);
	const Vector<Ref<AudioSamplePlayback>> &get_sample_playbacks() const { return sample_playbacks; }

	// Callbacks.
	void add_mix_callback(AudioCallback p_callback, void *p_userdata);
	void remove_mix_callback(AudioCallback p_callback, void *p_userdata);
	void add_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void notify_listener_changed();
	void add_update_callback(AudioCallback p_callback, void *p_userdata);
	void remove_update_callback(AudioCallback p_callback, void *p_userdata);

	// Releases what erased list entries and replaced records still hold.
	void _cleanup_lists();
	// Replaced bus-details records not freed yet (for tests and monitors).
	int get_pending_bus_details_count() const;
	// The listed node of a playback and the number of listed nodes, for
	// tests that check the list itself.
	AudioStreamPlaybackListNode *_debug_find_node(const Ref<AudioStreamPlayback> &p_playback) { return _find_playback_list_node(p_playback); }
	int _debug_playback_count() const;

	AudioServer();
	~AudioServer() override;
};
