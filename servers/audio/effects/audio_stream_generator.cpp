#include "servers/audio/effects/audio_stream_generator.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

float AudioStreamGenerator::get_target_rate() const {
	AudioServer *server = AudioServer::get_singleton();
	switch (mix_rate_mode) {
	case MIX_RATE_OUTPUT:
		return server ? server->get_mix_rate() : 44100.0f;
	case MIX_RATE_INPUT:
		return server ? server->get_input_mix_rate() : 44100.0f;
	default:
		return mix_rate;
	}
}

void AudioStreamGenerator::set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode) {
	ERR_FAIL_INDEX(p_mix_rate_mode, AudioStreamGeneratorMixRate::MIX_RATE_MAX);
	mix_rate_mode = p_mix_rate_mode;
}

Ref<AudioStreamPlayback> AudioStreamGenerator::instantiate_playback() {
	Ref<AudioStreamGeneratorPlayback> playback = Ref<AudioStreamGeneratorPlayback>::instantiate();
	playback->generator = Ref<AudioStreamGenerator>(this);
	const float product = get_target_rate() * buffer_length;
	uint32_t frames = 0;
	if (product >= 4294967295.0f) {
		frames = 4294967295u;
	} else if (product > 0.0f) {
		frames = uint32_t(product);
	}
	int bits = 0;
	for (int b = 30; b >= 0; b--) {
		if (frames & (1u << b)) {
			bits = b + 1;
			break;
		}
	}
	playback->ring_size = 1u << bits;
	playback->index_mask = playback->ring_size - 1;
	playback->ring.resize(int(playback->ring_size));
	playback->ring.fill(AudioFrame());
	return playback.ptr();
}

void AudioStreamGenerator::_bind_methods() {
	typedef AudioStreamGenerator G;
	ClassDB::bind_method("set_mix_rate", &G::set_mix_rate);
	ClassDB::bind_method("get_mix_rate", &G::get_mix_rate);
	ClassDB::bind_method("set_mix_rate_mode", &G::set_mix_rate_mode);
	ClassDB::bind_method("get_mix_rate_mode", &G::get_mix_rate_mode);
	ClassDB::bind_method("set_buffer_length", &G::set_buffer_length);
	ClassDB::bind_method("get_buffer_length", &G::get_buffer_length);
	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "mix_rate_mode", PROPERTY_HINT_ENUM, "System Output Rate,System Input Rate,Custom Rate"), "set_mix_rate_mode", "get_mix_rate_mode");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "mix_rate", PROPERTY_HINT_RANGE, "20,192000,1,suffix:Hz"), "set_mix_rate", "get_mix_rate");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");
	const StringName mode = type_property_info<AudioStreamGeneratorMixRate>().class_name;
	ClassDB::bind_integer_constant(self, mode, "MIX_RATE_OUTPUT", MIX_RATE_OUTPUT);
	ClassDB::bind_integer_constant(self, mode, "MIX_RATE_INPUT", MIX_RATE_INPUT);
	ClassDB::bind_integer_constant(self, mode, "MIX_RATE_CUSTOM", MIX_RATE_CUSTOM);
	ClassDB::bind_integer_constant(self, mode, "MIX_RATE_MAX", MIX_RATE_MAX);
}

// Playback.

uint32_t AudioStreamGeneratorPlayback::_free_slots() const {
	const int32_t d = read_index.load(std::memory_order_acquire) - write_index.load(std::memory_order_acquire);
	if (d < 0) {
		return uint32_t(int64_t(ring_size) + d);
	}
	return d == 0 ? ring_size : uint32_t(d);
}

bool AudioStreamGeneratorPlayback::_push(const Vector2 *p_frames, int p_count) {
	if (p_count < 0 || _free_slots() <= uint32_t(p_count)) {
		return false;
	}
	const uint32_t at = uint32_t(write_index.load(std::memory_order_relaxed));
	AudioFrame *data = ring.ptrw();
	for (int i = 0; i < p_count; i++) {
		data[(at + uint32_t(i)) & index_mask] = AudioFrame(p_frames[i].x, p_frames[i].y);
	}
	write_index.store(int32_t((at + uint32_t(p_count)) & index_mask), std::memory_order_release);
	return true;
}

bool AudioStreamGeneratorPlayback::push_frame(const Vector2 &p_frame) {
	return _push(&p_frame, 1);
}

bool AudioStreamGeneratorPlayback::can_push_buffer(int p_frames) const {
	return p_frames >= 0 && _free_slots() > uint32_t(p_frames);
}

bool AudioStreamGeneratorPlayback::push_buffer(const PackedVector2Array &p_frames) {
	return _push(p_frames.ptr(), p_frames.size());
}

int AudioStreamGeneratorPlayback::get_frames_available() const {
	return int(_free_slots() - 1);
}

void AudioStreamGeneratorPlayback::clear_buffer() {
	ERR_FAIL_COND(active);
	read_index.store(0);
	write_index.store(0);
	mixed_time.store(0.0f);
}

float AudioStreamGeneratorPlayback::get_stream_sampling_rate() {
	return generator.is_valid() ? generator->get_target_rate() : 0.0f;
}

int AudioStreamGeneratorPlayback::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	if (!active) {
		return 0;
	}
	const uint32_t queued = ring_size - _free_slots();
	const int m = MIN(p_frames, int(queued));
	const uint32_t at = uint32_t(read_index.load(std::memory_order_relaxed));
	const AudioFrame *data = ring.ptr();
	for (int i = 0; i < m; i++) {
		p_buffer[i] = data[(at + uint32_t(i)) & index_mask];
	}
	read_index.store(int32_t((at + uint32_t(m)) & index_mask), std::memory_order_release);
	if (int(queued) < p_frames) {
		for (int i = int(queued); i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		skip_count.fetch_add(1);
	}
	mixed_time.store(mixed_time.load() + float(p_frames) / get_stream_sampling_rate());
	return p_frames;
}

void AudioStreamGeneratorPlayback::start(double p_from_pos) {
	VN_UNUSED(p_from_pos);
	if (mixed_time.load() == 0.0f) {
		begin_resample();
	}
	skip_count.store(0);
	active = true;
	mixed_time.store(0.0f);
}

void AudioStreamGeneratorPlayback::tag_used_streams() {
	if (generator.is_valid()) {
		generator->tag_use(0.0f);
	}
}

void AudioStreamGeneratorPlayback::_bind_methods() {
	typedef AudioStreamGeneratorPlayback P;
	ClassDB::bind_method("push_frame", &P::push_frame);
	ClassDB::bind_method("can_push_buffer", &P::can_push_buffer);
	ClassDB::bind_method("push_buffer", &P::push_buffer);
	ClassDB::bind_method("get_frames_available", &P::get_frames_available);
	ClassDB::bind_method("get_skips", &P::get_skips);
	ClassDB::bind_method("clear_buffer", &P::clear_buffer);
}
