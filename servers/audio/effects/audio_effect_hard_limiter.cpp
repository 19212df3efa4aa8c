#include "servers/audio/effects/audio_effect_hard_limiter.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

static float _limiter_mix_rate() {
	AudioServer *server = AudioServer::get_singleton();
	return server ? server->get_mix_rate() : 44100.0f;
}

void AudioEffectHardLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	if (p_frame_count <= 0) {
		return;
	}
	const AudioEffectHardLimiter *fx = effect.ptr();
	const float sr = _limiter_mix_rate();
	const float ceiling = std::exp(fx->ceiling_db * 0.115129255f);
	const float pre = std::exp(fx->pre_gain_db * 0.115129255f);
	const double dt = 1.0 / double(sr);
	const float dtf = 1.0f / sr;
	const float release = fx->release;
	const float attack = fx->attack;
	const uint32_t length = delay_left.size();

	for (int i = 0; i < p_frame_count; i++) {
		const float l = pre * p_src_frames[i].left;
		const float r = pre * p_src_frames[i].right;

		double t = double(release_timer) - dt;
		if (t < 0) {
			t = 0;
		}
		const float tf = float(t);
		release_timer = release > tf ? tf : release;

		const float peak = MAX(std::fabs(l), std::fabs(r));
		float g = release_timer > 0 ? gain_target + (1.0f - release_timer / release) * (1.0f - gain_target) : 1.0f;
		if (peak * g > ceiling) {
			gain_target = ceiling / peak;
			release_timer = release;
			attack_timer = MAX(attack - dtf, 0.0f);
		} else {
			attack_timer = MAX(attack_timer - dtf, 0.0f);
		}
		if (attack_timer > 0) {
			g = gain_target + (1.0f - attack_timer / attack) * (g - gain_target);
		}

		const int bucket = bucket_cursor / bucket_size;
		if (bucket_cursor % bucket_size == 0) {
			gain_buckets[bucket] = 1.0f;
		}
		gain_buckets[bucket] = MIN(gain_buckets[bucket], g);
		bucket_cursor = (bucket_cursor + 1) % window_samples;
		float applied = g;
		for (uint32_t b = 0; b < gain_buckets.size(); b++) {
			applied = MIN(applied, gain_buckets[b]);
		}

		const float dl = delay_left[sample_cursor];
		const float dr = delay_right[sample_cursor];
		delay_left[sample_cursor] = l;
		delay_right[sample_cursor] = r;
		sample_cursor = (sample_cursor + 1) % length;
		p_dst_frames[i] = AudioFrame(dl * applied, dr * applied);
	}
}

Ref<AudioEffectInstance> AudioEffectHardLimiter::instantiate() {
	Ref<AudioEffectHardLimiterInstance> instance = Ref<AudioEffectHardLimiterInstance>::instantiate();
	instance->effect = Ref<AudioEffectHardLimiter>(this);
	const float sr = _limiter_mix_rate();
	const int n = int(std::ceil(sr * attack));
	if (n >= 0) {
		for (int i = 0; i <= n; i++) {
			instance->delay_left.push_back(0.0f);
			instance->delay_right.push_back(0.0f);
		}
	}
	instance->bucket_size = int(sr * attack);
	instance->window_samples = int(std::ceil(sr * (attack + hold) + 1.0f));
	if (instance->window_samples >= 1) {
		for (int sum = 0; sum < instance->window_samples; sum += instance->bucket_size) {
			instance->gain_buckets.push_back(1.0f);
		}
	}
	return instance.ptr();
}

void AudioEffectHardLimiter::_bind_methods() {
	ClassDB::bind_method("set_ceiling_db", &AudioEffectHardLimiter::set_ceiling_db);
	ClassDB::bind_method("get_ceiling_db", &AudioEffectHardLimiter::get_ceiling_db);
	ClassDB::bind_method("set_pre_gain_db", &AudioEffectHardLimiter::set_pre_gain_db);
	ClassDB::bind_method("get_pre_gain_db", &AudioEffectHardLimiter::get_pre_gain_db);
	ClassDB::bind_method("set_release", &AudioEffectHardLimiter::set_release);
	ClassDB::bind_method("get_release", &AudioEffectHardLimiter::get_release);
	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "pre_gain_db", PROPERTY_HINT_RANGE, "-24,24,0.01,suffix:dB"), "set_pre_gain_db", "get_pre_gain_db");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "ceiling_db", PROPERTY_HINT_RANGE, "-24,0.0,0.01,suffix:dB"), "set_ceiling_db", "get_ceiling_db");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "release", PROPERTY_HINT_RANGE, "0.01,3,0.01"), "set_release", "get_release");
}
