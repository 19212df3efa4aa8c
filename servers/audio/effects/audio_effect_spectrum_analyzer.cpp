#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include <cmath>

namespace {

const int spectrum_sizes[AudioEffectSpectrumAnalyzer::FFT_SIZE_MAX] = {256, 512, 1024, 2048, 4096};

} // namespace

void AudioEffectSpectrumAnalyzerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	process_at(OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 1, p_src_frames, p_dst_frames, p_frame_count);
}

void AudioEffectSpectrumAnalyzerInstance::process_at(uint64_t p_now_usec, const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	const int n = fft_size;
	float *left = window_buffer.ptrw();
	float *right = left + 4 * n;
	int remaining = p_frame_count;
	const AudioFrame *src = p_src_frames;
	while (remaining > 0) {
		const int take = MIN(2 * n - window_fill, remaining);
		for (int i = 0; i < take; i++) {
			const int p = window_fill;
			const float w = float(0.5 - 0.5 * cos(2.0 * M_PI * double(p) / double(n)));
			left[2 * p] = src[i].left * w;
			left[2 * p + 1] = 0.0f;
			right[2 * p] = src[i].right * w;
			right[2 * p + 1] = 0.0f;
			window_fill++;
		}
		src += take;
		remaining -= take;
		if (window_fill == 2 * n) {
			PitchShiftProcessor::ComplexFFT(left, 2 * n, -1);
			PitchShiftProcessor::ComplexFFT(right, 2 * n, -1);
			const int next = (history_pos + 1) % history_count;
			AudioFrame *entry = history.write[next].ptrw();
			for (int i = 0; i < n; i++) {
				entry[i].left = sqrtf(left[2 * i] * left[2 * i] + left[2 * i + 1] * left[2 * i + 1]) / float(n);
				entry[i].right = sqrtf(right[2 * i] * right[2 * i] + right[2 * i + 1] * right[2 * i + 1]) / float(n);
			}
			history_pos = next;
			window_fill = 0;
		}
	}
	last_spectrum_usec = p_now_usec - uint64_t(double(float(window_fill) / mix_rate) * 1000000.0);
}

Vector2 AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode) const {
	return get_magnitude_at(OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 1, p_begin, p_end, p_mode);
}

Vector2 AudioEffectSpectrumAnalyzerInstance::get_magnitude_at(uint64_t p_now_usec, float p_begin, float p_end, MagnitudeMode p_mode) const {
	if (last_spectrum_usec == 0) {
		return Vector2();
	}
	const double latency = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_output_latency() : 0.0;
	float diff = float(double(p_now_usec - last_spectrum_usec) / 1000000.0 + double(effect->tap_back_pos));
	diff = float(double(diff) - latency);
	const float block_time = float(fft_size) / mix_rate;
	int index = history_pos;
	if (diff > block_time) {
		// Step back whole blocks at once: a huge delay must not loop for
		// ever, and stepping a whole ring lands on the same entry.
		const double steps = std::floor(double(diff) / double(block_time));
		const int64_t back = int64_t(std::fmod(steps, double(history_count)));
		index = int((int64_t(index) - back % history_count + history_count) % history_count);
	}
	auto bin_of = [this](float p_hz) {
		const double bin = double(p_hz * float(fft_size)) / (double(mix_rate) * 0.5);
		return int(CLAMP(bin, 0.0, double(fft_size - 1)));
	};
	const int a = bin_of(p_begin);
	const int b = bin_of(p_end);
	const int lo = MIN(a, b);
	const int hi = MAX(a, b);
	ERR_FAIL_INDEX_V(index, history.size(), Vector2());
	const AudioFrame *entry = history[index].ptr();
	if (p_mode == MAGNITUDE_AVERAGE) {
		float sum_left = 0.0f, sum_right = 0.0f;
		for (int i = lo; i <= hi; i++) {
			sum_left += entry[i].left;
			sum_right += entry[i].right;
		}
		return Vector2(sum_left / float(hi - lo + 1), sum_right / float(hi - lo + 1));
	}
	float max_left = 0.0f, max_right = 0.0f;
	for (int i = lo; i <= hi; i++) {
		max_left = MAX(max_left, entry[i].left);
		max_right = MAX(max_right, entry[i].right);
	}
	return Vector2(max_left, max_right);
}

void AudioEffectSpectrumAnalyzerInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_magnitude_for_frequency_range", "from_hz", "to_hz", "mode"), &AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range, MAGNITUDE_MAX);
	const StringName mode_enum = type_property_info<MagnitudeMode>().class_name;
	ClassDB::bind_integer_constant(get_class_static(), mode_enum, "MAGNITUDE_AVERAGE", MAGNITUDE_AVERAGE);
	ClassDB::bind_integer_constant(get_class_static(), mode_enum, "MAGNITUDE_MAX", MAGNITUDE_MAX);
}

Ref<AudioEffectInstance> AudioEffectSpectrumAnalyzer::instantiate() {
	Ref<AudioEffectSpectrumAnalyzerInstance> instance = Ref<AudioEffectSpectrumAnalyzerInstance>::instantiate();
	instance->effect = Ref<AudioEffectSpectrumAnalyzer>(this);
	const int n = spectrum_sizes[fft_size];
	instance->fft_size = n;
	instance->mix_rate = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f;
	instance->history_pos = 0;
	instance->last_spectrum_usec = 0;
	// At least one entry, and no more than a bounded number of frames.
	const float count = buffer_length / (float(n) / instance->mix_rate) + 1.0f;
	int64_t history_count = count >= 1.0f ? int64_t(MIN(count, float(AudioEffectSpectrumAnalyzerInstance::MAX_HISTORY_FRAMES))) : 1;
	history_count = CLAMP(history_count, int64_t(1), MAX(int64_t(1), AudioEffectSpectrumAnalyzerInstance::MAX_HISTORY_FRAMES / n));
	instance->history_count = int(history_count);
	instance->history.resize(instance->history_count);
	for (int i = 0; i < instance->history_count; i++) {
		Vector<AudioFrame> &entry = instance->history.write[i];
		entry.resize(n);
		AudioFrame *w = entry.ptrw();
		for (int j = 0; j < n; j++) {
			w[j] = AudioFrame(0.0f, 0.0f);
		}
	}
	instance->window_buffer.resize(8 * n);
	instance->window_fill = 0;
	return instance.ptr();
}

void AudioEffectSpectrumAnalyzer::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX(p_fft_size, FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

void AudioEffectSpectrumAnalyzer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_buffer_length", "seconds"), &AudioEffectSpectrumAnalyzer::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectSpectrumAnalyzer::get_buffer_length);
	ClassDB::bind_method(D_METHOD("set_tap_back_pos", "seconds"), &AudioEffectSpectrumAnalyzer::set_tap_back_pos);
	ClassDB::bind_method(D_METHOD("get_tap_back_pos"), &AudioEffectSpectrumAnalyzer::get_tap_back_pos);
	ClassDB::bind_method(D_METHOD("set_fft_size", "size"), &AudioEffectSpectrumAnalyzer::set_fft_size);
	ClassDB::bind_method(D_METHOD("get_fft_size"), &AudioEffectSpectrumAnalyzer::get_fft_size);
	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.1,4,0.1,suffix:s"), "set_buffer_length", "get_buffer_length");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "tap_back_pos", PROPERTY_HINT_RANGE, "0.1,4,0.1"), "set_tap_back_pos", "get_tap_back_pos");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");
	bind_fft_size_constants(self, type_property_info<FFTSize>().class_name);
}
