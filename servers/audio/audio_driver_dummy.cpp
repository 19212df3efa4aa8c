#include "servers/audio/audio_driver_dummy.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/templates/singleton_slot.h"

#include <chrono>
#include <thread>

AudioDriverDummy *AudioDriverDummy::singleton = nullptr;

void AudioDriverDummy::_allocate_sample_buffer() {
	const uint64_t samples = uint64_t(block_frames) * uint64_t(channels);
	sample_buffer = nullptr;
	if (samples != 0) {
		sample_buffer = static_cast<int32_t *>(Memory::alloc_static_zeroed(samples * sizeof(int32_t)));
		ERR_FAIL_NULL_MSG(sample_buffer, "Can't allocate the dummy audio driver's block buffer.");
	}
}

Error AudioDriverDummy::init() {
	active.clear();
	quit_requested.clear();
	if (sample_buffer) {
		Memory::free_static(sample_buffer);
	}
	sample_buffer = nullptr;
	if (mix_rate == -1) {
		mix_rate = _get_configured_mix_rate();
	}
	channels = total_channels_for_speaker_mode(speaker_mode);
	_allocate_sample_buffer();
	if (use_threads) {
		thread.start(AudioDriverDummy::thread_func, this, Thread::Settings(Thread::PRIORITY_NORMAL));
	}
	return OK;
}

uint64_t AudioDriverDummy::get_block_delay_usec() const {
	return uint64_t(float(block_frames) / float(mix_rate) * 1000000.0f);
}

void AudioDriverDummy::thread_func(void *p_udata) {
	AudioDriverDummy *ad = static_cast<AudioDriverDummy *>(p_udata);
	const uint64_t delay = ad->get_block_delay_usec();
	while (!ad->quit_requested.is_set()) {
		if (ad->active.is_set()) {
			ad->lock();
			ad->mix_block(ad->block_frames, ad->sample_buffer);
			ad->unlock();
		}
		if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(delay);
		} else {
			// Without the OS object (tools and tests) a plain sleep serves.
			std::this_thread::sleep_for(std::chrono::microseconds(delay));
		}
	}
}

void AudioDriverDummy::start() {
	active.set();
}

void AudioDriverDummy::set_speaker_mode(SpeakerMode p_mode) {
	// After init the server follows the new mode at its next block, so the
	// block buffer must follow it at once, under the lock the mix holds.
	MutexLock<Mutex> guard(mutex);
	speaker_mode = p_mode;
	const int32_t new_channels = total_channels_for_speaker_mode(p_mode);
	if (sample_buffer && new_channels != channels) {
		Memory::free_static(sample_buffer);
		channels = new_channels;
		_allocate_sample_buffer();
	}
}

void AudioDriverDummy::_stop_thread() {
	quit_requested.set();
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
}

void AudioDriverDummy::finish() {
	if (use_threads) {
		_stop_thread();
	}
	MutexLock<Mutex> guard(mutex);
	if (sample_buffer) {
		Memory::free_static(sample_buffer);
		sample_buffer = nullptr;
	}
}

void AudioDriverDummy::mix_audio(int p_frames, int32_t *p_buffer) {
	ERR_FAIL_COND(!active.is_set());
	ERR_FAIL_COND(use_threads == true);
	// No block buffer (its allocation failed, or the driver was finished):
	// there is nothing to mix into.
	ERR_FAIL_NULL(sample_buffer);
	while (p_frames > 0) {
		const uint32_t n = MIN(block_frames, uint32_t(p_frames));
		lock();
		mix_block(n, sample_buffer);
		memcpy(p_buffer, sample_buffer, sizeof(int32_t) * n * channels);
		unlock();
		p_buffer += n * channels;
		p_frames -= n;
	}
}

AudioDriverDummy::AudioDriverDummy() {
	singleton_set(singleton, this);
}

AudioDriverDummy::~AudioDriverDummy() {
	// The static fallback may never see finish: its thread must not outlive
	// the object it mixes for.
	_stop_thread();
	if (sample_buffer) {
		Memory::free_static(sample_buffer);
	}
	singleton_clear(singleton, this);
}
