#pragma once

// Two panned echo taps and a low-passed feedback echo over a ring of the
// last few seconds of input.

#include "servers/audio/audio_effect.h"

class AudioEffectDelay;

class AudioEffectDelayInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectDelayInstance, AudioEffectInstance);
	friend class AudioEffectDelay;

	Ref<AudioEffectDelay> effect;
	Vector<AudioFrame> ring;
	uint32_t ring_pos = 0;
	uint32_t ring_mask = 0;
	Vector<AudioFrame> feedback_ring;
	uint32_t feedback_pos = 0;
	AudioFrame feedback_state;

	void _process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	int get_ring_length() const { return ring.size(); }
};

class AudioEffectDelay : public AudioEffect {
	VNCLASS(AudioEffectDelay, AudioEffect);
	friend class AudioEffectDelayInstance;

	float dry = 1.0f;
	bool tap1_active = true;
	float tap1_delay_ms = 250.0f;
	float tap1_level_db = -6.0f;
	float tap1_pan = 0.2f;
	bool tap2_active = true;
	float tap2_delay_ms = 500.0f;
	float tap2_level_db = -12.0f;
	float tap2_pan = -0.4f;
	bool feedback_active = false;
	float feedback_delay_ms = 340.0f;
	float feedback_level_db = -6.0f;
	float feedback_lowpass = 16000.0f; // Hz

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_dry(float p_dry) { dry = p_dry; }
	float get_dry() { return dry; }
	void set_tap1_active(bool p_active) { tap1_active = p_active; }
	bool is_tap1_active() const { return tap1_active; }
	void set_tap1_delay_ms(float p_ms) { tap1_delay_ms = p_ms; }
	float get_tap1_delay_ms() const { return tap1_delay_ms; }
	void set_tap1_level_db(float p_db) { tap1_level_db = p_db; }
	float get_tap1_level_db() const { return tap1_level_db; }
	void set_tap1_pan(float p_pan) { tap1_pan = p_pan; }
	float get_tap1_pan() const { return tap1_pan; }
	void set_tap2_active(bool p_active) { tap2_active = p_active; }
	bool is_tap2_active() const { return tap2_active; }
	void set_tap2_delay_ms(float p_ms) { tap2_delay_ms = p_ms; }
	float get_tap2_delay_ms() const { return tap2_delay_ms; }
	void set_tap2_level_db(float p_db) { tap2_level_db = p_db; }
	float get_tap2_level_db() const { return tap2_level_db; }
	void set_tap2_pan(float p_pan) { tap2_pan = p_pan; }
	float get_tap2_pan() const { return tap2_pan; }
	void set_feedback_active(bool p_active) { feedback_active = p_active; }
	bool is_feedback_active() const { return feedback_active; }
	void set_feedback_delay_ms(float p_ms) { feedback_delay_ms = p_ms; }
	float get_feedback_delay_ms() const { return feedback_delay_ms; }
	void set_feedback_level_db(float p_db) { feedback_level_db = p_db; }
	float get_feedback_level_db() const { return feedback_level_db; }
	void set_feedback_lowpass(float p_hz) { feedback_lowpass = p_hz; }
	float get_feedback_lowpass() const { return feedback_lowpass; }
};
