#include "servers/audio/effects/audio_effect_capture.h"

#include "core/object/class_db.h"
#include "core/typedefs.h"
#include "servers/audio/audio_server.h"

#include <vector>

void AudioEffectCaptureInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	RingBuffer<AudioFrame> &ring = effect->buffer;
	// A block goes in whole or not at all.
	if (ring.space_left() >= p_frame_count) {
		const int ret = ring.write(p_src_frames, p_frame_count);
		ERR_FAIL_COND_MSG(ret != p_frame_count, "Failed to add data to effect capture ring buffer despite sufficient space.");
		effect->pushed_frames.fetch_add(uint64_t(p_frame_count));
	} else {
		effect->discarded_frames.fetch_add(uint64_t(p_frame_count));
	}
}

Ref<AudioEffectInstance> AudioEffectCapture::instantiate() {
	if (!buffer_initialized) {
		const float mix_rate = AudioServer::get_singleton() ? AudioServer::get_singleton()->get_mix_rate() : 44100.0f;
		const float target_buffer_size = mix_rate * buffer_length;
		ERR_FAIL_COND_V(target_buffer_size <= 0 || target_buffer_size >= (1 << 27), Ref<AudioEffectInstance>());
		buffer.resize(int(nearest_shift(uint32_t(target_buffer_size))));
		buffer_initialized = true;
	}
	clear_buffer();
	Ref<AudioEffectCaptureInstance> instance = Ref<AudioEffectCaptureInstance>::instantiate();
	instance->effect = Ref<AudioEffectCapture>(this);
	return instance.ptr();
}

bool AudioEffectCapture::can_get_buffer(int p_frames) const {
	return buffer.data_left() >= p_frames;
}

PackedVector2Array AudioEffectCapture::get_buffer(int p_frames) {
	ERR_FAIL_COND_V(!buffer_initialized, PackedVector2Array());
	ERR_FAIL_INDEX_V(p_frames, buffer.size(), PackedVector2Array());
	PackedVector2Array out;
	if (p_frames == 0 || buffer.data_left() < p_frames) {
		return out;
	}
	std::vector<AudioFrame> frames(static_cast<size_t>(p_frames));
	buffer.read(frames.data(), p_frames);
	out.resize(p_frames);
	Vector2 *w = out.ptrw();
	for (int i = 0; i < p_frames; i++) {
		w[i] = Vector2(frames[size_t(i)].left, frames[size_t(i)].right);
	}
	return out;
}

void AudioEffectCapture::clear_buffer() {
	buffer.advance_read(buffer.data_left());
}

int AudioEffectCapture::get_frames_available() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return buffer.data_left();
}

int AudioEffectCapture::get_buffer_length_frames() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return buffer.size();
}

void AudioEffectCapture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_get_buffer", "frames"), &AudioEffectCapture::can_get_buffer);
	ClassDB::bind_method(D_METHOD("get_buffer", "frames"), &AudioEffectCapture::get_buffer);
	ClassDB::bind_method(D_METHOD("clear_buffer"), &AudioEffectCapture::clear_buffer);
	ClassDB::bind_method(D_METHOD("set_buffer_length", "buffer_length_seconds"), &AudioEffectCapture::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectCapture::get_buffer_length);
	ClassDB::bind_method(D_METHOD("get_frames_available"), &AudioEffectCapture::get_frames_available);
	ClassDB::bind_method(D_METHOD("get_discarded_frames"), &AudioEffectCapture::get_discarded_frames);
	ClassDB::bind_method(D_METHOD("get_buffer_length_frames"), &AudioEffectCapture::get_buffer_length_frames);
	ClassDB::bind_method(D_METHOD("get_pushed_frames"), &AudioEffectCapture::get_pushed_frames);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");
}
