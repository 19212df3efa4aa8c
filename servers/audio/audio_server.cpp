#include "servers/audio/audio_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "core/templates/singleton_slot.h"
#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_driver_dummy.h"

#include <cmath>

AudioServer *AudioServer::singleton = nullptr;

static constexpr float END_FADE_BASE = 0.94f;
static constexpr float PEAK_OFFSET = 1e-10f;
static constexpr float MIN_PEAK_DB = -200.0f;

AudioServer::AudioServer() {
	singleton_set(singleton, this);
}

AudioServer::~AudioServer() {
	_cleanup_lists();
	// Records still waiting belong to no mix any more: the server is going.
	for (SafeList<AudioStreamPlaybackBusDetails *> *list : {&retired_bus_details, &expiring_bus_details}) {
		for (SafeList<AudioStreamPlaybackBusDetails *>::Iterator it = list->begin(); it.is_valid(); ++it) {
			list->erase(it.node(), &AudioServer::_delete_bus_details);
		}
		list->maybe_cleanup();
	}
	for (SafeList<AudioStreamPlaybackListNode *>::Iterator it = playback_list.begin(); it.is_valid(); ++it) {
		playback_list.erase(it.node(), &AudioServer::_delete_playback_node);
	}
	playback_list.maybe_cleanup();
	for (SafeList<CallbackItem *> *list : {&update_callback_list, &mix_callback_list, &listener_changed_callback_list}) {
		for (SafeList<CallbackItem *>::Iterator it = list->begin(); it.is_valid(); ++it) {
			list->erase(it.node(), &AudioServer::_delete_callback_item);
		}
		list->maybe_cleanup();
	}
	for (Bus *bus : buses) {
		memdelete(bus);
	}
	buses.clear();
	singleton_clear(singleton, this);
	sample_playbacks.clear();
}

// Speaker layout.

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

// Mixing.

namespace {
// Counts the driver call as completed however it leaves.
struct MixCallScope {
	std::atomic<uint64_t> &completed;
	~MixCallScope() { completed.fetch_add(1); }
};
} // namespace

static _FORCE_INLINE_ int32_t _to_driver_sample(float p_value) {
	// 20 significant bits at the top of the word, sign kept.
	const float clamped = p_value > 1.0f ? 1.0f : (p_value < -1.0f ? -1.0f : p_value);
	return int32_t(clamped * 1048575.0f) * 2048;
}

void AudioServer::_driver_process(int p_frames, int32_t *p_buffer) {
	mix_calls_started.fetch_add(1);
	MixCallScope scope{mix_calls_completed};
	mix_count++;
	if (channel_count != get_channel_count()) {
		rebuild_channel_buffers();
	}
	const int todo = p_frames;
	ERR_FAIL_COND_MSG(buses.is_empty() && todo, "AudioServer bus count is less than 1.");
	// Buses made before init have no step length: nothing could be mixed.
	ERR_FAIL_COND_MSG(buffer_size == 0 && todo, "The audio server mixes only after init.");

	int remaining = p_frames;
	while (remaining > 0) {
		if (to_mix == 0) {
			_mix_step();
		}
		const int n = MIN(to_mix, remaining);
		const int from = int(buffer_size) - to_mix;
		const int out_frame = p_frames - remaining;
		Bus *master = buses[0];
		const int cs = master->channels.size();
		for (int k = 0; k < cs; k++) {
			const Bus::Channel &channel = master->channels[k];
			int32_t *dest = p_buffer + (size_t(out_frame) * cs + k) * 2;
			if (channel.active) {
				const AudioFrame *src = channel.buffer.ptr() + from;
				for (int j = 0; j < n; j++) {
					dest[size_t(j) * cs * 2] = _to_driver_sample(src[j].left);
					dest[size_t(j) * cs * 2 + 1] = _to_driver_sample(src[j].right);
				}
			} else {
				for (int j = 0; j < n; j++) {
					dest[size_t(j) * cs * 2] = 0;
					dest[size_t(j) * cs * 2 + 1] = 0;
				}
			}
		}
		remaining -= n;
		to_mix -= n;
	}
}

int AudioServer::_routing_target(const Bus *p_bus) const {
	Bus *const *target = bus_by_name.getptr(p_bus->send);
	if (target && (*target)->cached_index < p_bus->cached_index) {
		return (*target)->cached_index;
	}
	return 0;
}

void AudioServer::_mix_step() {
	bool solo_mode = false;
	for (int i = 0; i < buses.size(); i++) {
		Bus *bus = buses[i];
		bus->cached_index = i;
		for (int k = 0; k < bus->channels.size(); k++) {
			bus->channels.write[k].used = false;
		}
		if (!bus->solo) {
			bus->in_solo_path = false;
		} else {
			solo_mode = true;
			bus->in_solo_path = true;
			const Bus *walk = bus;
			while (walk != buses[0]) {
				walk = buses[_routing_target(walk)];
				const_cast<Bus *>(walk)->in_solo_path = true;
			}
		}
	}

	_run_callbacks(mix_callback_list);

	AudioFrame *mix_buffer = playback_mix_buffer.ptrw();
	for (SafeList<AudioStreamPlaybackListNode *>::Iterator it = playback_list.begin(); it.is_valid(); ++it) {
		AudioStreamPlaybackListNode *node = *it;
		const int32_t state = node->state.load();
		if (state == STATE_PAUSED) {
			continue;
		}
		if (node->stream_playback->get_is_sample()) {
			continue;
		}
		const bool fading = state == STATE_FADE_TO_STOP || state == STATE_FADE_TO_PAUSE;

		memcpy(mix_buffer, node->lookahead, sizeof(AudioFrame) * LOOKAHEAD_BUFFER_SIZE);
		const int mixed = node->stream_playback->mix(mix_buffer + LOOKAHEAD_BUFFER_SIZE, node->pitch_scale.load(), int(buffer_size));
		if (tag_used_audio_streams && node->stream_playback->is_playing()) {
			node->stream_playback->tag_used_streams();
		}
		if (mixed == int(buffer_size)) {
			memcpy(node->lookahead, mix_buffer + buffer_size, sizeof(AudioFrame) * LOOKAHEAD_BUFFER_SIZE);
		} else {
			if (mixed < int(buffer_size)) {
				float c = 1.0f;
				for (int f = MAX(mixed, 0); f < int(buffer_size); f++) {
					c *= END_FADE_BASE;
					mix_buffer[f] *= c;
				}
			}
			node->state.store(STATE_FINISHED);
		}

		AudioStreamPlaybackBusDetails *bus_details_ptr = node->bus_details.load();
		if (unlikely(bus_details_ptr == nullptr)) {
			// Every writer installs a complete record; without one there is
			// nowhere to send the node, and the rest of the step goes on.
			report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"bus_details_ptr\" is null.");
			continue;
		}
		AudioStreamPlaybackBusDetails details = *bus_details_ptr;
		AudioStreamPlaybackBusDetails *prev = node->mixed_bus_details;

		for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
			if (!details.bus_active[i]) {
				continue;
			}
			const int b = thread_find_bus_index(details.bus_name[i]);
			int p = -1;
			for (int j = 0; j < MAX_BUSES_PER_PLAYBACK; j++) {
				if (prev->bus_active[j] && prev->bus_name[j].hash() == details.bus_name[i].hash()) {
					p = j;
					break;
				}
			}
			for (int k = 0; k < channel_count; k++) {
				AudioFrame *out = thread_get_channel_mix_buffer(b, k);
				if (fading) {
					details.volume[i][k] = AudioFrame(0, 0);
				}
				const AudioFrame final_gain = details.volume[i][k];
				const AudioFrame start_gain = p >= 0 ? prev->volume[p][k] : final_gain;
				_mix_step_for_channel(out, mix_buffer, start_gain, final_gain, node->attenuation_filter_cutoff_hz.load(), node->highshelf_gain.load(), &node->shelf_filters[k * 2], &node->shelf_filters[k * 2 + 1]);
			}
		}

		for (int j = 0; j < MAX_BUSES_PER_PLAYBACK; j++) {
			if (!prev->bus_active[j]) {
				continue;
			}
			bool still_named = false;
			for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
				if (details.bus_name[i] == prev->bus_name[j]) {
					still_named = true;
					break;
				}
			}
			if (still_named) {
				continue;
			}
			const int b = thread_find_bus_index(prev->bus_name[j]);
			for (int k = 0; k < channel_count; k++) {
				AudioFrame *out = thread_get_channel_mix_buffer(b, k);
				_mix_step_for_channel(out, mix_buffer, prev->volume[j][k], AudioFrame(0, 0), node->attenuation_filter_cutoff_hz.load(), node->highshelf_gain.load(), &node->shelf_filters[k * 2], &node->shelf_filters[k * 2 + 1]);
			}
		}

		for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
			prev->bus_active[i] = details.bus_active[i];
			prev->bus_name[i] = details.bus_name[i];
			for (int k = 0; k < MAX_CHANNELS_PER_BUS; k++) {
				prev->volume[i][k] = details.volume[i][k];
			}
		}

		const int32_t after = node->state.load();
		if (after == STATE_FADE_TO_STOP || after == STATE_FINISHED) {
			playback_list.erase(it.node(), &AudioServer::_delete_playback_node);
		} else if (after == STATE_FADE_TO_PAUSE) {
			int32_t expected = STATE_FADE_TO_PAUSE;
			// A resume that came in meanwhile wins.
			node->state.compare_exchange_strong(expected, STATE_PAUSED);
		}
	}

	const float disable_threshold = audio_db_to_linear(channel_disable_threshold_db);
	for (int i = buses.size() - 1; i >= 0; i--) {
		Bus *bus = buses[i];
		for (int k = 0; k < bus->channels.size(); k++) {
			Bus::Channel &channel = bus->channels.write[k];
			if (channel.active && !channel.used) {
				AudioFrame *buf = channel.buffer.ptrw();
				for (uint32_t f = 0; f < buffer_size; f++) {
					buf[f] = AudioFrame(0, 0);
				}
			}
		}

		if (!bus->bypass) {
			for (int j = 0; j < bus->effects.size(); j++) {
				if (!bus->effects[j].enabled) {
					continue;
				}
				for (int k = 0; k < bus->channels.size(); k++) {
					Bus::Channel &channel = bus->channels.write[k];
					const Ref<AudioEffectInstance> &instance = channel.effect_instances[j];
					if (instance.is_null() || !(channel.active || instance->process_silence())) {
						continue;
					}
					instance->process(channel.buffer.ptr(), effect_scratch.write[k].ptrw(), int(buffer_size));
				}
				for (int k = 0; k < bus->channels.size(); k++) {
					Bus::Channel &channel = bus->channels.write[k];
					const Ref<AudioEffectInstance> &instance = channel.effect_instances[j];
					if (instance.is_null() || !(channel.active || instance->process_silence())) {
						continue;
					}
					SWAP(channel.buffer, effect_scratch.write[k]);
				}
			}
		}

		const int target = i > 0 ? _routing_target(bus) : -1;
		for (int k = 0; k < bus->channels.size(); k++) {
			Bus::Channel &channel = bus->channels.write[k];
			if (!channel.active) {
				channel.peak_volume = AudioFrame(MIN_PEAK_DB, MIN_PEAK_DB);
				continue;
			}
			float gain = audio_db_to_linear(bus->volume_db);
			if (solo_mode) {
				if (!bus->in_solo_path) {
					gain = 0.0f;
				}
			} else if (bus->mute) {
				gain = 0.0f;
			}
			AudioFrame *buf = channel.buffer.ptrw();
			AudioFrame peak(0, 0);
			for (uint32_t f = 0; f < buffer_size; f++) {
				buf[f] *= gain;
				peak.left = MAX(peak.left, std::fabs(buf[f].left));
				peak.right = MAX(peak.right, std::fabs(buf[f].right));
			}
			channel.peak_volume = AudioFrame(audio_linear_to_db(peak.left + PEAK_OFFSET), audio_linear_to_db(peak.right + PEAK_OFFSET));
			if (!channel.used) {
				if (MAX(peak.left, peak.right) > disable_threshold) {
					channel.last_audible_frame = mix_frames;
				} else if (mix_frames - channel.last_audible_frame > channel_disable_frames) {
					channel.active = false;
					continue;
				}
			}
			if (target >= 0) {
				AudioFrame *dst = thread_get_channel_mix_buffer(target, k);
				const AudioFrame *src = channel.buffer.ptr();
				for (uint32_t f = 0; f < buffer_size; f++) {
					dst[f] += src[f];
				}
			}
		}
	}

	to_mix = int32_t(buffer_size);
	mix_frames += buffer_size;
}

void AudioServer::_mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Stage *p_processor_l, AudioBiquadFilter::Stage *p_processor_r) {
	if (p_out_buf == nullptr) {
		return;
	}
	if (p_highshelf_gain == 0.0f) {
		for (uint32_t f = 0; f < buffer_size; f++) {
			const float t = float(f) / float(buffer_size);
			const AudioFrame g = p_vol_final * t + p_vol_start * (1.0f - t);
			p_out_buf[f] += p_source_buf[f] * g;
		}
		return;
	}

	ERR_FAIL_NULL(p_processor_l);
	ERR_FAIL_NULL(p_processor_r);
	AudioBiquadFilter filter;
	filter.set_mode(AudioBiquadFilter::MODE_HIGH_SHELF);
	filter.set_sampling_rate(get_mix_rate());
	filter.set_cutoff(p_attenuation_filter_cutoff_hz);
	filter.set_resonance(1.0f);
	filter.set_stages(1);
	filter.set_gain(p_highshelf_gain);

	const bool starting = p_vol_start.left == 0.0f && p_vol_start.right == 0.0f;
	for (AudioBiquadFilter::Stage *stage : {p_processor_l, p_processor_r}) {
		if (starting) {
			stage->y1 = stage->y2 = stage->x1 = stage->x2 = 0.0f;
		}
		stage->set_filter(&filter);
		AudioBiquadFilter::Coeffs target;
		filter.compute_coefficients(&target);
		if (buffer_size != 0) {
			const double n = double(buffer_size);
			stage->incr.a1 = (target.a1 - stage->coeffs.a1) / n;
			stage->incr.a2 = (target.a2 - stage->coeffs.a2) / n;
			stage->incr.b0 = (target.b0 - stage->coeffs.b0) / n;
			stage->incr.b1 = (target.b1 - stage->coeffs.b1) / n;
			stage->incr.b2 = (target.b2 - stage->coeffs.b2) / n;
		} else {
			stage->coeffs = target;
		}
	}

	for (uint32_t f = 0; f < buffer_size; f++) {
		const float t = float(f) / float(buffer_size);
		const AudioFrame g = p_vol_final * t + p_vol_start * (1.0f - t);
		AudioFrame y;
		for (int side = 0; side < 2; side++) {
			AudioBiquadFilter::Stage *s = side == 0 ? p_processor_l : p_processor_r;
			const float x = side == 0 ? p_source_buf[f].left * g.left : p_source_buf[f].right * g.right;
			const float out = s->process_sample(x);
			s->coeffs.a1 += s->incr.a1;
			s->coeffs.a2 += s->incr.a2;
			s->coeffs.b0 += s->incr.b0;
			s->coeffs.b1 += s->incr.b1;
			s->coeffs.b2 += s->incr.b2;
			(side == 0 ? y.left : y.right) = out;
		}
		p_out_buf[f] += y;
	}
	// The stages outlive this step's filter settings.
	p_processor_l->set_filter(nullptr);
	p_processor_r->set_filter(nullptr);
}

AudioFrame *AudioServer::thread_get_channel_mix_buffer(int p_bus, int p_buffer) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), nullptr);
	ERR_FAIL_INDEX_V(p_buffer, buses[p_bus]->channels.size(), nullptr);
	Bus::Channel &channel = buses.write[p_bus]->channels.write[p_buffer];
	AudioFrame *data = channel.buffer.ptrw();
	if (!channel.used) {
		channel.used = true;
		channel.active = true;
		channel.last_audible_frame = mix_frames;
		for (uint32_t f = 0; f < buffer_size; f++) {
			data[f] = AudioFrame(0, 0);
		}
	}
	return data;
}

int AudioServer::thread_find_bus_index(const StringName &p_name) {
	Bus *const *bus = bus_by_name.getptr(p_name);
	return bus ? (*bus)->cached_index : 0;
}

int AudioServer::thread_find_bus_index_or_none(const StringName &p_name) {
	Bus *const *bus = bus_by_name.getptr(p_name);
	return bus ? (*bus)->cached_index : -1;
}

void AudioServer::rebuild_channel_buffers() {
	channel_count = get_channel_count();
	effect_scratch.resize(channel_count);
	for (int k = 0; k < channel_count; k++) {
		effect_scratch.write[k].resize(buffer_size);
	}
	playback_mix_buffer.resize(buffer_size + LOOKAHEAD_BUFFER_SIZE);
	for (int i = 0; i < buses.size(); i++) {
		Bus *bus = buses[i];
		const int old = bus->channels.size();
		bus->channels.resize(channel_count);
		for (int k = old; k < channel_count; k++) {
			bus->channels.write[k] = Bus::Channel();
		}
		for (int k = 0; k < channel_count; k++) {
			bus->channels.write[k].buffer.resize(buffer_size);
		}
		rebuild_bus_effects(i);
	}
}

// Lifecycle.

// Tools and tests may run the server without project settings: the
// defaults then serve.
static Variant _define_audio_setting(const PropertyInfo &p_info, const Variant &p_default) {
	return ProjectSettings::get_singleton() ? define_setting(p_info, p_default, true) : p_default;
}

void AudioServer::init() {
	channel_disable_threshold_db = float(_define_audio_setting(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_threshold_db", PROPERTY_HINT_RANGE, "-80,0,0.1,suffix:dB"), -60.0));
	const float disable_time = float(_define_audio_setting(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_time", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"), 2.0));
	channel_disable_frames = uint32_t(disable_time * get_mix_rate());
	buffer_size = 512;
	rebuild_channel_buffers();
	mix_count = 0;
	set_bus_count(1);
	set_bus_name(0, "Master");
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->start();
		driver->set_sample_bus_count(1);
	}
	_define_audio_setting(PropertyInfo(Variant::INT, "audio/video/video_delay_compensation_ms", PROPERTY_HINT_RANGE, "-1000,1000,1,suffix:ms"), 0);
}

void AudioServer::load_default_bus_layout() {
	if (!ProjectSettings::get_singleton()) {
		return;
	}
	const String path = GLOBAL_GET("audio/buses/default_bus_layout");
	if (!ResourceLoader::exists(path)) {
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	Ref<AudioBusLayout> layout(Object::cast_to<AudioBusLayout>(loaded.ptr()));
	if (layout.is_valid()) {
		set_bus_layout(layout);
	}
}

void AudioServer::finish() {
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		AudioDriverManager::get_driver(i)->finish();
	}
	for (Bus *bus : buses) {
		memdelete(bus);
	}
	buses.clear();
	bus_by_name.clear();
}

void AudioServer::update() {
	_run_callbacks(update_callback_list);
	_cleanup_lists();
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

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_speaker_mode() : SPEAKER_MODE_STEREO;
}

float AudioServer::get_mix_rate() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? float(driver->get_mix_rate()) : 44100.0f;
}

float AudioServer::get_input_mix_rate() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? float(driver->get_input_mix_rate()) : 44100.0f;
}

double AudioServer::get_output_latency() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? double(driver->get_latency()) : 0.0;
}

static uint64_t _now_usec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

double AudioServer::get_time_to_next_mix() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0.0);
	driver->lock();
	const uint64_t t = driver->get_last_mix_time_usec();
	const uint64_t n = driver->get_last_mix_frames();
	driver->unlock();
	const uint64_t now = _now_usec();
	return double(n) / double(driver->get_mix_rate()) + double(now - t) / -1000000.0;
}

double AudioServer::get_time_since_last_mix() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0.0);
	driver->lock();
	const uint64_t t = driver->get_last_mix_time_usec();
	driver->unlock();
	return double(_now_usec() - t) / 1000000.0;
}

String AudioServer::get_driver_name() const {
	AudioDriver *driver = AudioDriver::get_singleton();
	const char *name = driver ? driver->get_name() : nullptr;
	return name ? String(name) : String();
}

PackedStringArray AudioServer::get_output_device_list() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_output_device_list() : PackedStringArray();
}

String AudioServer::get_output_device() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_output_device() : String();
}

void AudioServer::set_output_device(const String &p_name) {
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_output_device(p_name);
	}
}

PackedStringArray AudioServer::get_input_device_list() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_input_device_list() : PackedStringArray();
}

String AudioServer::get_input_device() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? driver->get_input_device() : String();
}

void AudioServer::set_input_device(const String &p_name) {
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_input_device(p_name);
	}
}

Error AudioServer::set_input_device_active(bool p_is_active) {
	if (input_device_active == p_is_active) {
		return OK;
	}
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, FAILED);
	if (!p_is_active) {
		input_device_active = false;
		return driver->input_stop();
	}
	const bool enabled = ProjectSettings::get_singleton() && !GLOBAL_GET("audio/driver/enable_input").is_zero();
	if (!enabled) {
		WARN_PRINT("You must enable the project setting \"audio/driver/enable_input\" to use audio capture.");
		return FAILED;
	}
	input_read_position = 0;
	input_device_active = true;
	return driver->input_start();
}

int AudioServer::get_input_frames_available() {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0);
	lock();
	uint32_t w = driver->get_input_position();
	const uint32_t r = uint32_t(input_read_position);
	if (w < r) {
		w += uint32_t(driver->get_input_buffer().size());
	}
	unlock();
	return int((w - r) / 2);
}

int AudioServer::get_input_buffer_length_frames() {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0);
	lock();
	const int frames = driver->get_input_buffer().size() / 2;
	unlock();
	return frames;
}

PackedVector2Array AudioServer::get_input_frames(int p_frames) {
	PackedVector2Array result;
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, result);
	lock();
	const Vector<int32_t> &ring = driver->get_input_buffer();
	const int size = ring.size();
	int64_t w = driver->get_input_position();
	int r = input_read_position;
	if (w < r) {
		w += size;
	}
	if (p_frames >= 0 && int64_t(r) + 2 * int64_t(p_frames) <= w && size > 0) {
		result.resize(p_frames);
		for (int i = 0; i < p_frames; i++) {
			const int32_t left = ring[r];
			r = r + 1 == size ? 0 : r + 1;
			const int32_t right = ring[r];
			r = r + 1 == size ? 0 : r + 1;
			input_read_position = r;
			result.set(i, Vector2(float(int16_t(uint32_t(left) >> 16)) / 32768.0f, float(int16_t(uint32_t(right) >> 16)) / 32768.0f));
		}
	}
	unlock();
	return result;
}

// Callbacks and deferred release.

void AudioServer::_delete_callback_item(CallbackItem *p_item) {
	memdelete(p_item);
}

void AudioServer::_delete_bus_details(AudioStreamPlaybackBusDetails *p_details) {
	memdelete(p_details);
}

void AudioServer::_delete_playback_node(AudioStreamPlaybackListNode *p_node) {
	if (p_node->mixed_bus_details) {
		memdelete(p_node->mixed_bus_details);
	}
	if (AudioStreamPlaybackBusDetails *details = p_node->bus_details.load()) {
		memdelete(details);
	}
	memdelete(p_node);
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

void AudioServer::_cleanup_lists() {
	mix_callback_list.maybe_cleanup();
	update_callback_list.maybe_cleanup();
	listener_changed_callback_list.maybe_cleanup();
	playback_list.maybe_cleanup();

	// A record goes only once every driver call that began before it was
	// replaced has completed: counting main-thread updates alone is not
	// enough, since a loop without frame pacing runs many updates during one
	// preempted mix.
	const uint64_t completed = mix_calls_completed.load();
	for (SafeList<AudioStreamPlaybackBusDetails *>::Iterator it = expiring_bus_details.begin(); it.is_valid(); ++it) {
		if ((*it)->retired_at <= completed) {
			expiring_bus_details.erase(it.node(), &AudioServer::_delete_bus_details);
		}
	}
	for (SafeList<AudioStreamPlaybackBusDetails *>::Iterator it = retired_bus_details.begin(); it.is_valid(); ++it) {
		expiring_bus_details.insert(*it);
		retired_bus_details.erase(it.node());
	}
	retired_bus_details.maybe_cleanup();
	expiring_bus_details.maybe_cleanup();
}

int AudioServer::get_pending_bus_details_count() const {
	int count = 0;
	for (const SafeList<AudioStreamPlaybackBusDetails *> *list : {&retired_bus_details, &expiring_bus_details}) {
		for (SafeList<AudioStreamPlaybackBusDetails *>::Iterator it = list->begin(); it.is_valid(); ++it) {
			count++;
		}
	}
	return count;
}

int AudioServer::_debug_playback_count() const {
	int count = 0;
	for (SafeList<AudioStreamPlaybackListNode *>::Iterator it = playback_list.begin(); it.is_valid(); ++it) {
		count++;
	}
	return count;
}
