#include "servers/audio/effects/audio_effect_compressor.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

void AudioEffectCompressorInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	if (p_frame_count <= 0) {
		return;
	}
	const AudioEffectCompressor *fx = effect.ptr();
	AudioServer *server = AudioServer::get_singleton();
	const float threshold = std::exp(fx->threshold * 0.115129255f);
	const float sample_rate = server ? server->get_mix_rate() : 44100.0f;
	const float ratio = fx->ratio;
	const float attack = std::exp(-1.0f / (sample_rate * (fx->attack_us / 1000000.0f)));
	const float release = std::exp(-1.0f / (sample_rate * (fx->release_ms / 1000.0f)));
	const float makeup = std::exp(fx->gain * 0.115129255f);
	const float mix = fx->mix;

	const AudioFrame *detector = p_src_frames;
	if (server && channel_index != -1 && !fx->sidechain.is_empty()) {
		// A side-chain name that no bus carries leaves the detector on the
		// effect's own input rather than on the master bus.
		const int bus = server->thread_find_bus_index_or_none(fx->sidechain);
		if (bus >= 0) {
			if (const AudioFrame *side = server->thread_get_channel_mix_buffer(bus, channel_index)) {
				detector = side;
			}
		}
	}

	for (int i = 0; i < p_frame_count; i++) {
		const float peak = MAX(std::fabs(detector[i].left), std::fabs(detector[i].right));
		float over = std::log(peak / threshold) * 8.685889f * 2.0813689f;
		if (!(over >= 0.0f)) {
			over = 0.0f;
		}
		const float c = over > envelope_db ? attack : release;
		envelope_db = over + (envelope_db - over) * c;
		const float reduction = std::exp((((ratio + (-1.0f)) * envelope_db) / ratio) * -0.115129255f);
		const AudioFrame x = p_src_frames[i];
		p_dst_frames[i].left = (1.0f - mix) * x.left + mix * (makeup * (reduction * x.left));
		p_dst_frames[i].right = (1.0f - mix) * x.right + mix * (makeup * (reduction * x.right));
	}
}

Ref<AudioEffectInstance> AudioEffectCompressor::instantiate() {
	Ref<AudioEffectCompressorInstance> instance = Ref<AudioEffectCompressorInstance>::instantiate();
	instance->effect = Ref<AudioEffectCompressor>(this);
	return instance.ptr();
}

void AudioEffectCompressor::set_sidechain(const StringName &p_sidechain) {
	// The mix thread reads the name, a counted handle rather than one word.
	AudioServer *server = AudioServer::get_singleton();
	if (server) {
		server->lock();
	}
	sidechain = p_sidechain;
	if (server) {
		server->unlock();
	}
}

void AudioEffectCompressor::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectCompressor, threshold, "-60,0,0.1");
	BIND_EFFECT_FLOAT(AudioEffectCompressor, ratio, "1,48,0.1");
	BIND_EFFECT_FLOAT(AudioEffectCompressor, gain, "-20,20,0.1");
	BIND_EFFECT_FLOAT(AudioEffectCompressor, attack_us, U"20,2000,1,suffix:\u00B5s");
	BIND_EFFECT_FLOAT(AudioEffectCompressor, release_ms, "20,2000,1,suffix:ms");
	BIND_EFFECT_FLOAT(AudioEffectCompressor, mix, "0,1,0.01");
	bind_effect_property<AudioEffectCompressor>(Variant::STRING_NAME, "sidechain", "set_sidechain", &AudioEffectCompressor::set_sidechain, "get_sidechain", &AudioEffectCompressor::get_sidechain, PROPERTY_HINT_ENUM);
}
