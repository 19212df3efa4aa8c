#include "servers/audio/audio_effect.h"

void AudioEffectInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	_vnvirtual__process_call(static_cast<const void *>(p_src_frames), p_dst_frames, p_frame_count);
}

bool AudioEffectInstance::process_silence() const {
	bool answer = false;
	_vnvirtual__process_silence_call(answer);
	return answer;
}

Ref<AudioEffectInstance> AudioEffect::instantiate() {
	Ref<AudioEffectInstance> instance;
	_vnvirtual__instantiate_call(instance);
	return instance;
}
