#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TAU = 6.283185307179586;
const int fft_sizes[AudioEffectPitchShift::FFT_SIZE_MAX] = {256, 512, 1024, 2048, 4096};

inline double hann(int p_k, int p_length) {
	return 0.5 - 0.5 * cos(TAU * double(p_k) / double(p_length));
}

} // namespace

void PitchShiftProcessor::reset() {
	memset(input_fifo, 0, sizeof(input_fifo));
	memset(output_fifo, 0, sizeof(output_fifo));
	memset(fft_buffer, 0, sizeof(fft_buffer));
	memset(last_phase, 0, sizeof(last_phase));
	memset(phase_sum, 0, sizeof(phase_sum));
	memset(output_accumulator, 0, sizeof(output_accumulator));
	memset(analysis_frequency, 0, sizeof(analysis_frequency));
	memset(analysis_magnitude, 0, sizeof(analysis_magnitude));
	memset(synthesis_frequency, 0, sizeof(synthesis_frequency));
	memset(synthesis_magnitude, 0, sizeof(synthesis_magnitude));
	fifo_position = 0;
	started_frame_length = 0;
	started_oversampling = 0;
}

void PitchShiftProcessor::ComplexFFT(float *p_buffer, int p_length, int p_sign) {
	const int n2 = 2 * p_length;
	for (int i = 2; i < n2 - 2; i += 2) {
		int j = 0;
		for (int bit = 2; bit < n2; bit <<= 1) {
			if (i & bit) {
				j++;
			}
			j <<= 1;
		}
		if (i < j) {
			std::swap(p_buffer[i], p_buffer[j]);
			std::swap(p_buffer[i + 1], p_buffer[j + 1]);
		}
	}
	const int stages = int(log(double(p_length)) / 0.6931471805599453 + 0.5);
	int le = 2;
	for (int k = 0; k < stages; k++) {
		le <<= 1;
		const int half = le >> 1;
		float ur = 1.0f;
		float ui = 0.0f;
		const float angle = float(PI / double(half >> 1));
		const float wr = cosf(angle);
		const float wi = float(p_sign) * sinf(angle);
		for (int j = 0; j < half; j += 2) {
			for (int i = j; i < n2; i += le) {
				float *p1 = p_buffer + i;
				float *p2 = p1 + half;
				const float tr = p2[0] * ur - p2[1] * ui;
				const float ti = p2[0] * ui + p2[1] * ur;
				p2[0] = p1[0] - tr;
				p2[1] = p1[1] - ti;
				p1[0] += tr;
				p1[1] += ti;
			}
			const float next_r = ur * wr - ui * wi;
			ui = ur * wi + ui * wr;
			ur = next_r;
		}
	}
}

void PitchShiftProcessor::_process_frame(float p_pitch, int p_frame_length, int p_oversampling, float p_sample_rate) {
	const int n = p_frame_length;
	const int step = n / p_oversampling;
	const int latency = n - step;
	const double bin_width = double(p_sample_rate) / double(n);
	const double expected = TAU * double(step) / double(n);

	for (int k = 0; k < n; k++) {
		fft_buffer[2 * k] = float(double(input_fifo[k]) * hann(k, n));
		fft_buffer[2 * k + 1] = 0.0f;
	}
	ComplexFFT(fft_buffer, n, -1);

	for (int k = 0; k <= n / 2; k++) {
		const double re = fft_buffer[2 * k];
		const double im = fft_buffer[2 * k + 1];
		const double magnitude = 2.0 * sqrt(re * re + im * im);
		const double phase = atan2(im, re);
		double d = phase - double(last_phase[k]);
		last_phase[k] = float(phase);
		d -= double(k) * expected;
		long q = long(d / PI);
		q = q >= 0 ? q + (q & 1) : q - (q & 1);
		d -= PI * double(q);
		d = double(p_oversampling) * d / TAU;
		analysis_frequency[k] = float(double(k) * bin_width + d * bin_width);
		analysis_magnitude[k] = float(magnitude);
	}

	memset(synthesis_magnitude, 0, size_t(n) * sizeof(float));
	memset(synthesis_frequency, 0, size_t(n) * sizeof(float));
	for (int k = 0; k <= n / 2; k++) {
		// Compared in float first: a huge pitch must not overflow the index.
		const float target = float(k) * p_pitch;
		if (!(target <= float(n / 2))) {
			continue;
		}
		const int j = int(target);
		synthesis_magnitude[j] += analysis_magnitude[k];
		synthesis_frequency[j] = analysis_frequency[k] * p_pitch;
	}

	for (int k = 0; k <= n / 2; k++) {
		double d = (double(synthesis_frequency[k]) - double(k) * bin_width) / bin_width;
		d = TAU * d / double(p_oversampling);
		d += double(k) * expected;
		phase_sum[k] = float(double(phase_sum[k]) + d);
		fft_buffer[2 * k] = float(double(synthesis_magnitude[k]) * cos(double(phase_sum[k])));
		fft_buffer[2 * k + 1] = float(double(synthesis_magnitude[k]) * sin(double(phase_sum[k])));
	}
	for (int k = n + 2; k < 2 * n; k++) {
		fft_buffer[k] = 0.0f;
	}
	ComplexFFT(fft_buffer, n, 1);

	const int scale = (n / 2) * p_oversampling;
	for (int k = 0; k < n; k++) {
		output_accumulator[k] = float(double(output_accumulator[k]) + 2.0 * hann(k, n) * double(fft_buffer[2 * k]) / double(scale));
	}
	memcpy(output_fifo, output_accumulator, size_t(step) * sizeof(float));
	memmove(output_accumulator, output_accumulator + step, size_t(n) * sizeof(float));
	memmove(input_fifo, input_fifo + step, size_t(latency) * sizeof(float));
}

void PitchShiftProcessor::PitchShift(float p_pitch, int p_samples, int p_frame_length, int p_oversampling, float p_sample_rate, const float *p_in, float *p_out) {
	if (p_frame_length > MAX_FRAME_LENGTH || p_frame_length < 2) {
		static bool reported = false;
		if (!reported) {
			reported = true;
			ERR_PRINT("Invalid FFT frame size for PitchShift. This is a bug, please report.");
		}
		return;
	}
	// At least one sample per step, so the output never goes silent for
	// good; a change of step under full FIFOs restarts the vocoder, since
	// the output index would fall outside what was written.
	const int oversampling = CLAMP(p_oversampling, 4, p_frame_length);
	if (fifo_position != 0 && (oversampling != started_oversampling || p_frame_length != started_frame_length)) {
		reset();
	}
	const int step = p_frame_length / oversampling;
	const int latency = p_frame_length - step;
	if (fifo_position == 0) {
		fifo_position = latency;
		started_oversampling = oversampling;
		started_frame_length = p_frame_length;
	}
	for (int i = 0; i < p_samples; i++) {
		input_fifo[fifo_position] = p_in[i * 2];
		p_out[i * 2] = output_fifo[fifo_position - latency];
		fifo_position++;
		if (fifo_position >= p_frame_length) {
			fifo_position = latency;
			_process_frame(p_pitch, p_frame_length, oversampling, p_sample_rate);
		}
	}
}

AudioEffectPitchShiftInstance::AudioEffectPitchShiftInstance() {
	left_shifter = memnew(PitchShiftProcessor);
	right_shifter = memnew(PitchShiftProcessor);
}

AudioEffectPitchShiftInstance::~AudioEffectPitchShiftInstance() {
	memdelete(left_shifter);
	memdelete(right_shifter);
}

void AudioEffectPitchShiftInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float pitch = effect->pitch_scale;
	if (pitch == 1.0f || std::fabs(pitch - 1.0f) < std::max(std::fabs(pitch) * 0.00001f, 0.00001f)) {
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = p_src_frames[i];
		}
		return;
	}
	const float rate = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f;
	if (p_frame_count < 1) {
		return;
	}
	left_shifter->PitchShift(effect->pitch_scale, p_frame_count, frame_size, effect->oversampling, rate, &p_src_frames[0].left, &p_dst_frames[0].left);
	right_shifter->PitchShift(effect->pitch_scale, p_frame_count, frame_size, effect->oversampling, rate, &p_src_frames[0].right, &p_dst_frames[0].right);
}

Ref<AudioEffectInstance> AudioEffectPitchShift::instantiate() {
	Ref<AudioEffectPitchShiftInstance> instance = Ref<AudioEffectPitchShiftInstance>::instantiate();
	instance->effect = Ref<AudioEffectPitchShift>(this);
	instance->frame_size = fft_sizes[fft_size];
	return instance.ptr();
}

void AudioEffectPitchShift::set_pitch_scale(float p_pitch_scale) {
	ERR_FAIL_COND(!(p_pitch_scale > 0.0));
	pitch_scale = p_pitch_scale;
}

void AudioEffectPitchShift::set_oversampling(int p_oversampling) {
	ERR_FAIL_COND(p_oversampling < 4);
	oversampling = p_oversampling;
}

void AudioEffectPitchShift::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX(p_fft_size, FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

void AudioEffectPitchShift::_bind_methods() {
	ClassDB::bind_method("set_pitch_scale", &AudioEffectPitchShift::set_pitch_scale);
	ClassDB::bind_method("get_pitch_scale", &AudioEffectPitchShift::get_pitch_scale);
	ClassDB::bind_method("set_oversampling", &AudioEffectPitchShift::set_oversampling);
	ClassDB::bind_method("get_oversampling", &AudioEffectPitchShift::get_oversampling);
	ClassDB::bind_method("set_fft_size", &AudioEffectPitchShift::set_fft_size);
	ClassDB::bind_method("get_fft_size", &AudioEffectPitchShift::get_fft_size);
	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "pitch_scale", PROPERTY_HINT_RANGE, "0.01,16,0.01"), "set_pitch_scale", "get_pitch_scale");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "oversampling", PROPERTY_HINT_RANGE, "4,32,1"), "set_oversampling", "get_oversampling");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");
	bind_fft_size_constants(self, type_property_info<FFTSize>().class_name);
}

void bind_fft_size_constants(const StringName &p_class, const StringName &p_enum) {
	static const char *const names[] = {"FFT_SIZE_256", "FFT_SIZE_512", "FFT_SIZE_1024", "FFT_SIZE_2048", "FFT_SIZE_4096", "FFT_SIZE_MAX"};
	for (int i = 0; i < 6; i++) {
		ClassDB::bind_integer_constant(p_class, p_enum, names[i], i);
	}
}
