#pragma once

// Sampled sound held in memory (8-bit, 16-bit, IMA ADPCM or QOA) and its
// playback, which decodes frames at the stream's own rate for the
// resampler of the base class.

#include "core/templates/vector.h"
#include "servers/audio/audio_stream.h"
#include "servers/audio/qoa.h"

class AudioStreamWAV;

class AudioStreamPlaybackWAV : public AudioStreamPlaybackResampled {
	VNCLASS(AudioStreamPlaybackWAV, AudioStreamPlaybackResampled);
	friend class AudioStreamWAV;

public:
	struct IMA_ADPCM_State {
		int16_t step_index = 0;
		int32_t predictor = 0; // always within -32768..32767
		int16_t saved_step_index = 0;
		int32_t saved_predictor = 0;
		int32_t decoded_pos = -1;
		int32_t loop_state_pos = 2147483647; // no loop state captured
	};
	struct QOA_State {
		QOADescriptor desc;
		uint64_t cached_data_ofs = 0; // 0: no frame decoded (frames start at 8)
		uint32_t max_frame_size = 0;
		Vector<int16_t> decoded;
		uint32_t decoded_frame_len = 0;
	};

private:
	IMA_ADPCM_State ima_adpcm[2];
	QOA_State qoa;
	int64_t frame_pos = 0;
	int8_t direction = 1;
	bool active = false;
	Ref<AudioStreamWAV> stream;
	bool is_sample = false;
	Ref<AudioSamplePlayback> sample_playback;

	void _decode_ima(int64_t p_frame, const uint8_t *p_data, bool p_stereo);
	AudioFrame _read_frame(int p_format, const uint8_t *p_data, uint32_t p_data_bytes, bool p_stereo);

protected:
	static void _bind_methods() {}
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override;

public:
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	void tag_used_streams() override;
	void set_is_sample(bool p_is_sample) override { is_sample = p_is_sample; }
	bool get_is_sample() const override { return is_sample; }
	Ref<AudioSamplePlayback> get_sample_playback() const override { return sample_playback; }
	void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) override;
	float get_stream_sampling_rate() override;

	// The frames of the stream before resampling (audio thread).
	int mix_resampled(AudioFrame *p_buffer, int p_frames) { return _mix_internal(p_buffer, p_frames); }
	int64_t get_frame_pos() const { return frame_pos; }
	int get_direction() const { return direction; }
	const QOA_State &get_qoa_state() const { return qoa; }
};

class AudioStreamWAV : public AudioStream {
	VNCLASS(AudioStreamWAV, AudioStream);
	friend class AudioStreamPlaybackWAV;

public:
	enum Format : int32_t {
		FORMAT_8_BITS,
		FORMAT_16_BITS,
		FORMAT_IMA_ADPCM,
		FORMAT_QOA,
	};
	enum LoopMode : int32_t {
		LOOP_DISABLED,
		LOOP_FORWARD,
		LOOP_PINGPONG,
		LOOP_BACKWARD,
	};

private:
	Format format = FORMAT_8_BITS;
	LoopMode loop_mode = LOOP_DISABLED;
	bool stereo = false;
	int64_t loop_begin = 0;    // frames
	int64_t loop_end = 0;      // frames
	uint32_t mix_rate = 44100; // Hz
	Vector<uint8_t> data;
	uint32_t data_bytes = 0;

	Ref<AudioStreamPlaybackWAV> _instantiate_wav_playback();

protected:
	static void _bind_methods();

public:
	void set_format(Format p_format) { format = p_format; }
	Format get_format() const { return format; }
	void set_loop_mode(LoopMode p_mode) { loop_mode = p_mode; }
	LoopMode get_loop_mode() const { return loop_mode; }
	void set_loop_begin(int p_frame) { loop_begin = p_frame; }
	int get_loop_begin() const { return int(loop_begin); }
	void set_loop_end(int p_frame) { loop_end = p_frame; }
	int get_loop_end() const { return int(loop_end); }
	void set_mix_rate(int p_hz);
	int get_mix_rate() const { return int(mix_rate); }
	void set_stereo(bool p_enable) { stereo = p_enable; }
	bool is_stereo() const { return stereo; }
	// Copies the bytes under the audio server's lock; the format is not checked.
	void set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data() const;

	// Frames of the whole stream (per channel).
	int64_t get_frame_count() const;
	double get_length() const override;
	bool is_monophonic() const override { return false; }
	Ref<AudioStreamPlayback> instantiate_playback() override;
};
