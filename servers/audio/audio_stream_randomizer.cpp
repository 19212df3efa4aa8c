#include "servers/audio/audio_stream_randomizer.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"

#include <bit>
#include <cmath>

namespace {

// One output of the global generator scaled into [0, 1] with one rounding.
float draw_unit_float() {
	return float(double(Math::rand()) * 0x1p-32);
}

// A double in [0, 1]: the leading zeros of one output pick the exponent,
// two more outputs the mantissa.
double draw_unit_double() {
	const uint32_t first = Math::rand();
	if (first == 0) {
		return 0.0;
	}
	const uint64_t high = Math::rand();
	const uint64_t low = Math::rand();
	const uint64_t mantissa = (high << 32) | low | 0x8000000000000001ULL;
	return std::ldexp(double(mantissa), -64 - std::countl_zero(first));
}

} // namespace

IndexedPropertyHelper AudioStreamRandomizer::base_property_helper;

void AudioStreamRandomizer::add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight) {
	if (p_index < 0) {
		p_index = audio_stream_pool.size();
	}
	ERR_FAIL_COND(p_index > audio_stream_pool.size());
	StreamPoolEntry entry;
	entry.stream = p_stream;
	entry.weight = p_weight;
	audio_stream_pool.insert(p_index, entry);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::move_stream(int p_index_from, int p_index_to) {
	ERR_FAIL_INDEX(p_index_from, audio_stream_pool.size());
	ERR_FAIL_COND(p_index_to < 0);
	ERR_FAIL_COND(p_index_to > audio_stream_pool.size());
	const StreamPoolEntry entry = audio_stream_pool[p_index_from];
	audio_stream_pool.insert(p_index_to, entry);
	audio_stream_pool.remove_at(p_index_from > p_index_to ? p_index_from + 1 : p_index_from);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::remove_stream(int p_index) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.remove_at(p_index);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::set_stream(int p_index, const Ref<AudioStream> &p_stream) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].stream = p_stream;
	emit_changed();
}

Ref<AudioStream> AudioStreamRandomizer::get_stream(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), Ref<AudioStream>());
	return audio_stream_pool[p_index].stream;
}

void AudioStreamRandomizer::set_stream_probability_weight(int p_index, float p_weight) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].weight = p_weight;
	emit_changed();
}

float AudioStreamRandomizer::get_stream_probability_weight(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), 0.0f);
	return audio_stream_pool[p_index].weight;
}

void AudioStreamRandomizer::set_streams_count(int p_count) {
	audio_stream_pool.resize(p_count);
}

int AudioStreamRandomizer::get_streams_count() const {
	return audio_stream_pool.size();
}

void AudioStreamRandomizer::set_random_pitch(float p_pitch) {
	random_pitch = p_pitch < 1.0f ? 1.0f : p_pitch;
}

void AudioStreamRandomizer::set_random_pitch_semitones(float p_semitones) {
	random_pitch = exp2f(p_semitones * 0.083333328f);
}

float AudioStreamRandomizer::get_random_pitch_semitones() const {
	return 12.0f * log2f(MAX(random_pitch, 1.0f));
}

void AudioStreamRandomizer::set_random_volume_offset_db(float p_volume_offset_db) {
	random_volume_offset_db = p_volume_offset_db < 0.0f ? 0.0f : p_volume_offset_db;
}

void AudioStreamRandomizer::_choose(const Ref<AudioStream> &p_stream, AudioStreamPlaybackRandomizer *p_playback) {
	last_chosen_stream = p_stream;
	p_playback->chosen_playback = p_stream->instantiate_playback();
}

void AudioStreamRandomizer::_pick_weighted(const Vector<StreamPoolEntry> &p_candidates, AudioStreamPlaybackRandomizer *p_playback) {
	double total = 0.0;
	for (const StreamPoolEntry &entry : p_candidates) {
		total += double(entry.weight);
	}
	const double target = total * draw_unit_double();
	double running = 0.0;
	for (const StreamPoolEntry &entry : p_candidates) {
		running += double(entry.weight);
		if (running > target) {
			_choose(entry.stream, p_playback);
			break;
		}
	}
	// Rounding (or a draw of exactly 1) can leave the target at the total.
	if (p_playback->chosen_playback.is_null()) {
		_choose(p_candidates[p_candidates.size() - 1].stream, p_playback);
	}
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_random() {
	Ref<AudioStreamPlaybackRandomizer> playback;
	playback = Ref<AudioStreamPlaybackRandomizer>::instantiate();
	playback->stream = Ref<AudioStreamRandomizer>(this);
	Vector<StreamPoolEntry> candidates;
	for (const StreamPoolEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.weight > 0.0f) {
			candidates.push_back(entry);
		}
	}
	if (!candidates.is_empty()) {
		_pick_weighted(candidates, playback.ptr());
	}
	return Ref<AudioStreamPlayback>(playback.ptr());
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_no_repeats() {
	Vector<StreamPoolEntry> candidates;
	for (const StreamPoolEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.stream != last_chosen_stream && entry.weight > 0.0f) {
			candidates.push_back(entry);
		}
	}
	if (candidates.is_empty()) {
		return instance_playback_random();
	}
	Ref<AudioStreamPlaybackRandomizer> playback;
	playback = Ref<AudioStreamPlaybackRandomizer>::instantiate();
	playback->stream = Ref<AudioStreamRandomizer>(this);
	_pick_weighted(candidates, playback.ptr());
	return Ref<AudioStreamPlayback>(playback.ptr());
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_sequential() {
	Ref<AudioStreamPlaybackRandomizer> playback;
	playback = Ref<AudioStreamPlaybackRandomizer>::instantiate();
	playback->stream = Ref<AudioStreamRandomizer>(this);
	Vector<Ref<AudioStream>> distinct;
	for (const StreamPoolEntry &entry : audio_stream_pool) {
		if (entry.stream.is_null()) {
			continue;
		}
		if (distinct.has(entry.stream)) {
			WARN_PRINT("Duplicate stream in sequential playback pool");
			continue;
		}
		distinct.push_back(entry.stream);
	}
	if (distinct.is_empty()) {
		return Ref<AudioStreamPlayback>(playback.ptr());
	}
	bool found_last = false;
	for (const Ref<AudioStream> &candidate : distinct) {
		if (found_last) {
			_choose(candidate, playback.ptr());
			break;
		}
		found_last = candidate == last_chosen_stream;
	}
	if (playback->chosen_playback.is_null()) {
		_choose(distinct[0], playback.ptr());
	}
	return Ref<AudioStreamPlayback>(playback.ptr());
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instantiate_playback() {
	switch (playback_mode) {
	case PLAYBACK_RANDOM_NO_REPEATS:
		return instance_playback_no_repeats();
	case PLAYBACK_RANDOM:
		return instance_playback_random();
	case PLAYBACK_SEQUENTIAL:
		return instance_playback_sequential();
	}
	ERR_FAIL_V_MSG(nullptr, "Unhandled playback mode.");
}

double AudioStreamRandomizer::get_length() const {
	if (last_chosen_stream.is_null()) {
		return 0.0;
	}
	return last_chosen_stream->get_length();
}

bool AudioStreamRandomizer::is_monophonic() const {
	for (const StreamPoolEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.stream->is_monophonic()) {
			return true;
		}
	}
	return false;
}

bool AudioStreamRandomizer::_set(const StringName &p_name, const Variant &p_value) {
	return property_helper.property_set_value(p_name, p_value);
}

bool AudioStreamRandomizer::_get(const StringName &p_name, Variant &r_ret) const {
	return property_helper.property_get_value(p_name, r_ret);
}

void AudioStreamRandomizer::_get_property_list(List<PropertyInfo> *p_list) const {
	property_helper.get_property_list(p_list);
}

bool AudioStreamRandomizer::_property_can_revert(const StringName &p_name) const {
	return property_helper.is_property_valid(p_name);
}

bool AudioStreamRandomizer::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	return property_helper.property_get_revert(p_name, r_property);
}

void AudioStreamRandomizer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_stream"), &AudioStreamRandomizer::add_stream, 1.0f);
	ClassDB::bind_method(D_METHOD("move_stream"), &AudioStreamRandomizer::move_stream);
	ClassDB::bind_method(D_METHOD("remove_stream"), &AudioStreamRandomizer::remove_stream);
	ClassDB::bind_method(D_METHOD("set_stream"), &AudioStreamRandomizer::set_stream);
	ClassDB::bind_method(D_METHOD("get_stream"), &AudioStreamRandomizer::get_stream);
	ClassDB::bind_method(D_METHOD("set_stream_probability_weight"), &AudioStreamRandomizer::set_stream_probability_weight);
	ClassDB::bind_method(D_METHOD("get_stream_probability_weight"), &AudioStreamRandomizer::get_stream_probability_weight);
	ClassDB::bind_method(D_METHOD("set_streams_count"), &AudioStreamRandomizer::set_streams_count);
	ClassDB::bind_method(D_METHOD("get_streams_count"), &AudioStreamRandomizer::get_streams_count);
	ClassDB::bind_method(D_METHOD("set_random_pitch"), &AudioStreamRandomizer::set_random_pitch);
	ClassDB::bind_method(D_METHOD("get_random_pitch"), &AudioStreamRandomizer::get_random_pitch);
	ClassDB::bind_method(D_METHOD("set_random_pitch_semitones"), &AudioStreamRandomizer::set_random_pitch_semitones);
	ClassDB::bind_method(D_METHOD("get_random_pitch_semitones"), &AudioStreamRandomizer::get_random_pitch_semitones);
	ClassDB::bind_method(D_METHOD("set_random_volume_offset_db"), &AudioStreamRandomizer::set_random_volume_offset_db);
	ClassDB::bind_method(D_METHOD("get_random_volume_offset_db"), &AudioStreamRandomizer::get_random_volume_offset_db);
	ClassDB::bind_method(D_METHOD("set_playback_mode"), &AudioStreamRandomizer::set_playback_mode);
	ClassDB::bind_method(D_METHOD("get_playback_mode"), &AudioStreamRandomizer::get_playback_mode);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "playback_mode", PROPERTY_HINT_ENUM, "Random (Avoid Repeats),Random,Sequential"), "set_playback_mode", "get_playback_mode");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "random_pitch", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_random_pitch", "get_random_pitch");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "random_pitch_semitones", PROPERTY_HINT_RANGE, "0,24,0.001,or_greater,suffix:Semitones", PROPERTY_USAGE_EDITOR), "set_random_pitch_semitones", "get_random_pitch_semitones");
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "random_volume_offset_db", PROPERTY_HINT_RANGE, "0,40,0.01,suffix:dB"), "set_random_volume_offset_db", "get_random_volume_offset_db");
	ClassDB::add_property_array(self, "streams", "stream_");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "streams_count", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_streams_count", "get_streams_count");

	const StringName mode = type_property_info<PlaybackMode>().class_name;
	ClassDB::bind_integer_constant(self, mode, "PLAYBACK_RANDOM_NO_REPEATS", PLAYBACK_RANDOM_NO_REPEATS);
	ClassDB::bind_integer_constant(self, mode, "PLAYBACK_RANDOM", PLAYBACK_RANDOM);
	ClassDB::bind_integer_constant(self, mode, "PLAYBACK_SEQUENTIAL", PLAYBACK_SEQUENTIAL);

	base_property_helper.set_prefix("stream_");
	base_property_helper.set_array_length_getter(&AudioStreamRandomizer::get_streams_count);
	base_property_helper.register_property(PropertyInfo(Variant::OBJECT, "stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream"), Variant(), &AudioStreamRandomizer::set_stream, &AudioStreamRandomizer::get_stream);
	base_property_helper.register_property(PropertyInfo(Variant::FLOAT, "weight", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 1.0, &AudioStreamRandomizer::set_stream_probability_weight, &AudioStreamRandomizer::get_stream_probability_weight);
	IndexedPropertyHelper::register_base_helper(&base_property_helper);
}

AudioStreamRandomizer::AudioStreamRandomizer() {
	property_helper.setup_for_instance(base_property_helper, this);
}

void AudioStreamPlaybackRandomizer::start(double p_from_pos) {
	active_playback = chosen_playback;

	const float pitch = stream->get_random_pitch();
	const float lo = logf(1.0f / pitch);
	const float hi = logf(pitch);
	pitch_scale = expf(lo + (hi - lo) * draw_unit_float());

	const float offset = stream->get_random_volume_offset_db();
	volume_scale = expf(((offset + offset) * draw_unit_float() - offset) * 0.115129255f);

	if (active_playback.is_valid()) {
		active_playback->start(p_from_pos);
	}
}

void AudioStreamPlaybackRandomizer::stop() {
	if (active_playback.is_valid()) {
		active_playback->stop();
	}
}

bool AudioStreamPlaybackRandomizer::is_playing() const {
	return active_playback.is_valid() && active_playback->is_playing();
}

int AudioStreamPlaybackRandomizer::get_loop_count() const {
	return active_playback.is_valid() ? active_playback->get_loop_count() : 0;
}

double AudioStreamPlaybackRandomizer::get_playback_position() const {
	return active_playback.is_valid() ? active_playback->get_playback_position() : 0.0;
}

void AudioStreamPlaybackRandomizer::seek(double p_time) {
	if (active_playback.is_valid()) {
		active_playback->seek(p_time);
	}
}

void AudioStreamPlaybackRandomizer::tag_used_streams() {
	if (active_playback.is_valid()) {
		active_playback->tag_used_streams();
	}
	stream->tag_use(0.0f);
}

int AudioStreamPlaybackRandomizer::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	if (active_playback.is_null()) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0.0f, 0.0f);
		}
		return p_frames;
	}
	const int mixed = active_playback->mix(p_buffer, p_rate_scale * pitch_scale, p_frames);
	for (int i = 0; i < mixed; i++) {
		p_buffer[i] = p_buffer[i] * volume_scale;
	}
	return mixed;
}
