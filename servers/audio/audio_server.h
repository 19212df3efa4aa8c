#pragma once

// The audio server: mixes on the driver's thread in fixed steps, and shares
// its callback lists with that thread through lock-free lists.

#include "core/object/object.h"
#include "servers/audio/audio_speaker_mode.h"
#include "servers/audio/safe_list.h"

class AudioServer : public Object {
	VNCLASS(AudioServer, Object);

public:
	typedef AudioSpeakerMode SpeakerMode;
	using enum AudioSpeakerMode;

	typedef void (*AudioCallback)(void *p_userdata);

	struct CallbackItem {
		AudioCallback callback = nullptr;
		void *userdata = nullptr;
	};

private:
	static AudioServer *singleton;

	uint32_t buffer_size = 512; // frames per mix step
	uint64_t mix_count = 0;     // _driver_process calls
	uint64_t mix_frames = 0;    // frames mixed so far
	int32_t to_mix = 0;         // frames of the latest step not yet handed out
	int32_t channel_count = 1;  // channel pairs per bus

	SafeList<CallbackItem *> mix_callback_list;
	SafeList<CallbackItem *> listener_changed_callback_list;
	SafeList<CallbackItem *> update_callback_list;

	static void _delete_callback_item(CallbackItem *p_item);
	static void _add_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata);
	static void _remove_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata);
	static void _run_callbacks(const SafeList<CallbackItem *> &p_list);

	void _mix_step();

public:
	static AudioServer *get_singleton() { return singleton; }

	// Runs on the driver's thread with its lock held: fills p_frames frames
	// of channel_count interleaved stereo pairs, 32-bit.
	void _driver_process(int p_frames, int32_t *p_buffer);

	int get_channel_count() const;
	SpeakerMode get_speaker_mode() const;
	float get_mix_rate() const;
	uint32_t thread_get_mix_buffer_size() const { return buffer_size; }
	uint64_t get_mix_count() const { return mix_count; }
	uint64_t get_mixed_frames() const { return mix_frames; }

	void lock();
	void unlock();

	void add_mix_callback(AudioCallback p_callback, void *p_userdata);
	void remove_mix_callback(AudioCallback p_callback, void *p_userdata);
	void add_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void notify_listener_changed();
	void add_update_callback(AudioCallback p_callback, void *p_userdata);
	void remove_update_callback(AudioCallback p_callback, void *p_userdata);

	// Once per frame on the main thread: update callbacks, then releases.
	void update();
	void _cleanup_lists();

	AudioServer();
	~AudioServer() override;
};
