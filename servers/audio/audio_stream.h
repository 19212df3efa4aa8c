#pragma once

// Streams and their playbacks: a stream describes a sound and makes any
// number of independent playbacks, which the server mixes on its thread.
// Also the records of a stream handed to a driver as a whole sample.

#include "core/io/resource.h"
#include "core/object/vnvirtual.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "servers/audio/audio_frame.h"

class AudioStream;
class AudioStreamPlayback;

class AudioSample : public RefCounted {
	VNCLASS(AudioSample, RefCounted);

protected:
	static void _bind_methods() {}

public:
	enum LoopMode {
		LOOP_DISABLED,
		LOOP_FORWARD,
		LOOP_PINGPONG,
		LOOP_BACKWARD,
	};

	Ref<AudioStream> stream;
	Vector<AudioFrame> data; // for a driver that plays samples itself
	int num_channels = 1;
	int sample_rate = 44100; // Hz
	LoopMode loop_mode = LOOP_DISABLED;
	int loop_begin = 0;
	int loop_end = 0;
};

class AudioSamplePlayback : public RefCounted {
	VNCLASS(AudioSamplePlayback, RefCounted);

protected:
	static void _bind_methods() {}

public:
	Ref<AudioStream> stream;
	Ref<AudioStreamPlayback> stream_playback;
	float offset = 0.0f; // seconds
	float pitch_scale = 1.0f;
	Vector<AudioFrame> volume_vector;
	StringName bus;
};

class AudioStreamPlayback : public RefCounted {
	VNCLASS(AudioStreamPlayback, RefCounted);

protected:
	static void _bind_methods();
	VNVIRTUAL_REQUIRED(_start, void(double));
	VNVIRTUAL_REQUIRED(_stop, void());
	VNVIRTUAL_REQUIRED_CONST(_is_playing, bool());
	VNVIRTUAL_CONST(_get_loop_count, int());
	VNVIRTUAL_REQUIRED_CONST(_get_playback_position, double());
	VNVIRTUAL(_seek, void(double));
	VNVIRTUAL_REQUIRED(_mix, int(AudioFrame *, float, int));
	VNVIRTUAL(_tag_used_streams, void());
	VNVIRTUAL(_set_parameter, void(const StringName &, const Variant &));
	VNVIRTUAL_CONST(_get_parameter, Variant(const StringName &));

	PackedVector2Array _mix_audio_bind(float p_rate_scale, int p_frames);

public:
	PackedVector2Array _mix_audio_for_test(float p_rate_scale, int p_frames) { return _mix_audio_bind(p_rate_scale, p_frames); }
	virtual void start(double p_from_pos = 0.0);
	virtual void stop();
	virtual bool is_playing() const;
	virtual int get_loop_count() const;
	virtual double get_playback_position() const;
	virtual void seek(double p_time);
	virtual void tag_used_streams();
	virtual void set_parameter(const StringName &p_name, const Variant &p_value);
	virtual Variant get_parameter(const StringName &p_name) const;
	// Writes p_frames frames; answers how many carry the stream's sound.
	virtual int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames);

	virtual void set_is_sample(bool p_is_sample) { VN_UNUSED(p_is_sample); }
	virtual bool get_is_sample() const { return false; }
	virtual Ref<AudioSamplePlayback> get_sample_playback() const;
	virtual void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) { VN_UNUSED(p_playback); }
};

// Converts a source at its own rate to the mix rate with cubic Hermite
// interpolation over 128-frame source blocks.
class AudioStreamPlaybackResampled : public AudioStreamPlayback {
	VNCLASS(AudioStreamPlaybackResampled, AudioStreamPlayback);

public:
	enum {
		FP_BITS = 16,
		FP_LEN = 1 << FP_BITS,
		INTERNAL_BUFFER_LEN = 128,
		CUBIC_INTERP_HISTORY = 4,
	};

private:
	AudioFrame resample_buffer[INTERNAL_BUFFER_LEN + CUBIC_INTERP_HISTORY];
	uint32_t resample_end = 0xFFFFFFFFu;
	uint64_t resample_position = 0;

	void _refill();

protected:
	static void _bind_methods();
	VNVIRTUAL_REQUIRED(_mix_resampled, int(AudioFrame *, int));
	VNVIRTUAL_REQUIRED_CONST(_get_stream_sampling_rate, float());

	virtual int _mix_internal(AudioFrame *p_buffer, int p_frames);

public:
	virtual float get_stream_sampling_rate();
	void begin_resample();
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;

	uint32_t get_resample_end() const { return resample_end; }
	uint64_t get_resample_position() const { return resample_position; }
};

class AudioStream : public Resource {
	VNCLASS(AudioStream, Resource);

	uint64_t tag_mix_frame = 0;
	uint64_t tag_count = 0;
	float tag_offsets[8];

protected:
	static void _bind_methods();
	VNVIRTUAL_REQUIRED_CONST(_instantiate_playback, Ref<AudioStreamPlayback>());
	VNVIRTUAL_CONST(_get_stream_name, String());
	VNVIRTUAL_CONST(_get_length, double());
	VNVIRTUAL_CONST(_is_monophonic, bool());
	VNVIRTUAL_CONST(_get_bpm, double());
	VNVIRTUAL_CONST(_has_loop, bool());
	VNVIRTUAL_CONST(_get_bar_beats, int());
	VNVIRTUAL_CONST(_get_beat_count, int());
	VNVIRTUAL_CONST(_get_tags, Dictionary());
	VNVIRTUAL_CONST(_get_parameter_list, Array());

public:
	struct Parameter {
		PropertyInfo property;
		Variant default_value;
	};

	virtual Ref<AudioStreamPlayback> instantiate_playback();
	virtual String get_stream_name() const;
	virtual double get_bpm() const;
	virtual bool has_loop() const;
	virtual int get_bar_beats() const;
	virtual int get_beat_count() const;
	virtual Dictionary get_tags() const;
	virtual double get_length() const;
	virtual bool is_monophonic() const;
	virtual void get_parameter_list(List<Parameter> *r_parameters);
	virtual bool can_be_sampled() const { return false; }
	virtual Ref<AudioSample> generate_sample() const;
	virtual bool is_meta_stream() const { return false; }

	// Notes that a playback of this stream sounded at p_offset seconds in
	// the current mix step; keeps the first 8 per step.
	void tag_use(float p_offset);
	uint64_t get_tag_count() const { return tag_count; }
	float get_tag_offset(int p_index) const { return tag_offsets[p_index]; }
};

// Captured input as a stream: its playback reads the driver's capture ring
// and resamples it from the capture rate.
class AudioStreamMicrophone : public AudioStream {
	VNCLASS(AudioStreamMicrophone, AudioStream);

protected:
	static void _bind_methods() {}

public:
	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "Microphone"; }
	double get_length() const override { return 0.0; }
	bool is_monophonic() const override { return true; }
};

class AudioStreamPlaybackMicrophone : public AudioStreamPlaybackResampled {
	VNCLASS(AudioStreamPlaybackMicrophone, AudioStreamPlaybackResampled);
	friend class AudioStreamMicrophone;

	bool active = false;
	uint32_t input_offset = 0; // samples, two per frame
	Ref<AudioStreamMicrophone> stream;

public:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() override;
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override { return active; }
	int get_loop_count() const override { return 0; }
	double get_playback_position() const override { return 0.0; }
	void seek(double p_time) override { VN_UNUSED(p_time); }
	void tag_used_streams() override;
	uint32_t get_input_offset() const { return input_offset; }

	~AudioStreamPlaybackMicrophone() override;
};
