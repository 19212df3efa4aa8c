#pragma once

// Changes pitch without changing duration: a phase vocoder over
// overlapping Hann-windowed frames, moving every frequency bin to its
// frequency times the pitch scale.

#include "servers/audio/audio_effect.h"

// One channel's phase vocoder. Buffers are sized for the largest frame
// (8192 samples) so the audio thread never allocates.
class PitchShiftProcessor {
public:
	static constexpr int MAX_FRAME_LENGTH = 8192;

private:
	float input_fifo[MAX_FRAME_LENGTH];
	float output_fifo[MAX_FRAME_LENGTH];
	float fft_buffer[2 * MAX_FRAME_LENGTH];
	float last_phase[MAX_FRAME_LENGTH / 2 + 1];
	float phase_sum[MAX_FRAME_LENGTH / 2 + 1];
	float output_accumulator[2 * MAX_FRAME_LENGTH];
	float analysis_frequency[MAX_FRAME_LENGTH];
	float analysis_magnitude[MAX_FRAME_LENGTH];
	float synthesis_frequency[MAX_FRAME_LENGTH];
	float synthesis_magnitude[MAX_FRAME_LENGTH];
	int fifo_position = 0; // 0: not started
	// The step and latency the FIFOs were filled with; a change restarts.
	int started_frame_length = 0;
	int started_oversampling = 0;

	void _process_frame(float p_pitch, int p_frame_length, int p_oversampling, float p_sample_rate);

public:
	// p_in and p_out point at one channel inside AudioFrame arrays, so
	// consecutive samples are two floats apart.
	void PitchShift(float p_pitch, int p_samples, int p_frame_length, int p_oversampling, float p_sample_rate, const float *p_in, float *p_out);
	void reset();
	int get_fifo_position() const { return fifo_position; }

	// In-place radix-2 complex transform of p_length interleaved values;
	// sign -1 forward, +1 inverse, unnormalised.
	static void ComplexFFT(float *p_buffer, int p_length, int p_sign);

	PitchShiftProcessor() { reset(); }
};

class AudioEffectPitchShift;

// The FFT size constants (256 to 4096 samples, then the bound) that the
// pitch shift and the spectrum analyzer each declare under their class.
void bind_fft_size_constants(const StringName &p_class, const StringName &p_enum);

class AudioEffectPitchShiftInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectPitchShiftInstance, AudioEffectInstance);
	friend class AudioEffectPitchShift;

	Ref<AudioEffectPitchShift> effect;
	int frame_size = 2048; // samples
	PitchShiftProcessor *left_shifter = nullptr;
	PitchShiftProcessor *right_shifter = nullptr;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	const PitchShiftProcessor *get_left_shifter() const { return left_shifter; }

	AudioEffectPitchShiftInstance();
	~AudioEffectPitchShiftInstance() override;
};

class AudioEffectPitchShift : public AudioEffect {
	VNCLASS(AudioEffectPitchShift, AudioEffect);
	friend class AudioEffectPitchShiftInstance;

public:
	enum FFTSize : int32_t {
		FFT_SIZE_256,
		FFT_SIZE_512,
		FFT_SIZE_1024,
		FFT_SIZE_2048,
		FFT_SIZE_4096,
		FFT_SIZE_MAX,
	};

private:
	float pitch_scale = 1.0f;
	int oversampling = 4;
	FFTSize fft_size = FFT_SIZE_2048;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_pitch_scale(float p_pitch_scale);
	float get_pitch_scale() const { return pitch_scale; }
	void set_oversampling(int p_oversampling);
	int get_oversampling() const { return oversampling; }
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const { return fft_size; }
};
