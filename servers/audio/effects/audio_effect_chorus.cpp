#include "servers/audio/effects/audio_effect_chorus.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

static float _chorus_mix_rate() {
	AudioServer *server = AudioServer::get_singleton();
	return server ? server->get_mix_rate() : 44100.0f;
}

void AudioEffectChorusInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	int done = 0;
	while (done < p_frame_count) {
		const int n = MIN(p_frame_count - done, 256);
		_process_chunk(p_src_frames + done, p_dst_frames + done, n);
		done += n;
	}
}

void AudioEffectChorusInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectChorus *fx = effect.ptr();
	AudioFrame *r = ring.ptrw();
	for (int j = 0; j < p_frame_count; j++) {
		r[(ring_pos + uint32_t(j)) & ring_mask] = p_src_frames[j];
		p_dst_frames[j] = p_src_frames[j] * fx->dry;
	}
	const float srf = _chorus_mix_rate();
	const double sr = srf;
	const double chunk_seconds = double(float(p_frame_count) / srf);

	for (int v = 0; v < fx->voice_count && v < MAX_VOICES; v++) {
		const AudioEffectChorus::Voice &voice = fx->voices[v];
		const uint32_t delay_frames = uint32_t(int64_t(std::nearbyint(float(double(voice.delay_ms) / 1000.0 * sr))));
		const float depth_frames = float(double(voice.depth_ms) / 1000.0 * sr);
		const uint32_t depth_plus = uint32_t(int64_t(depth_frames)) + 10;
		const uint32_t base = depth_plus > delay_frames ? depth_plus : delay_frames;
		if (voice.cutoff_hz == 0.0f) {
			continue;
		}
		const float c = float(std::exp(double(voice.cutoff_hz) * -6.283185307179586 / sr));
		const float k = voice.cutoff_hz < 16000.0f ? c : 0.0f;
		const float kd = voice.cutoff_hz < 16000.0f ? 1.0f - c : 1.0f;
		const float vol = std::exp(voice.level_db * 0.115129255f);
		const float w = fx->wet * vol;
		const float gl = float(CLAMP(1.0 - double(voice.pan), 0.0, 1.0) * double(w));
		const float gr = float(CLAMP(1.0 + double(voice.pan), 0.0, 1.0) * double(w));
		const double cycles = chunk_seconds * double(voice.rate_hz);
		const uint64_t step = uint64_t(std::llround(cycles / double(p_frame_count) * 65536.0));
		const uint64_t phase_start = voice_phase[v];

		uint32_t p = ring_pos - base;
		AudioFrame &filter = voice_filter[v];
		for (int j = 0; j < p_frame_count; j++) {
			const float ph = float(voice_phase[v] & 0xFFFF) / 65536.0f;
			const double s = std::sin(double(ph) * 6.283185307179586);
			const float wd = float(s * double(depth_frames));
			voice_phase[v] += step;
			const int fi = int(std::floor(wd));
			const float frac = wd - float(fi);
			const AudioFrame a = r[(p - uint32_t(fi)) & ring_mask];
			const AudioFrame b = r[(p - uint32_t(fi) - 1) & ring_mask];
			p++;
			const AudioFrame val = a + (b - a) * frac;
			filter = filter * k + val * kd;
			p_dst_frames[j].left += filter.left * gl;
			p_dst_frames[j].right += filter.right * gr;
		}
		voice_phase[v] = phase_start + uint64_t(std::llround(float(cycles * 65536.0)));
	}
	ring_pos += uint32_t(p_frame_count);
}

Ref<AudioEffectInstance> AudioEffectChorus::instantiate() {
	Ref<AudioEffectChorusInstance> instance = Ref<AudioEffectChorusInstance>::instantiate();
	instance->effect = Ref<AudioEffectChorus>(this);
	const int n = int(_chorus_mix_rate() * 0.24f);
	int bits = 0;
	for (int v = n; v >= 1; v >>= 1) {
		bits++;
	}
	instance->ring.resize(1 << bits);
	instance->ring.fill(AudioFrame());
	instance->ring_mask = uint32_t((1 << bits) - 1);
	return instance.ptr();
}

void AudioEffectChorus::set_voice_count(int p_voices) {
	ERR_FAIL_COND(p_voices < 1 || p_voices > MAX_VOICES);
	voice_count = p_voices;
}

float AudioEffectChorus::_get_field(int p_voice, float Voice::*p_field) const {
	return voices[p_voice].*p_field;
}

void AudioEffectChorus::_set_field(int p_voice, float Voice::*p_field, float p_value) {
	voices[p_voice].*p_field = p_value;
}

#define CHORUS_VOICE_FIELD(m_field)                                           \
	void AudioEffectChorus::set_voice_##m_field(int p_voice, float p_value) { \
		ERR_FAIL_INDEX(p_voice, MAX_VOICES);                                  \
		_set_field(p_voice, &Voice::m_field, p_value);                        \
	}                                                                         \
	float AudioEffectChorus::get_voice_##m_field(int p_voice) const {         \
		ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);                          \
		return _get_field(p_voice, &Voice::m_field);                          \
	}

CHORUS_VOICE_FIELD(delay_ms)
CHORUS_VOICE_FIELD(rate_hz)
CHORUS_VOICE_FIELD(depth_ms)
CHORUS_VOICE_FIELD(level_db)
CHORUS_VOICE_FIELD(cutoff_hz)
CHORUS_VOICE_FIELD(pan)

#undef CHORUS_VOICE_FIELD

void AudioEffectChorus::_validate_property(PropertyInfo &p_property) const {
	const String name = p_property.name;
	if (name.begins_with("voice/")) {
		const int voice = int(name.get_slicec('/', 1).to_int());
		if (voice > voice_count) {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	}
}

void AudioEffectChorus::_bind_methods() {
	typedef AudioEffectChorus C;
	const StringName self = get_class_static();
	ClassDB::bind_method("set_voice_count", &C::set_voice_count);
	ClassDB::bind_method("get_voice_count", &C::get_voice_count);
	ClassDB::bind_method("set_voice_delay_ms", &C::set_voice_delay_ms);
	ClassDB::bind_method("get_voice_delay_ms", &C::get_voice_delay_ms);
	ClassDB::bind_method("set_voice_rate_hz", &C::set_voice_rate_hz);
	ClassDB::bind_method("get_voice_rate_hz", &C::get_voice_rate_hz);
	ClassDB::bind_method("set_voice_depth_ms", &C::set_voice_depth_ms);
	ClassDB::bind_method("get_voice_depth_ms", &C::get_voice_depth_ms);
	ClassDB::bind_method("set_voice_level_db", &C::set_voice_level_db);
	ClassDB::bind_method("get_voice_level_db", &C::get_voice_level_db);
	ClassDB::bind_method("set_voice_cutoff_hz", &C::set_voice_cutoff_hz);
	ClassDB::bind_method("get_voice_cutoff_hz", &C::get_voice_cutoff_hz);
	ClassDB::bind_method("set_voice_pan", &C::set_voice_pan);
	ClassDB::bind_method("get_voice_pan", &C::get_voice_pan);
	ClassDB::bind_method("set_wet", &C::set_wet);
	ClassDB::bind_method("get_wet", &C::get_wet);
	ClassDB::bind_method("set_dry", &C::set_dry);
	ClassDB::bind_method("get_dry", &C::get_dry);

	// Tools list the voices anew when the count changes (the usage bit for
	// "update all if modified", which the core flags do not name yet).
	const uint32_t update_all_if_modified = 1 << 14;
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "voice_count", PROPERTY_HINT_RANGE, "1,4,1", PROPERTY_USAGE_DEFAULT | update_all_if_modified), "set_voice_count", "get_voice_count");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "wet", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_wet", "get_wet");
	struct Field {
		const char *name;
		const char *hint;
	};
	const Field fields[] = {
	    {"delay_ms", "0,50,0.01,suffix:ms"},
	    {"rate_hz", "0.1,20,0.1,suffix:Hz"},
	    {"depth_ms", "0,20,0.01,suffix:ms"},
	    {"level_db", "-60,24,0.1,suffix:dB"},
	    {"cutoff_hz", "1,20500,1,suffix:Hz"},
	    {"pan", "-1,1,0.01"},
	};
	for (int v = 0; v < MAX_VOICES; v++) {
		for (const Field &f : fields) {
			ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "voice/" + String::itos(v + 1) + "/" + f.name, PROPERTY_HINT_RANGE, f.hint), StringName(String("set_voice_") + f.name), StringName(String("get_voice_") + f.name), v);
		}
	}
}
