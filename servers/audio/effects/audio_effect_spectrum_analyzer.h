#pragma once

// Leaves the bus signal unchanged and keeps a short history of magnitude
// spectra per channel, which scripts query by frequency band as it was a
// moment ago.

#include "core/math/vector2.h"
#include "core/templates/vector.h"
#include "servers/audio/audio_effect.h"

class AudioEffectSpectrumAnalyzer;

class AudioEffectSpectrumAnalyzerInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectSpectrumAnalyzerInstance, AudioEffectInstance);
	friend class AudioEffectSpectrumAnalyzer;

public:
	enum MagnitudeMode : int32_t {
		MAGNITUDE_AVERAGE,
		MAGNITUDE_MAX,
	};

	// A history longer than this many frames in all is cut short: the
	// length comes from a resource file.
	static constexpr int64_t MAX_HISTORY_FRAMES = 1 << 22;

private:
	Ref<AudioEffectSpectrumAnalyzer> effect;
	Vector<Vector<AudioFrame>> history;
	Vector<float> window_buffer; // two complex buffers of 2N points
	int window_fill = 0;         // frames, 0..2N
	int fft_size = 1024;         // N
	int history_count = 1;
	int history_pos = 0;
	float mix_rate = 44100.0f;       // Hz
	uint64_t last_spectrum_usec = 0; // 0: process has not run

protected:
	static void _bind_methods();

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	Vector2 get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode = MAGNITUDE_MAX) const;
	// The same at an explicit moment (microseconds of the engine clock).
	Vector2 get_magnitude_at(uint64_t p_now_usec, float p_begin, float p_end, MagnitudeMode p_mode) const;
	void process_at(uint64_t p_now_usec, const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);
	int get_history_count() const { return history_count; }
	int get_history_pos() const { return history_pos; }
	uint64_t get_last_spectrum_usec() const { return last_spectrum_usec; }
};

class AudioEffectSpectrumAnalyzer : public AudioEffect {
	VNCLASS(AudioEffectSpectrumAnalyzer, AudioEffect);
	friend class AudioEffectSpectrumAnalyzerInstance;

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
	float buffer_length = 2.0f; // seconds
	float tap_back_pos = 0.01f; // seconds
	FFTSize fft_size = FFT_SIZE_1024;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_buffer_length(float p_seconds) { buffer_length = p_seconds; }
	float get_buffer_length() const { return buffer_length; }
	void set_tap_back_pos(float p_seconds) { tap_back_pos = p_seconds; }
	float get_tap_back_pos() const { return tap_back_pos; }
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const { return fft_size; }
};
