#include "servers/audio/audio_server.h"

#include "core/templates/singleton_slot.h"
#include "servers/audio/audio_driver.h"

AudioServer *AudioServer::singleton = nullptr;

AudioServer::AudioServer() {
	singleton_set(singleton, this);
}

AudioServer::~AudioServer() {
	_cleanup_lists();
	singleton_clear(singleton, this);
}

int AudioServer::get_channel_count() const {
	switch (get_speaker_mode()) {
	case SPEAKER_MODE_STEREO:
		return 1;
	case SPEAKER_SURROUND_31:
		return 2;
	case SPEAKER_SURROUND_51:
		return 3;
	case SPEAKER_SURROUND_71:
		return 4;
	}
	ERR_FAIL_V(1);
}

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_speaker_mode() : SPEAKER_MODE_STEREO;
}

float AudioServer::get_mix_rate() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? float(driver->get_mix_rate()) : 44100.0f;
}

void AudioServer::lock() {
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->lock();
	}
}

void AudioServer::unlock() {
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->unlock();
	}
}

void AudioServer::_driver_process(int p_frames, int32_t *p_buffer) {
	mix_count++;
	channel_count = get_channel_count();
	const int stride = channel_count * 2;
	int remaining = p_frames;
	while (remaining > 0) {
		if (to_mix == 0) {
			_mix_step();
		}
		const int n = MIN(to_mix, remaining);
		const int out_frame = p_frames - remaining;
		// No bus carries audio yet: the master bus is silent.
		memset(p_buffer + size_t(out_frame) * stride, 0, sizeof(int32_t) * size_t(n) * stride);
		remaining -= n;
		to_mix -= n;
	}
}

void AudioServer::_mix_step() {
	_run_callbacks(mix_callback_list);
	mix_frames += buffer_size;
	to_mix = buffer_size;
}

void AudioServer::_delete_callback_item(CallbackItem *p_item) {
	memdelete(p_item);
}

void AudioServer::_add_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata) {
	CallbackItem *item = memnew(CallbackItem);
	item->callback = p_callback;
	item->userdata = p_userdata;
	r_list.insert(item);
}

void AudioServer::_remove_callback(SafeList<CallbackItem *> &r_list, AudioCallback p_callback, void *p_userdata) {
	// Every matching registration goes, not only the first.
	for (SafeList<CallbackItem *>::Iterator it = r_list.begin(); it.is_valid(); ++it) {
		CallbackItem *item = *it;
		if (item->callback == p_callback && item->userdata == p_userdata) {
			r_list.erase(it.node(), &AudioServer::_delete_callback_item);
		}
	}
}

void AudioServer::_run_callbacks(const SafeList<CallbackItem *> &p_list) {
	for (SafeList<CallbackItem *>::Iterator it = p_list.begin(); it.is_valid(); ++it) {
		(*it)->callback((*it)->userdata);
	}
}

void AudioServer::add_mix_callback(AudioCallback p_callback, void *p_userdata) {
	_add_callback(mix_callback_list, p_callback, p_userdata);
}

void AudioServer::remove_mix_callback(AudioCallback p_callback, void *p_userdata) {
	_remove_callback(mix_callback_list, p_callback, p_userdata);
}

void AudioServer::add_listener_changed_callback(AudioCallback p_callback, void *p_userdata) {
	_add_callback(listener_changed_callback_list, p_callback, p_userdata);
}

void AudioServer::remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata) {
	_remove_callback(listener_changed_callback_list, p_callback, p_userdata);
}

void AudioServer::notify_listener_changed() {
	_run_callbacks(listener_changed_callback_list);
}

void AudioServer::add_update_callback(AudioCallback p_callback, void *p_userdata) {
	_add_callback(update_callback_list, p_callback, p_userdata);
}

void AudioServer::remove_update_callback(AudioCallback p_callback, void *p_userdata) {
	_remove_callback(update_callback_list, p_callback, p_userdata);
}

void AudioServer::update() {
	_run_callbacks(update_callback_list);
	_cleanup_lists();
}

void AudioServer::_cleanup_lists() {
	mix_callback_list.maybe_cleanup();
	update_callback_list.maybe_cleanup();
	listener_changed_callback_list.maybe_cleanup();
}
