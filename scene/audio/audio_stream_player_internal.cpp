#include "scene/audio/audio_stream_player_internal.h"

#include "core/object/callable_method_pointer.h"
#include "core/string/vformat.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

const char *AudioStreamPlayerInternal::PARAMETER_PREFIX = "parameters/";

AudioStreamPlayerInternal::AudioStreamPlayerInternal(Node *p_node, const Callable &p_play_callable, const Callable &p_stop_callable, bool p_use_physics_process)
    : node(p_node),
      play_callable(p_play_callable),
      stop_callable(p_stop_callable),
      use_physics_process(p_use_physics_process),
      bus("Master") {
	// The tools' bus choice follows layout changes and renames.
	if (AudioServer *server = AudioServer::get_singleton()) {
		const Callable refresh = callable_mp(static_cast<Object *>(node), &Object::notify_property_list_changed);
		server->connect("bus_layout_changed", refresh);
		server->connect("bus_renamed", refresh.unbind(3));
	}
}

AudioStreamPlayerInternal::~AudioStreamPlayerInternal() {
	if (AudioServer *server = AudioServer::get_singleton()) {
		const Callable refresh = callable_mp(static_cast<Object *>(node), &Object::notify_property_list_changed);
		if (server->is_connected("bus_layout_changed", refresh)) {
			server->disconnect("bus_layout_changed", refresh);
		}
		const Callable renamed = refresh.unbind(3);
		if (server->is_connected("bus_renamed", renamed)) {
			server->disconnect("bus_renamed", renamed);
		}
	}
}

bool AudioStreamPlayerInternal::_is_sample_mode() const {
	if (playback_type == AudioServer::PLAYBACK_TYPE_SAMPLE) {
		return true;
	}
	return playback_type == AudioServer::PLAYBACK_TYPE_DEFAULT && AudioServer::get_singleton() &&
	       AudioServer::get_singleton()->get_default_playback_type() == AudioServer::PLAYBACK_TYPE_SAMPLE;
}

void AudioStreamPlayerInternal::_set_processing(bool p_enabled) {
	if (use_physics_process) {
		node->set_physics_process_internal(p_enabled);
	} else {
		node->set_process_internal(p_enabled);
	}
}

void AudioStreamPlayerInternal::notification(int p_what) {
	switch (p_what) {
	case Node::NOTIFICATION_PREDELETE: {
		if (AudioServer *server = AudioServer::get_singleton()) {
			for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
				server->stop_playback_stream(playback);
			}
		}
		stream_playbacks.clear();
	} break;
	case Node::NOTIFICATION_ENTER_TREE: {
		if (autoplay) {
			play_callable.call(0.0);
		}
		set_stream_paused(!node->can_process());
	} break;
	case Node::NOTIFICATION_EXIT_TREE: {
		set_stream_paused(true);
	} break;
	case Node::NOTIFICATION_PAUSED:
	case Node::NOTIFICATION_SUSPENDED: {
		if (!node->is_inside_tree() || !node->can_process()) {
			set_stream_paused(true);
		}
	} break;
	case Node::NOTIFICATION_UNPAUSED: {
		set_stream_paused(false);
	} break;
	case Node::NOTIFICATION_UNSUSPENDED: {
		SceneTree *tree = node->get_tree();
		if (tree && tree->is_paused()) {
			break;
		}
		if (tree) {
			set_stream_paused(false);
		}
	} break;
	case Node::NOTIFICATION_INTERNAL_PROCESS: {
		process();
	} break;
	default:
		break;
	}
}

Ref<AudioStreamPlayback> AudioStreamPlayerInternal::play_basic() {
	Ref<AudioStreamPlayback> stream_playback;
	if (stream.is_null()) {
		return stream_playback;
	}
	ERR_FAIL_COND_V_MSG(!node->is_inside_tree(), stream_playback, "Playback can only happen when a node is inside the scene tree");
	if (stream->is_monophonic() && is_playing()) {
		stop_callable.call();
	}
	stream_playback = stream->instantiate_playback();
	ERR_FAIL_COND_V_MSG(stream_playback.is_null(), stream_playback, "Failed to instantiate playback.");

	for (const KeyValue<StringName, StreamParameterEntry> &entry : parameter_map) {
		stream_playback->set_parameter(entry.value.path, entry.value.value);
	}

	if (_is_sample_mode()) {
		if (stream->can_be_sampled()) {
			stream_playback->set_is_sample(true);
			if (stream_playback->get_is_sample() && stream_playback->get_sample_playback().is_null()) {
				AudioServer *server = AudioServer::get_singleton();
				if (!server->is_stream_registered_as_sample(stream)) {
					server->register_stream_as_sample(stream);
				}
				Ref<AudioSamplePlayback> sample_playback = Ref<AudioSamplePlayback>::instantiate();
				sample_playback->stream = stream;
				sample_playback->pitch_scale = pitch_scale;
				stream_playback->set_sample_playback(sample_playback);
			}
		} else if (!stream->is_meta_stream()) {
			WARN_PRINT(vformat("%s is trying to play a sample from a stream that cannot be sampled.", String(node->get_path())));
		}
	}

	stream_playbacks.push_back(stream_playback);
	active.store(true, std::memory_order_release);
	_set_processing(true);
	return stream_playback;
}

void AudioStreamPlayerInternal::ensure_playback_limit() {
	while (stream_playbacks.size() > max_polyphony) {
		AudioServer::get_singleton()->stop_playback_stream(stream_playbacks[0]);
		stream_playbacks.remove_at(0);
	}
}

void AudioStreamPlayerInternal::process() {
	AudioServer *server = AudioServer::get_singleton();
	Vector<Ref<AudioStreamPlayback>> finished;
	for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
		if (playback.is_valid() && !server->is_playback_active(playback) && !server->is_playback_paused(playback)) {
			finished.push_back(playback);
		}
	}
	for (const Ref<AudioStreamPlayback> &playback : finished) {
		const int64_t index = stream_playbacks.find(playback);
		if (index >= 0) {
			stream_playbacks.remove_at(index);
		}
	}
	if (!finished.is_empty()) {
		if (stream_playbacks.is_empty()) {
			active.store(false, std::memory_order_release);
			_set_processing(false);
		}
		node->emit_signal("finished");
	}
}

void AudioStreamPlayerInternal::stop_basic() {
	if (AudioServer *server = AudioServer::get_singleton()) {
		for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
			server->stop_playback_stream(playback);
		}
	}
	stream_playbacks.clear();
	active.store(false, std::memory_order_release);
	_set_processing(false);
}

void AudioStreamPlayerInternal::seek(float p_position) {
	if (!is_playing()) {
		return;
	}
	stop_callable.call();
	play_callable.call(p_position);
}

void AudioStreamPlayerInternal::set_playing(bool p_enable) {
	if (p_enable) {
		play_callable.call(0.0);
	} else {
		stop_callable.call();
	}
}

bool AudioStreamPlayerInternal::is_playing() const {
	AudioServer *server = AudioServer::get_singleton();
	for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
		if (server->is_playback_active(playback)) {
			return true;
		}
	}
	return false;
}

float AudioStreamPlayerInternal::get_playback_position() {
	if (stream_playbacks.is_empty()) {
		return 0.0f;
	}
	return AudioServer::get_singleton()->get_playback_position(stream_playbacks[stream_playbacks.size() - 1]);
}

void AudioStreamPlayerInternal::_update_parameter_map() {
	if (stream.is_null()) {
		return;
	}
	List<AudioStream::Parameter> parameters;
	stream->get_parameter_list(&parameters);
	for (const AudioStream::Parameter &parameter : parameters) {
		const StringName key = String(PARAMETER_PREFIX) + parameter.property.name;
		if (!parameter_map.has(key)) {
			parameter_map.insert(key, StreamParameterEntry{parameter.property.name, parameter.default_value});
		}
	}
}

void AudioStreamPlayerInternal::set_stream(const Ref<AudioStream> &p_stream) {
	const Callable update = callable_mp(this, &AudioStreamPlayerInternal::_update_parameter_map);
	if (stream.is_valid() && stream->is_connected("parameter_list_changed", update)) {
		stream->disconnect("parameter_list_changed", update);
	}
	stop_callable.call();
	stream = p_stream;
	_update_parameter_map();
	if (stream.is_valid()) {
		stream->connect("parameter_list_changed", update);
	}
	node->notify_property_list_changed();
}

void AudioStreamPlayerInternal::set_stream_paused(bool p_pause) {
	AudioServer *server = AudioServer::get_singleton();
	const bool sample_mode = _is_sample_mode();
	for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
		server->set_playback_paused(playback, p_pause);
		if (sample_mode && playback->get_sample_playback().is_valid()) {
			server->set_sample_playback_pause(playback->get_sample_playback(), p_pause);
		}
	}
}

bool AudioStreamPlayerInternal::get_stream_paused() const {
	if (stream_playbacks.is_empty()) {
		return false;
	}
	return AudioServer::get_singleton()->is_playback_paused(stream_playbacks[0]);
}

void AudioStreamPlayerInternal::set_pitch_scale(float p_pitch_scale) {
	ERR_FAIL_COND(p_pitch_scale <= 0.0);
	pitch_scale = p_pitch_scale;
	for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
		AudioServer::get_singleton()->set_playback_pitch_scale(playback, pitch_scale);
	}
}

void AudioStreamPlayerInternal::set_max_polyphony(int p_max_polyphony) {
	if (p_max_polyphony > 0) {
		max_polyphony = p_max_polyphony;
	}
}

Ref<AudioStreamPlayback> AudioStreamPlayerInternal::get_stream_playback() {
	ERR_FAIL_COND_V_MSG(stream_playbacks.is_empty(), Ref<AudioStreamPlayback>(), "Player is inactive. Call play() before requesting get_stream_playback().");
	return stream_playbacks[stream_playbacks.size() - 1];
}

StringName AudioStreamPlayerInternal::get_bus() const {
	AudioServer *server = AudioServer::get_singleton();
	const String name = bus;
	for (int i = 0; server && i < server->get_bus_count(); i++) {
		if (server->get_bus_name(i) == name) {
			return bus;
		}
	}
	return StringName("Master");
}

bool AudioStreamPlayerInternal::set(const StringName &p_name, const Variant &p_value) {
	StreamParameterEntry *entry = parameter_map.getptr(p_name);
	if (!entry) {
		return false;
	}
	entry->value = p_value;
	for (const Ref<AudioStreamPlayback> &playback : stream_playbacks) {
		playback->set_parameter(entry->path, entry->value);
	}
	return true;
}

bool AudioStreamPlayerInternal::get(const StringName &p_name, Variant &r_ret) const {
	const StreamParameterEntry *entry = parameter_map.getptr(p_name);
	if (!entry) {
		return false;
	}
	r_ret = entry->value;
	return true;
}

void AudioStreamPlayerInternal::get_property_list(List<PropertyInfo> *p_list) const {
	if (stream.is_null()) {
		return;
	}
	List<AudioStream::Parameter> parameters;
	stream->get_parameter_list(&parameters);
	for (const AudioStream::Parameter &parameter : parameters) {
		PropertyInfo info = parameter.property;
		info.name = String(PARAMETER_PREFIX) + info.name;
		const StreamParameterEntry *entry = parameter_map.getptr(info.name);
		if (entry && entry->value.hash_compare(parameter.default_value, 0, true)) {
			info.usage &= ~PROPERTY_USAGE_STORAGE;
		}
		p_list->push_back(info);
	}
}
