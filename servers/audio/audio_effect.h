#pragma once

// Bus effects come in pairs: the resource holds the settings, and each bus
// channel runs its own instance, made by the resource, on the audio thread.

#include "core/io/resource.h"
#include "core/object/vnvirtual.h"
#include "servers/audio/audio_frame.h"

class AudioEffectInstance : public RefCounted {
	VNCLASS(AudioEffectInstance, RefCounted);

protected:
	VNVIRTUAL_REQUIRED(_process, void(const void *, AudioFrame *, int));
	VNVIRTUAL_CONST(_process_silence, bool());
	static void _bind_methods() {}

public:
	// Reads p_frame_count frames of p_src_frames and writes as many into
	// p_dst_frames, a distinct buffer.
	virtual void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);
	// True asks to be run while the channel is silent (effects with tails).
	virtual bool process_silence() const;
};

class AudioEffect : public Resource {
	VNCLASS(AudioEffect, Resource);

protected:
	VNVIRTUAL_REQUIRED(_instantiate, Ref<AudioEffectInstance>());
	static void _bind_methods() {}

public:
	virtual Ref<AudioEffectInstance> instantiate();
};
