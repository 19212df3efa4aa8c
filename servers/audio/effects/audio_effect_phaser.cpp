#include "servers/audio/effects/audio_effect_phaser.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

void AudioEffectPhaserInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float sampling_rate = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f;
	if (p_frame_count < 1) {
		return;
	}
	constexpr double TAU = 6.283185307179586;
	const float dmin = float(double(effect->range_min_hz) / (double(sampling_rate) * 0.5));
	const float dmax = float(double(effect->range_max_hz) / (double(sampling_rate) * 0.5));
	const float span = dmax - dmin;
	const float increment = float(double(effect->rate_hz / sampling_rate) * TAU);

	for (int i = 0; i < p_frame_count; i++) {
		lfo_phase += increment;
		while (double(lfo_phase) >= TAU) {
			lfo_phase = float(double(lfo_phase) - TAU);
		}
		const float d = dmin + span * ((std::sin(lfo_phase) + 1.0f) * 0.5f);
		const float a = (1.0f - d) / (1.0f + d);
		for (AllpassStage(&channel)[6] : allpass) {
			for (AllpassStage &stage : channel) {
				stage.coefficient = a;
			}
		}
		const float inputs[2] = {p_src_frames[i].left, p_src_frames[i].right};
		float outputs[2];
		for (int c = 0; c < 2; c++) {
			float x = inputs[c] + last_output[c] * effect->feedback;
			for (AllpassStage &stage : allpass[c]) {
				x = stage.process(x);
			}
			last_output[c] = x;
			outputs[c] = inputs[c] + x * effect->depth;
		}
		p_dst_frames[i] = AudioFrame(outputs[0], outputs[1]);
	}
}

Ref<AudioEffectInstance> AudioEffectPhaser::instantiate() {
	Ref<AudioEffectPhaserInstance> instance = Ref<AudioEffectPhaserInstance>::instantiate();
	instance->effect = Ref<AudioEffectPhaser>(this);
	return instance.ptr();
}

void AudioEffectPhaser::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectPhaser, range_min_hz, "10,10000,suffix:Hz");
	BIND_EFFECT_FLOAT(AudioEffectPhaser, range_max_hz, "10,10000,suffix:Hz");
	BIND_EFFECT_FLOAT(AudioEffectPhaser, rate_hz, "0.01,20,suffix:Hz");
	BIND_EFFECT_FLOAT(AudioEffectPhaser, feedback, "0.1,0.9,0.1");
	BIND_EFFECT_FLOAT(AudioEffectPhaser, depth, "0.1,4,0.1");
}
