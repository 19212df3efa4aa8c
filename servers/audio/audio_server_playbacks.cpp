// Stream playbacks on the server, and playbacks handed to the driver as
// samples. These run on the caller's thread and change a listed node only
// through atomics and whole-record replacement.

#include "core/config/project_settings.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_server.h"

bool AudioServer::_build_bus_details(const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, AudioStreamPlaybackBusDetails *r_details) const {
	int slot = 0;
	for (const KeyValue<StringName, Vector<AudioFrame>> &entry : p_bus_volumes) {
		if (entry.value.size() != MAX_CHANNELS_PER_BUS || channel_count > MAX_CHANNELS_PER_BUS || slot >= MAX_BUSES_PER_PLAYBACK) {
			return false;
		}
		r_details->bus_active[slot] = true;
		r_details->bus_name[slot] = entry.key;
		for (int k = 0; k < MAX_CHANNELS_PER_BUS; k++) {
			r_details->volume[slot][k] = entry.value[k];
		}
		slot++;
	}
	return true;
}

AudioServer::AudioStreamPlaybackListNode *AudioServer::_find_playback_list_node(const Ref<AudioStreamPlayback> &p_playback) {
	for (SafeList<AudioStreamPlaybackListNode *>::Iterator it = playback_list.begin(); it.is_valid(); ++it) {
		if ((*it)->stream_playback == p_playback) {
			return *it;
		}
	}
	return nullptr;
}

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volume_db_vector, float p_start_time, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());
	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volume_db_vector;
	start_playback_stream(p_playback, map, p_start_time, p_pitch_scale);
}

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time, float p_pitch_scale, float p_highshelf_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());
	// More buses than a node has slots is refused before anything starts.
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);

	// The routing is checked before the node exists and the playback starts,
	// so a refusal leaves nothing half started.
	AudioStreamPlaybackBusDetails *details = memnew(AudioStreamPlaybackBusDetails);
	if (!_build_bus_details(p_bus_volumes, details)) {
		memdelete(details);
		ERR_FAIL();
	}

	AudioStreamPlaybackListNode *node = memnew(AudioStreamPlaybackListNode);
	node->stream_playback = p_playback;
	node->stream_playback->start(p_start_time);
	node->bus_details.store(details);
	node->mixed_bus_details = memnew(AudioStreamPlaybackBusDetails);
	node->pitch_scale.store(p_pitch_scale);
	node->highshelf_gain.store(p_highshelf_gain);
	node->attenuation_filter_cutoff_hz.store(p_attenuation_cutoff_hz);
	node->state.store(STATE_PLAYING);
	playback_list.insert(node);
}

void AudioServer::_set_playback_state(AudioStreamPlaybackListNode *p_node, int32_t p_state, bool (*p_skip)(int32_t)) {
	int32_t current = p_node->state.load();
	while (!p_skip(current)) {
		if (p_node->state.compare_exchange_strong(current, p_state)) {
			return;
		}
	}
}

void AudioServer::stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND(p_playback.is_null());
	if (p_playback->get_is_sample()) {
		Ref<AudioSamplePlayback> sample = p_playback->get_sample_playback();
		if (sample.is_valid()) {
			stop_sample_playback(sample);
		} else {
			_delete_stream_playback(p_playback);
		}
		return;
	}
	if (!p_playback->is_playing()) {
		p_playback->stop();
	}
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (!node) {
		return;
	}
	_set_playback_state(node, STATE_FADE_TO_STOP, [](int32_t p_current) { return p_current == STATE_FINISHED; });
}

void AudioServer::_delete_stream_playback(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND(p_playback.is_null());
	// The mix step erases nodes too: unlinking a node that is not first is
	// a plain store, so two erasers at once can lose an unlink. The server
	// lock keeps this one out of every mix step.
	lock();
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (node) {
		playback_list.erase(node, &AudioServer::_delete_playback_node);
	}
	unlock();
}

void AudioServer::set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volumes) {
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);
	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volumes;
	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);
	ERR_FAIL_COND(p_playback.is_null());
	if (p_playback->get_is_sample()) {
		Ref<AudioSamplePlayback> sample = p_playback->get_sample_playback();
		if (sample.is_valid()) {
			if (AudioDriver *driver = AudioDriver::get_singleton()) {
				driver->set_sample_playback_bus_volumes_linear(sample, p_bus_volumes);
			}
			return;
		}
	}
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (!node) {
		return;
	}
	AudioStreamPlaybackBusDetails *details = memnew(AudioStreamPlaybackBusDetails);
	if (!_build_bus_details(p_bus_volumes, details)) {
		memdelete(details);
		ERR_FAIL();
	}
	AudioStreamPlaybackBusDetails *old = node->bus_details.exchange(details);
	// Stamped after the exchange: a driver call that began later reads the
	// new record, so only calls begun up to now may still hold the old one.
	old->retired_at = mix_calls_started.load();
	retired_bus_details.insert(old);
}

void AudioServer::set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, Vector<AudioFrame> p_volumes) {
	ERR_FAIL_COND(p_playback.is_null());
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (!node) {
		return;
	}
	const AudioStreamPlaybackBusDetails *current = node->bus_details.load();
	HashMap<StringName, Vector<AudioFrame>> map;
	for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
		if (current->bus_active[i]) {
			map[current->bus_name[i]] = p_volumes;
		}
	}
	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());
	if (p_playback->get_is_sample()) {
		Ref<AudioSamplePlayback> sample = p_playback->get_sample_playback();
		if (sample.is_valid()) {
			update_sample_playback_pitch_scale(sample, p_pitch_scale);
			return;
		}
	}
	if (AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback)) {
		node->pitch_scale.store(p_pitch_scale);
	}
}

void AudioServer::set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND(p_playback.is_null());
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (!node) {
		return;
	}
	if (p_paused) {
		_set_playback_state(node, STATE_FADE_TO_PAUSE, [](int32_t p_current) { return p_current == STATE_PAUSED || p_current == STATE_FADE_TO_PAUSE; });
	} else {
		_set_playback_state(node, STATE_PLAYING, [](int32_t p_current) { return p_current == STATE_PLAYING; });
	}
}

void AudioServer::set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());
	if (AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback)) {
		node->attenuation_filter_cutoff_hz.store(p_attenuation_cutoff_hz);
		node->highshelf_gain.store(p_gain);
	}
}

bool AudioServer::is_playback_active(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);
	if (p_playback->get_is_sample()) {
		Ref<AudioSamplePlayback> sample = p_playback->get_sample_playback();
		if (sample.is_valid()) {
			return sample_playbacks.has(sample);
		}
	}
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	return node && node->state.load() == STATE_PLAYING;
}

float AudioServer::get_playback_position(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), 0);
	if (p_playback->get_is_sample()) {
		Ref<AudioSamplePlayback> sample = p_playback->get_sample_playback();
		if (sample.is_valid()) {
			return float(get_sample_playback_position(sample));
		}
	}
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	return node ? float(node->stream_playback->get_playback_position()) : 0.0f;
}

bool AudioServer::is_playback_paused(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);
	AudioStreamPlaybackListNode *node = _find_playback_list_node(p_playback);
	if (!node) {
		return false;
	}
	const int32_t state = node->state.load();
	return state == STATE_PAUSED || state == STATE_FADE_TO_PAUSE;
}

void AudioServer::set_playback_speed_scale(float p_scale) {
	ERR_FAIL_COND(p_scale <= 0);
	playback_speed_scale = p_scale;
}

float AudioServer::get_playback_speed_scale() const {
	return playback_speed_scale;
}

// Samples.

AudioServer::PlaybackType AudioServer::get_default_playback_type() const {
	int playback_type = 0;
	if (ProjectSettings::get_singleton()) {
		playback_type = GLOBAL_GET_CACHED(int, "audio/general/default_playback_type");
	}
	ERR_FAIL_COND_V_MSG(playback_type < 0 || playback_type >= PlaybackType::PLAYBACK_TYPE_MAX, PlaybackType::PLAYBACK_TYPE_STREAM, vformat("Project settings value (%s) for \"audio/general/default_playback_type\" is not supported", playback_type));
	return playback_type == 1 ? PLAYBACK_TYPE_SAMPLE : PLAYBACK_TYPE_STREAM;
}

bool AudioServer::is_stream_registered_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_V_MSG(p_stream.is_null(), false, "Parameter p_stream is null.");
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver && driver->is_stream_registered_as_sample(p_stream);
}

void AudioServer::register_stream_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_MSG(p_stream.is_null(), "Parameter p_stream is null.");
	ERR_FAIL_COND_MSG(!(p_stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	Ref<AudioSample> sample = p_stream->generate_sample();
	register_sample(sample);
}

void AudioServer::register_sample(const Ref<AudioSample> &p_sample) {
	ERR_FAIL_COND_MSG(p_sample.is_null(), "Parameter p_sample is null.");
	ERR_FAIL_COND_MSG(p_sample->stream.is_null(), "Parameter p_sample->stream is null.");
	ERR_FAIL_COND_MSG(!(p_sample->stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->register_sample(p_sample);
	}
}

void AudioServer::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->start_sample_playback(p_playback);
	}
	int at = 0;
	while (at < sample_playbacks.size() && sample_playbacks[at].ptr() <= p_playback.ptr()) {
		at++;
	}
	sample_playbacks.insert(at, p_playback);
}

void AudioServer::stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	const int at = sample_playbacks.find(p_playback);
	if (at < 0) {
		return;
	}
	sample_playbacks.remove_at(at);
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->stop_sample_playback(p_playback);
	}
	if (p_playback->stream_playback.is_valid()) {
		Ref<AudioStreamPlayback> stream_playback = p_playback->stream_playback;
		stream_playback->set_sample_playback(Ref<AudioSamplePlayback>());
		stop_playback_stream(stream_playback);
	}
}

void AudioServer::set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_playback_pause(p_playback, p_paused);
	}
}

bool AudioServer::is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), false, "Parameter p_playback is null.");
	return sample_playbacks.has(p_playback);
}

double AudioServer::get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), false, "Parameter p_playback is null.");
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_sample_playback_position(p_playback) : 0.0;
}

void AudioServer::update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->update_sample_playback_pitch_scale(p_playback, p_pitch_scale);
	}
}
