#include "scene/resources/audio_stream_wav.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

namespace {

const int16_t ima_step_table[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
    50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230,
    253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963,
    1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
    3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442,
    11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};

const int8_t ima_index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Keeps start, seek and stop out of a running mix step.
struct AudioServerLock {
	AudioServerLock() {
		if (AudioServer::get_singleton()) {
			AudioServer::get_singleton()->lock();
		}
	}
	~AudioServerLock() {
		if (AudioServer::get_singleton()) {
			AudioServer::get_singleton()->unlock();
		}
	}
};

inline float sample_to_float(int32_t p_sample) {
	return float(double(p_sample) / 32767.0);
}

// Frames of p_data_bytes in the format, per channel. A stereo IMA ADPCM
// stream of odd length drops its last byte: a frame needs one byte per channel.
int64_t frame_count(int p_format, uint32_t p_data_bytes, bool p_stereo, const QOADescriptor *p_qoa) {
	int64_t len = 0;
	switch (p_format) {
	case AudioStreamWAV::FORMAT_8_BITS:
		len = p_data_bytes;
		break;
	case AudioStreamWAV::FORMAT_16_BITS:
		len = p_data_bytes / 2;
		break;
	case AudioStreamWAV::FORMAT_IMA_ADPCM:
		len = int64_t(p_stereo ? (p_data_bytes & ~1u) : p_data_bytes) * 2;
		break;
	case AudioStreamWAV::FORMAT_QOA:
		len = p_qoa ? int64_t(uint32_t(p_qoa->samples * p_qoa->channels)) : 0;
		break;
	default:
		break;
	}
	return p_stereo ? len >> 1 : len;
}

} // namespace

void AudioStreamPlaybackWAV::start(double p_from_pos) {
	{
		AudioServerLock lock;
		if (stream.is_valid() && stream->format == AudioStreamWAV::FORMAT_IMA_ADPCM) {
			for (IMA_ADPCM_State &state : ima_adpcm) {
				state = IMA_ADPCM_State();
			}
			frame_pos = 0;
		} else {
			seek(p_from_pos);
		}
		direction = 1;
		active = true;
	}
	begin_resample();
}

void AudioStreamPlaybackWAV::stop() {
	AudioServerLock lock;
	active = false;
}

bool AudioStreamPlaybackWAV::is_playing() const {
	return active;
}

int AudioStreamPlaybackWAV::get_loop_count() const {
	return 0;
}

double AudioStreamPlaybackWAV::get_playback_position() const {
	if (stream.is_null() || stream->mix_rate == 0) {
		return 0.0;
	}
	return double(frame_pos) / double(stream->mix_rate);
}

void AudioStreamPlaybackWAV::seek(double p_time) {
	if (stream.is_null() || stream->format == AudioStreamWAV::FORMAT_IMA_ADPCM) {
		return;
	}
	AudioServerLock lock;
	const double length = stream->get_length();
	double t = p_time;
	if (p_time < 0) {
		t = 0;
	} else if (p_time >= length) {
		t = length - 0.001;
	}
	frame_pos = int64_t(t * double(stream->mix_rate));
	if (frame_pos < 0) {
		frame_pos = 0;
	}
}

void AudioStreamPlaybackWAV::tag_used_streams() {
	if (stream.is_valid()) {
		stream->tag_use(float(get_playback_position()));
	}
}

void AudioStreamPlaybackWAV::set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	sample_playback = p_playback;
	if (sample_playback.is_valid()) {
		sample_playback->stream_playback = Ref<AudioStreamPlayback>(this);
	}
}

float AudioStreamPlaybackWAV::get_stream_sampling_rate() {
	return stream.is_valid() ? float(stream->mix_rate) : 0.0f;
}

void AudioStreamPlaybackWAV::_decode_ima(int64_t p_frame, const uint8_t *p_data, bool p_stereo) {
	const int channels = p_stereo ? 2 : 1;
	while (ima_adpcm[0].decoded_pos < p_frame) {
		const int32_t p = ima_adpcm[0].decoded_pos + 1;
		for (int c = 0; c < channels; c++) {
			IMA_ADPCM_State &state = ima_adpcm[c];
			uint8_t nibble;
			if (p_stereo) {
				const uint8_t byte = p_data[(p & ~1) + c];
				nibble = (p & 1) ? (byte >> 4) : (byte & 0xF);
			} else {
				const uint8_t byte = p_data[p >> 1];
				nibble = (p & 1) ? (byte >> 4) : (byte & 0xF);
			}
			const int step = ima_step_table[state.step_index];
			int index = state.step_index + ima_index_table[nibble];
			state.step_index = int16_t(index < 0 ? 0 : (index > 88 ? 88 : index));
			int difference = step >> 3;
			if (nibble & 1) {
				difference += step >> 2;
			}
			if (nibble & 2) {
				difference += step >> 1;
			}
			if (nibble & 4) {
				difference += step;
			}
			if (nibble & 8) {
				difference = -difference;
			}
			int32_t predictor = state.predictor + difference;
			state.predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
			if (p == state.loop_state_pos) {
				state.saved_step_index = state.step_index;
				state.saved_predictor = state.predictor;
			}
			state.decoded_pos = p;
		}
	}
}

AudioFrame AudioStreamPlaybackWAV::_read_frame(int p_format, const uint8_t *p_data, uint32_t p_data_bytes, bool p_stereo) {
	switch (p_format) {
	case AudioStreamWAV::FORMAT_8_BITS: {
		if (p_stereo) {
			return AudioFrame(sample_to_float(int8_t(p_data[frame_pos * 2]) * 256), sample_to_float(int8_t(p_data[frame_pos * 2 + 1]) * 256));
		}
		const float v = sample_to_float(int8_t(p_data[frame_pos]) * 256);
		return AudioFrame(v, v);
	}
	case AudioStreamWAV::FORMAT_16_BITS: {
		auto at = [p_data](int64_t p_index) {
			return int32_t(int16_t(uint16_t(p_data[p_index * 2]) | (uint16_t(p_data[p_index * 2 + 1]) << 8)));
		};
		if (p_stereo) {
			return AudioFrame(sample_to_float(at(frame_pos * 2)), sample_to_float(at(frame_pos * 2 + 1)));
		}
		const float v = sample_to_float(at(frame_pos));
		return AudioFrame(v, v);
	}
	case AudioStreamWAV::FORMAT_IMA_ADPCM: {
		if (frame_pos > ima_adpcm[0].decoded_pos) {
			_decode_ima(frame_pos, p_data, p_stereo);
		}
		if (p_stereo) {
			return AudioFrame(sample_to_float(ima_adpcm[0].predictor), sample_to_float(ima_adpcm[1].predictor));
		}
		const float v = sample_to_float(ima_adpcm[0].predictor);
		return AudioFrame(v, v);
	}
	case AudioStreamWAV::FORMAT_QOA: {
		const uint64_t f = uint64_t(frame_pos) / QOA_FRAME_LEN;
		const uint64_t ofs = 8 + f * qoa.max_frame_size;
		if (ofs != qoa.cached_data_ofs) {
			qoa.cached_data_ofs = ofs;
			if (ofs < p_data_bytes) {
				const uint64_t left = p_data_bytes - ofs;
				const uint32_t size = uint32_t(left < qoa.max_frame_size ? left : qoa.max_frame_size);
				qoa_decode_frame(p_data + ofs, size, &qoa.desc, qoa.decoded.ptrw(), uint32_t(qoa.decoded.size()), &qoa.decoded_frame_len);
			}
		}
		const uint64_t i = uint64_t(frame_pos) - f * QOA_FRAME_LEN;
		const uint64_t left_index = p_stereo ? i * 2 : i;
		const uint64_t right_index = p_stereo ? i * 2 + 1 : i;
		ERR_FAIL_UNSIGNED_INDEX_V(right_index, uint64_t(qoa.decoded.size()), AudioFrame());
		return AudioFrame(sample_to_float(qoa.decoded[left_index]), sample_to_float(qoa.decoded[right_index]));
	}
	default:
		return AudioFrame();
	}
}

int AudioStreamPlaybackWAV::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	if (stream.is_null() || stream->data.is_empty() || !active) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		return 0;
	}

	const int format = stream->format;
	const bool stereo = stream->stereo;
	const uint8_t *data = stream->data.ptr();
	const uint32_t data_bytes = stream->data_bytes;
	const int64_t len = frame_count(format, data_bytes, stereo, &qoa.desc);
	int loop_mode = stream->loop_mode;
	// Loop points from a file are clamped to the data; a loop that ends at
	// or before its start plays unlooped.
	int64_t loop_begin = CLAMP(stream->loop_begin, int64_t(0), MAX(len - 1, int64_t(0)));
	int64_t loop_end = CLAMP(stream->loop_end, int64_t(0), len);
	if (loop_begin >= loop_end) {
		loop_mode = AudioStreamWAV::LOOP_DISABLED;
	}

	if (format == AudioStreamWAV::FORMAT_IMA_ADPCM && loop_mode != AudioStreamWAV::LOOP_DISABLED) {
		loop_mode = AudioStreamWAV::LOOP_FORWARD;
		for (IMA_ADPCM_State &state : ima_adpcm) {
			state.loop_state_pos = int32_t(loop_begin);
		}
	} else if (loop_mode == AudioStreamWAV::LOOP_BACKWARD) {
		direction = -1;
	}
	const bool looping = loop_mode != AudioStreamWAV::LOOP_DISABLED;
	int64_t forward_limit = looping ? loop_end : len - 1;
	if (forward_limit > len - 1) {
		forward_limit = len - 1;
	}
	const int64_t backward_limit = looping ? loop_begin : 0;

	int produced = 0;
	bool ended = len <= 0;
	while (!ended && produced < p_frames) {
		if (direction > 0) {
			if (looping && frame_pos >= loop_end) {
				if (loop_mode == AudioStreamWAV::LOOP_PINGPONG) {
					frame_pos = 2 * loop_end - frame_pos;
					direction = -1;
				} else if (format == AudioStreamWAV::FORMAT_IMA_ADPCM) {
					for (IMA_ADPCM_State &state : ima_adpcm) {
						state.step_index = state.saved_step_index;
						state.predictor = state.saved_predictor;
						state.decoded_pos = int32_t(loop_begin);
					}
					frame_pos = loop_begin;
				} else {
					frame_pos -= loop_end - loop_begin;
				}
			} else if (uint64_t(frame_pos) >= uint64_t(len)) {
				ended = true;
				break;
			}
		} else {
			if (looping && frame_pos < loop_begin) {
				if (loop_mode == AudioStreamWAV::LOOP_PINGPONG) {
					frame_pos = 2 * loop_begin - frame_pos;
					direction = 1;
				} else {
					frame_pos += loop_end - loop_begin;
				}
			} else if (frame_pos < 0) {
				ended = true;
				break;
			}
		}
		// A backward pass never starts past the data (a reversal at a loop
		// end that lies at the end of the data lands there).
		if (direction < 0 && frame_pos > len - 1) {
			frame_pos = len - 1;
		}
		if (direction > 0 && frame_pos < 0) {
			frame_pos = 0;
		}
		const int64_t limit = direction > 0 ? forward_limit : backward_limit;
		int64_t n = (limit - frame_pos) / direction + 1;
		if (n > p_frames - produced) {
			n = p_frames - produced;
		}
		if (n < 1) {
			ended = true;
			break;
		}
		for (int64_t i = 0; i < n; i++) {
			p_buffer[produced++] = _read_frame(format, data, data_bytes, stereo);
			frame_pos += direction;
		}
	}

	if (ended) {
		active = false;
		for (int i = produced; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		return produced;
	}
	return p_frames;
}

void AudioStreamWAV::set_mix_rate(int p_hz) {
	ERR_FAIL_COND(p_hz == 0);
	mix_rate = uint32_t(p_hz);
}

void AudioStreamWAV::set_data(const Vector<uint8_t> &p_data) {
	AudioServerLock lock;
	data = p_data;
	data_bytes = uint32_t(p_data.size());
}

Vector<uint8_t> AudioStreamWAV::get_data() const {
	return data;
}

int64_t AudioStreamWAV::get_frame_count() const {
	if (format == FORMAT_QOA) {
		QOADescriptor desc;
		if (data_bytes <= 15 || memcmp(data.ptr(), "qoaf", 4) != 0) {
			return 0;
		}
		desc.samples = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
		desc.channels = data[8];
		return frame_count(format, data_bytes, stereo, &desc);
	}
	return frame_count(format, data_bytes, stereo, nullptr);
}

double AudioStreamWAV::get_length() const {
	return double(get_frame_count()) / double(mix_rate);
}

Ref<AudioStreamPlayback> AudioStreamWAV::instantiate_playback() {
	const Ref<AudioStreamPlaybackWAV> playback = _instantiate_wav_playback();
	return Ref<AudioStreamPlayback>(playback.ptr());
}

Ref<AudioStreamPlaybackWAV> AudioStreamWAV::_instantiate_wav_playback() {
	Ref<AudioStreamPlaybackWAV> playback = Ref<AudioStreamPlaybackWAV>::instantiate();
	if (format == FORMAT_QOA) {
		const uint32_t ffp = qoa_decode_header(data.ptr(), data_bytes, &playback->qoa.desc);
		ERR_FAIL_COND_V(ffp != 8, Ref<AudioStreamPlaybackWAV>());
		const QOADescriptor &desc = playback->qoa.desc;
		playback->qoa.max_frame_size = desc.channels * 2064 + 8;
		const uint32_t per_channel = desc.samples + 1 < QOA_FRAME_LEN ? desc.samples + 1 : QOA_FRAME_LEN;
		playback->qoa.decoded.resize(desc.channels * per_channel);
		memset(playback->qoa.decoded.ptrw(), 0, size_t(playback->qoa.decoded.size()) * sizeof(int16_t));
	}
	playback->stream = Ref<AudioStreamWAV>(this);
	return playback;
}

void AudioStreamWAV::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_data", "data"), &AudioStreamWAV::set_data);
	ClassDB::bind_method(D_METHOD("get_data"), &AudioStreamWAV::get_data);
	ClassDB::bind_method(D_METHOD("set_format", "format"), &AudioStreamWAV::set_format);
	ClassDB::bind_method(D_METHOD("get_format"), &AudioStreamWAV::get_format);
	ClassDB::bind_method(D_METHOD("set_loop_mode", "loop_mode"), &AudioStreamWAV::set_loop_mode);
	ClassDB::bind_method(D_METHOD("get_loop_mode"), &AudioStreamWAV::get_loop_mode);
	ClassDB::bind_method(D_METHOD("set_loop_begin", "loop_begin"), &AudioStreamWAV::set_loop_begin);
	ClassDB::bind_method(D_METHOD("get_loop_begin"), &AudioStreamWAV::get_loop_begin);
	ClassDB::bind_method(D_METHOD("set_loop_end", "loop_end"), &AudioStreamWAV::set_loop_end);
	ClassDB::bind_method(D_METHOD("get_loop_end"), &AudioStreamWAV::get_loop_end);
	ClassDB::bind_method(D_METHOD("set_mix_rate", "mix_rate"), &AudioStreamWAV::set_mix_rate);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioStreamWAV::get_mix_rate);
	ClassDB::bind_method(D_METHOD("set_stereo", "stereo"), &AudioStreamWAV::set_stereo);
	ClassDB::bind_method(D_METHOD("is_stereo"), &AudioStreamWAV::is_stereo);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_data", "get_data");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA ADPCM,Quite OK Audio"), "set_format", "get_format");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "loop_mode", PROPERTY_HINT_ENUM, "Disabled,Forward,Ping-Pong,Backward"), "set_loop_mode", "get_loop_mode");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "loop_begin"), "set_loop_begin", "get_loop_begin");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "loop_end"), "set_loop_end", "get_loop_end");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "mix_rate"), "set_mix_rate", "get_mix_rate");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "stereo"), "set_stereo", "is_stereo");

	const StringName format_enum = type_property_info<Format>().class_name;
	ClassDB::bind_integer_constant(self, format_enum, "FORMAT_8_BITS", FORMAT_8_BITS);
	ClassDB::bind_integer_constant(self, format_enum, "FORMAT_16_BITS", FORMAT_16_BITS);
	ClassDB::bind_integer_constant(self, format_enum, "FORMAT_IMA_ADPCM", FORMAT_IMA_ADPCM);
	ClassDB::bind_integer_constant(self, format_enum, "FORMAT_QOA", FORMAT_QOA);
	const StringName loop_enum = type_property_info<LoopMode>().class_name;
	ClassDB::bind_integer_constant(self, loop_enum, "LOOP_DISABLED", LOOP_DISABLED);
	ClassDB::bind_integer_constant(self, loop_enum, "LOOP_FORWARD", LOOP_FORWARD);
	ClassDB::bind_integer_constant(self, loop_enum, "LOOP_PINGPONG", LOOP_PINGPONG);
	ClassDB::bind_integer_constant(self, loop_enum, "LOOP_BACKWARD", LOOP_BACKWARD);
}
