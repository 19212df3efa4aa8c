#include "servers/audio/audio_stream.h"

#include "core/object/class_db.h"
#include "core/variant/typed_array.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_server.h"

#include <cmath>

// Playback.

void AudioStreamPlayback::start(double p_from_pos) {
	_vnvirtual__start_call(p_from_pos);
}

void AudioStreamPlayback::stop() {
	_vnvirtual__stop_call();
}

bool AudioStreamPlayback::is_playing() const {
	bool playing = false;
	_vnvirtual__is_playing_call(playing);
	return playing;
}

int AudioStreamPlayback::get_loop_count() const {
	int count = 0;
	_vnvirtual__get_loop_count_call(count);
	return count;
}

double AudioStreamPlayback::get_playback_position() const {
	double position = 0.0;
	_vnvirtual__get_playback_position_call(position);
	return position;
}

void AudioStreamPlayback::seek(double p_time) {
	_vnvirtual__seek_call(p_time);
}

void AudioStreamPlayback::tag_used_streams() {
	_vnvirtual__tag_used_streams_call();
}

void AudioStreamPlayback::set_parameter(const StringName &p_name, const Variant &p_value) {
	_vnvirtual__set_parameter_call(p_name, p_value);
}

Variant AudioStreamPlayback::get_parameter(const StringName &p_name) const {
	Variant value;
	_vnvirtual__get_parameter_call(p_name, value);
	return value;
}

int AudioStreamPlayback::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	int mixed = 0;
	_vnvirtual__mix_call(p_buffer, p_rate_scale, p_frames, mixed);
	return mixed;
}

Ref<AudioSamplePlayback> AudioStreamPlayback::get_sample_playback() const {
	return Ref<AudioSamplePlayback>();
}

PackedVector2Array AudioStreamPlayback::_mix_audio_bind(float p_rate_scale, int p_frames) {
	PackedVector2Array out;
	if (p_frames <= 0) {
		return out;
	}
	Vector<AudioFrame> frames;
	frames.resize(p_frames);
	const int mixed = mix(frames.ptrw(), p_rate_scale, p_frames);
	const int kept = CLAMP(mixed, 0, p_frames);
	out.resize(kept);
	for (int i = 0; i < kept; i++) {
		out.set(i, Vector2(frames[i].left, frames[i].right));
	}
	return out;
}

void AudioStreamPlayback::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sample_playback"), &AudioStreamPlayback::set_sample_playback);
	ClassDB::bind_method(D_METHOD("get_sample_playback"), &AudioStreamPlayback::get_sample_playback);
	ClassDB::bind_method(D_METHOD("mix_audio"), &AudioStreamPlayback::_mix_audio_bind);
	ClassDB::bind_method(D_METHOD("start"), &AudioStreamPlayback::start, 0.0);
	ClassDB::bind_method(D_METHOD("seek"), &AudioStreamPlayback::seek, 0.0);
	ClassDB::bind_method(D_METHOD("stop"), &AudioStreamPlayback::stop);
	ClassDB::bind_method(D_METHOD("get_loop_count"), &AudioStreamPlayback::get_loop_count);
	ClassDB::bind_method(D_METHOD("get_playback_position"), &AudioStreamPlayback::get_playback_position);
	ClassDB::bind_method(D_METHOD("is_playing"), &AudioStreamPlayback::is_playing);
}

// Resampled playback.

int AudioStreamPlaybackResampled::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	int mixed = 0;
	_vnvirtual__mix_resampled_call(p_buffer, p_frames, mixed);
	return mixed;
}

float AudioStreamPlaybackResampled::get_stream_sampling_rate() {
	float rate = 0.0f;
	_vnvirtual__get_stream_sampling_rate_call(rate);
	return rate;
}

void AudioStreamPlaybackResampled::begin_resample() {
	for (int i = 0; i < CUBIC_INTERP_HISTORY; i++) {
		resample_buffer[i] = AudioFrame();
	}
	_mix_internal(resample_buffer + CUBIC_INTERP_HISTORY, INTERNAL_BUFFER_LEN);
	resample_position = 0;
}

void AudioStreamPlaybackResampled::_refill() {
	for (int i = 0; i < CUBIC_INTERP_HISTORY; i++) {
		resample_buffer[i] = resample_buffer[INTERNAL_BUFFER_LEN + i];
	}
	const int mixed = _mix_internal(resample_buffer + CUBIC_INTERP_HISTORY, INTERNAL_BUFFER_LEN);
	resample_end = mixed != INTERNAL_BUFFER_LEN ? uint32_t(mixed) : 0xFFFFFFFFu;
}

int AudioStreamPlaybackResampled::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	AudioServer *server = AudioServer::get_singleton();
	const float target_rate = server ? server->get_mix_rate() : 44100.0f;
	const float speed_scale = server ? server->get_playback_speed_scale() : 1.0f;
	const float source_rate = get_stream_sampling_rate();
	if (p_frames == 0) {
		return 0;
	}
	if (p_frames < 0) {
		return -1;
	}

	const float scaled = speed_scale * (p_rate_scale * source_rate);
	const double quotient = double(scaled) / double(target_rate) * double(FP_LEN);
	// A rate from a file or a script can be absurd: one output frame never
	// passes more than 64 source blocks, so the work per call stays bounded.
	const double max_increment = double(uint64_t(INTERNAL_BUFFER_LEN) << FP_BITS) * 64.0;
	uint64_t increment = 0;
	if (quotient > 0.0) {
		increment = quotient >= max_increment ? uint64_t(max_increment) : uint64_t(quotient);
	}

	int end_index = -1;
	const uint64_t block = uint64_t(INTERNAL_BUFFER_LEN) << FP_BITS;
	for (int i = 0; i < p_frames; i++) {
		const uint32_t k = uint32_t(resample_position >> FP_BITS);
		const float mu = float(resample_position & (FP_LEN - 1)) / float(FP_LEN);
		const AudioFrame &y0 = resample_buffer[k + 1];
		const AudioFrame &y1 = resample_buffer[k + 2];
		const AudioFrame &y2 = resample_buffer[k + 3];
		const AudioFrame &y3 = resample_buffer[k + 4];
		if (k + 4 >= resample_end && end_index == -1) {
			end_index = i;
		}
		const float mu2 = mu * mu;
		const float h11 = mu2 * (mu - 1.0f);
		const float z = mu2 - h11;
		const float h01 = z - h11;
		const float h10 = mu - z;
		p_buffer[i].left = (y1.left + (y2.left - y1.left) * h01) + ((y2.left - y0.left) * h10 + (y3.left - y1.left) * h11) * 0.5f;
		p_buffer[i].right = (y1.right + (y2.right - y1.right) * h01) + ((y2.right - y0.right) * h10 + (y3.right - y1.right) * h11) * 0.5f;

		resample_position += increment;
		while (resample_position >= block) {
			_refill();
			resample_position -= block;
		}
	}
	return end_index != -1 ? end_index : p_frames;
}

void AudioStreamPlaybackResampled::_bind_methods() {
	ClassDB::bind_method(D_METHOD("begin_resample"), &AudioStreamPlaybackResampled::begin_resample);
}

// Stream.

Ref<AudioStreamPlayback> AudioStream::instantiate_playback() {
	Ref<AudioStreamPlayback> playback;
	_vnvirtual__instantiate_playback_call(playback);
	return playback;
}

String AudioStream::get_stream_name() const {
	String name;
	_vnvirtual__get_stream_name_call(name);
	return name;
}

double AudioStream::get_bpm() const {
	double bpm = 0.0;
	_vnvirtual__get_bpm_call(bpm);
	return bpm;
}

bool AudioStream::has_loop() const {
	bool loops = false;
	_vnvirtual__has_loop_call(loops);
	return loops;
}

int AudioStream::get_bar_beats() const {
	int beats = 0;
	_vnvirtual__get_bar_beats_call(beats);
	return beats;
}

int AudioStream::get_beat_count() const {
	int beats = 0;
	_vnvirtual__get_beat_count_call(beats);
	return beats;
}

Dictionary AudioStream::get_tags() const {
	Dictionary tags;
	_vnvirtual__get_tags_call(tags);
	return tags;
}

double AudioStream::get_length() const {
	double length = 0.0;
	_vnvirtual__get_length_call(length);
	return length;
}

bool AudioStream::is_monophonic() const {
	bool mono = true;
	_vnvirtual__is_monophonic_call(mono);
	return mono;
}

void AudioStream::get_parameter_list(List<Parameter> *r_parameters) {
	Array list;
	_vnvirtual__get_parameter_list_call(list);
	for (int i = 0; i < list.size(); i++) {
		const Variant element = list[i];
		const Dictionary d = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
		ERR_CONTINUE(!d.has("default_value"));
		Parameter parameter;
		parameter.property = PropertyInfo::from_dict(d);
		parameter.default_value = d["default_value"];
		r_parameters->push_back(parameter);
	}
}

Ref<AudioSample> AudioStream::generate_sample() const {
	ERR_FAIL_COND_V_MSG(!can_be_sampled(), Ref<AudioSample>(), "Cannot generate a sample for a stream that cannot be sampled.");
	Ref<AudioSample> sample = Ref<AudioSample>::instantiate();
	sample->stream = Ref<AudioStream>(const_cast<AudioStream *>(this));
	return sample;
}

void AudioStream::tag_use(float p_offset) {
	AudioServer *server = AudioServer::get_singleton();
	const uint64_t frame = server ? server->get_mixed_frames() : 0;
	if (tag_mix_frame == frame && tag_count >= 8) {
		return;
	}
	if (tag_mix_frame != frame) {
		tag_mix_frame = frame;
		tag_count = 0;
	}
	tag_offsets[tag_count++] = p_offset;
}

void AudioStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_length"), &AudioStream::get_length);
	ClassDB::bind_method(D_METHOD("is_monophonic"), &AudioStream::is_monophonic);
	ClassDB::bind_method(D_METHOD("instantiate_playback"), &AudioStream::instantiate_playback);
	ClassDB::bind_method(D_METHOD("can_be_sampled"), &AudioStream::can_be_sampled);
	ClassDB::bind_method(D_METHOD("generate_sample"), &AudioStream::generate_sample);
	ClassDB::bind_method(D_METHOD("is_meta_stream"), &AudioStream::is_meta_stream);
	ClassDB::add_signal(get_class_static(), MethodInfo("parameter_list_changed"));
}

// Microphone.

Ref<AudioStreamPlayback> AudioStreamMicrophone::instantiate_playback() {
	Ref<AudioStreamPlaybackMicrophone> playback = Ref<AudioStreamPlaybackMicrophone>::instantiate();
	playback->stream = Ref<AudioStreamMicrophone>(this);
	return playback.ptr();
}

float AudioStreamPlaybackMicrophone::get_stream_sampling_rate() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? float(driver->get_input_mix_rate()) : 0.0f;
}

int AudioStreamPlaybackMicrophone::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (!driver) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		return p_frames;
	}
	driver->lock();
	const Vector<int32_t> ring = driver->get_input_buffer();
	const uint32_t n = uint32_t(ring.size());
	const uint32_t filled = driver->get_input_size();
	const int rate = driver->get_input_mix_rate();
	const uint32_t delay = uint32_t(MIN(int64_t(rate / 20) * 2, int64_t(n / 2)));
	if (filled < delay) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		input_offset = 0;
	} else {
		const int32_t *data = ring.ptr();
		for (int i = 0; i < p_frames; i++) {
			if (filled > input_offset && input_offset < n) {
				const float left = float(data[input_offset] >> 16) / 32768.0f;
				input_offset = input_offset + 1 >= n ? 0 : input_offset + 1;
				const float right = float(data[input_offset] >> 16) / 32768.0f;
				input_offset = input_offset + 1 >= n ? 0 : input_offset + 1;
				p_buffer[i] = AudioFrame(left, right);
			} else {
				p_buffer[i] = AudioFrame();
			}
		}
	}
	driver->unlock();
	return p_frames;
}

void AudioStreamPlaybackMicrophone::start(double p_from_pos) {
	VN_UNUSED(p_from_pos);
	if (active) {
		return;
	}
	input_offset = 0;
	AudioServer *server = AudioServer::get_singleton();
	if (!server || server->set_input_device_active(true) != OK) {
		return;
	}
	active = true;
	begin_resample();
}

void AudioStreamPlaybackMicrophone::stop() {
	if (!active) {
		return;
	}
	if (AudioServer *server = AudioServer::get_singleton()) {
		server->set_input_device_active(false);
	}
	active = false;
}

void AudioStreamPlaybackMicrophone::tag_used_streams() {
	if (stream.is_valid()) {
		stream->tag_use(0.0f);
	}
}

AudioStreamPlaybackMicrophone::~AudioStreamPlaybackMicrophone() {
	stop();
}
