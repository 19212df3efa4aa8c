#include "scene/resources/audio_stream_wav.h"

#include "core/object/class_db.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

class AudioStreamWAVTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<AudioStream>();
		ClassDB::register_class<AudioStreamPlayback>();
		ClassDB::register_class<AudioStreamWAV>();
		ClassDB::register_class<AudioStreamPlaybackWAV>();
	}

	// A mono 16-bit stream whose frame i holds the sample i, so every output
	// frame names the frame it came from.
	static Ref<AudioStreamWAV> index_stream(int p_frames) {
		Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
		Vector<uint8_t> bytes;
		bytes.resize(p_frames * 2);
		for (int i = 0; i < p_frames; i++) {
			bytes.ptrw()[i * 2] = uint8_t(i & 0xff);
			bytes.ptrw()[i * 2 + 1] = uint8_t((i >> 8) & 0xff);
		}
		wav->set_format(AudioStreamWAV::FORMAT_16_BITS);
		wav->set_data(bytes);
		return wav;
	}

	// Started, then moved to frame p_from: start() already pulled the first
	// block for the resampler, so the frame readers are watched after it.
	static AudioStreamPlaybackWAV *started(const Ref<AudioStreamWAV> &p_wav, Ref<AudioStreamPlayback> &r_keep, double p_from = 0.0) {
		r_keep = p_wav->instantiate_playback();
		AudioStreamPlaybackWAV *playback = Object::cast_to<AudioStreamPlaybackWAV>(r_keep.ptr());
		playback->start();
		playback->seek((p_from + 0.5) / 44100.0);
		return playback;
	}

	// The frame indices of the next p_count frames (the left channel).
	static std::vector<int> indices(AudioStreamPlaybackWAV *p_playback, int p_count, int *r_produced = nullptr) {
		std::vector<AudioFrame> frames(static_cast<size_t>(p_count));
		const int produced = p_playback->mix_resampled(frames.data(), p_count);
		if (r_produced) {
			*r_produced = produced;
		}
		return to_ints(frames);
	}

	static std::vector<int> to_ints(const std::vector<AudioFrame> &p_frames) {
		std::vector<int> out;
		for (const AudioFrame &f : p_frames) {
			out.push_back(int(std::lround(double(f.left) * 32767.0)));
		}
		return out;
	}

	// The first p_count frames of a new playback through the resampler at
	// the stream's own rate, where the cubic step lands on the samples
	// exactly (after two frames of history).
	static std::vector<AudioFrame> resampled(const Ref<AudioStreamWAV> &p_wav, int p_count) {
		Ref<AudioStreamPlayback> playback = p_wav->instantiate_playback();
		playback->start();
		std::vector<AudioFrame> frames(static_cast<size_t>(p_count + 2));
		playback->mix(frames.data(), 1.0f, p_count + 2);
		frames.erase(frames.begin(), frames.begin() + 2);
		return frames;
	}
};

TEST_F(AudioStreamWAVTest, PcmSamplesBecomeFloatsOnBothChannels) {
	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	Vector<uint8_t> bytes;
	bytes.push_back(uint8_t(-128));
	bytes.push_back(64);
	wav->set_data(bytes);
	std::vector<AudioFrame> frames = resampled(wav, 2);
	EXPECT_EQ(frames[0].left, float(-32768.0 / 32767.0));
	EXPECT_EQ(frames[0].right, frames[0].left);
	EXPECT_EQ(frames[1].left, float(64 * 256 / 32767.0));

	// 16-bit stereo, little-endian, left then right.
	Ref<AudioStreamWAV> stereo = Ref<AudioStreamWAV>::instantiate();
	const uint8_t raw[] = {0x01, 0x80, 0xff, 0x7f};
	Vector<uint8_t> data;
	for (uint8_t b : raw) {
		data.push_back(b);
	}
	stereo->set_format(AudioStreamWAV::FORMAT_16_BITS);
	stereo->set_stereo(true);
	stereo->set_data(data);
	EXPECT_EQ(stereo->get_length(), 1.0 / 44100.0);
	frames = resampled(stereo, 1);
	EXPECT_EQ(frames[0].left, float(-32767.0 / 32767.0));
	EXPECT_EQ(frames[0].right, 1.0f);
}

TEST_F(AudioStreamWAVTest, LoopModesVisitFramesInTheirOrder) {
	Ref<AudioStreamWAV> wav = index_stream(2000);
	wav->set_loop_begin(100);
	wav->set_loop_end(1000);
	Ref<AudioStreamPlayback> keep;

	// Forward: a pass that plays frame 1000 continues at 101, a call that
	// starts at 1000 continues at 100; every cycle lasts 900 frames.
	wav->set_loop_mode(AudioStreamWAV::LOOP_FORWARD);
	AudioStreamPlaybackWAV *playback = started(wav, keep, 995);
	std::vector<int> got = indices(playback, 8);
	EXPECT_EQ(got, (std::vector<int>{995, 996, 997, 998, 999, 1000, 101, 102}));
	playback = started(wav, keep, 1000);
	EXPECT_EQ(indices(playback, 2), (std::vector<int>{100, 101}));
	EXPECT_EQ(playback->get_loop_count(), 0);

	// Ping-pong reverses at the loop end and again at the loop begin; the
	// position runs backwards meanwhile.
	wav->set_loop_mode(AudioStreamWAV::LOOP_PINGPONG);
	playback = started(wav, keep, 998);
	EXPECT_EQ(indices(playback, 6), (std::vector<int>{998, 999, 1000, 999, 998, 997}));
	const double before = playback->get_playback_position();
	indices(playback, 10);
	EXPECT_LT(playback->get_playback_position(), before);

	// Backward from 0: up by 900, down to the loop begin, then from 999.
	wav->set_loop_mode(AudioStreamWAV::LOOP_BACKWARD);
	playback = started(wav, keep);
	got = indices(playback, 802);
	EXPECT_EQ(got.front(), 900);
	EXPECT_EQ(got[800], 100);
	EXPECT_EQ(got[801], 999);
}

TEST_F(AudioStreamWAVTest, EndOfDataReturnsFewerFramesThenSilence) {
	Ref<AudioStreamWAV> wav = index_stream(300);
	Ref<AudioStreamPlayback> keep;
	AudioStreamPlaybackWAV *playback = started(wav, keep, 296);
	int produced = 0;
	std::vector<int> got = indices(playback, 8, &produced);
	EXPECT_EQ(produced, 4);
	EXPECT_EQ(got, (std::vector<int>{296, 297, 298, 299, 0, 0, 0, 0}));
	EXPECT_FALSE(playback->is_playing());
	indices(playback, 4, &produced);
	EXPECT_EQ(produced, 0);

	// Seeks are clamped: before 0 to 0, past the end to just before it.
	playback->seek(-1.0);
	EXPECT_EQ(playback->get_frame_pos(), 0);
	playback->seek(100.0);
	EXPECT_EQ(playback->get_frame_pos(), int64_t((300.0 / 44100.0 - 0.001) * 44100.0));
	Ref<AudioStreamWAV> tiny = index_stream(10);
	playback = started(tiny, keep);
	playback->seek(100.0);
	EXPECT_EQ(playback->get_frame_pos(), 0); // shorter than a millisecond
}

// Loop points come from files unchecked: past the data, reversed, or a
// ping-pong reversal at the very end must not read outside the samples.
TEST_F(AudioStreamWAVTest, LoopPointsOutsideTheDataStayInside) {
	struct Case {
		int mode;
		int begin;
		int end;
	};
	const Case cases[] = {
	    {AudioStreamWAV::LOOP_PINGPONG, 5, 300}, // loop end at the data's end
	    {AudioStreamWAV::LOOP_PINGPONG, 5, 1000000},
	    {AudioStreamWAV::LOOP_BACKWARD, -50, 1000000},
	    {AudioStreamWAV::LOOP_FORWARD, 8, 3}, // reversed: plays unlooped
	    {AudioStreamWAV::LOOP_BACKWARD, 2000000000, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " begin " << c.begin << " end " << c.end);
		Ref<AudioStreamWAV> wav = index_stream(300);
		wav->set_loop_mode(AudioStreamWAV::LoopMode(c.mode));
		wav->set_loop_begin(c.begin);
		wav->set_loop_end(c.end);
		Ref<AudioStreamPlayback> keep;
		AudioStreamPlaybackWAV *playback = started(wav, keep);
		for (int block = 0; block < 64; block++) {
			for (int index : indices(playback, 16)) {
				EXPECT_GE(index, 0);
				EXPECT_LT(index, 300);
			}
		}
	}
	Ref<AudioStreamWAV> reversed = index_stream(300);
	reversed->set_loop_mode(AudioStreamWAV::LOOP_FORWARD);
	reversed->set_loop_begin(8);
	reversed->set_loop_end(3);
	Ref<AudioStreamPlayback> keep;
	int produced = 0;
	indices(started(reversed, keep, 290), 16, &produced);
	EXPECT_EQ(produced, 10);
}

// The IMA ADPCM reader against python3's audioop decoder (which packs the
// first code in the high nibble, so the bytes are given to it swapped).
TEST_F(AudioStreamWAVTest, ImaAdpcmMatchesAudioop) {
	std::mt19937 rng(7);
	std::vector<uint8_t> codes(300);
	for (uint8_t &b : codes) {
		b = uint8_t(rng());
	}
	std::string hex;
	char buf[4];
	for (uint8_t b : codes) {
		snprintf(buf, sizeof(buf), "%02x", uint8_t((b >> 4) | (b << 4)));
		hex += buf;
	}
	const std::string script = "import sys,warnings;warnings.simplefilter('ignore');import audioop,struct;"
	                           "d=bytes.fromhex(sys.argv[1]);o,_=audioop.adpcm2lin(d,2,None);"
	                           "print(' '.join(str(v) for v in struct.unpack('<%dh'%(len(o)//2),o)))";
	const std::string command = "python3 -c \"" + script + "\" " + hex + " 2>/dev/null";
	FILE *pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::vector<int> expected;
	int value = 0;
	while (fscanf(pipe, "%d", &value) == 1) {
		expected.push_back(value);
	}
	pclose(pipe);
	if (expected.empty()) {
		GTEST_SKIP() << "python3 audioop is not available";
	}
	ASSERT_EQ(expected.size(), codes.size() * 2);

	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	Vector<uint8_t> data;
	for (uint8_t b : codes) {
		data.push_back(b);
	}
	wav->set_format(AudioStreamWAV::FORMAT_IMA_ADPCM);
	wav->set_data(data);
	// The start position is ignored: IMA ADPCM decodes from the first code.
	Ref<AudioStreamPlayback> playback = wav->instantiate_playback();
	playback->start(0.005);
	std::vector<AudioFrame> frames(expected.size() + 2);
	playback->mix(frames.data(), 1.0f, int(frames.size()));
	frames.erase(frames.begin(), frames.begin() + 2);
	EXPECT_EQ(to_ints(frames), expected);
}

TEST_F(AudioStreamWAVTest, ImaAdpcmLoopRestoresTheStateAtTheLoopBegin) {
	std::mt19937 rng(3);
	Vector<uint8_t> data;
	for (int i = 0; i < 64; i++) {
		data.push_back(uint8_t(rng()));
	}
	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_IMA_ADPCM);
	wav->set_data(data);
	const std::vector<int> straight = to_ints(resampled(wav, 128));

	// Ping-pong plays as a forward loop: frames 10..40, then 10 again.
	wav->set_loop_mode(AudioStreamWAV::LOOP_PINGPONG);
	wav->set_loop_begin(10);
	wav->set_loop_end(40);
	const std::vector<int> looped = to_ints(resampled(wav, 72));
	for (int i = 0; i <= 40; i++) {
		EXPECT_EQ(looped[i], straight[i]) << i;
	}
	for (int i = 41; i < 72; i++) {
		EXPECT_EQ(looped[i], straight[10 + (i - 41)]) << i;
	}
}

// A stereo IMA ADPCM frame needs one byte per channel: an odd byte count
// leaves the last byte unplayed instead of reading past the data.
TEST_F(AudioStreamWAVTest, StereoImaAdpcmWithAnOddByteCountStopsInside) {
	Vector<uint8_t> data;
	for (int i = 0; i < 7; i++) {
		data.push_back(uint8_t(0x77));
	}
	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_IMA_ADPCM);
	wav->set_stereo(true);
	wav->set_data(data);
	EXPECT_EQ(wav->get_frame_count(), 6);
	Ref<AudioStreamPlayback> playback = wav->instantiate_playback();
	playback->start();
	EXPECT_FALSE(playback->is_playing()); // the first block ran out at frame 6
}

namespace {

void put_u64(std::vector<uint8_t> &r_out, uint64_t p_value) {
	for (int i = 7; i >= 0; i--) {
		r_out.push_back(uint8_t(p_value >> (i * 8)));
	}
}

uint64_t lms_word(int p_a, int p_b, int p_c, int p_d) {
	return (uint64_t(uint16_t(p_a)) << 48) | (uint64_t(uint16_t(p_b)) << 32) | (uint64_t(uint16_t(p_c)) << 16) | uint64_t(uint16_t(p_d));
}

// A two-channel QOA file of p_samples samples per channel in one frame:
// the predictor repeats the last sample (weight 1.0 on it) and every
// residual is the smallest positive step, so each channel ramps by one
// from its history.
std::vector<uint8_t> ramp_qoa(uint32_t p_samples, int p_left_start, int p_right_start) {
	std::vector<uint8_t> out = {'q', 'o', 'a', 'f'};
	out.push_back(uint8_t(p_samples >> 24));
	out.push_back(uint8_t(p_samples >> 16));
	out.push_back(uint8_t(p_samples >> 8));
	out.push_back(uint8_t(p_samples));
	const uint32_t slices = (p_samples + 19) / 20;
	const uint32_t frame_size = 8 + 16 * 2 + slices * 2 * 8;
	put_u64(out, (uint64_t(2) << 56) | (uint64_t(44100) << 32) | (uint64_t(p_samples) << 16) | frame_size);
	put_u64(out, lms_word(0, 0, 0, p_left_start));
	put_u64(out, lms_word(0, 0, 0, 8192));
	put_u64(out, lms_word(0, 0, 0, p_right_start));
	put_u64(out, lms_word(0, 0, 0, 8192));
	for (uint32_t s = 0; s < slices * 2; s++) {
		put_u64(out, 0); // scale factor 0, every residual +1
	}
	return out;
}

} // namespace

TEST_F(AudioStreamWAVTest, QoaFrameDecodesInterleavedChannels) {
	const std::vector<uint8_t> file = ramp_qoa(50, 100, -50);
	Vector<uint8_t> data;
	for (uint8_t b : file) {
		data.push_back(b);
	}
	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_QOA);
	wav->set_stereo(true);
	wav->set_data(data);
	EXPECT_EQ(wav->get_frame_count(), 50);
	const std::vector<AudioFrame> frames = resampled(wav, 50);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(std::lround(frames[i].left * 32767.0), 101 + i) << i;
		EXPECT_EQ(std::lround(frames[i].right * 32767.0), -49 + i) << i;
	}
}

// Frames from a file are checked before they are decoded: a channel count
// other than the header's, more samples than the output holds, or a frame
// longer than the bytes left are refused and the output stays as it was.
TEST_F(AudioStreamWAVTest, QoaDecoderRefusesFramesThatDoNotFit) {
	const std::vector<uint8_t> good = ramp_qoa(40, 0, 0);
	QOADescriptor desc;
	ASSERT_EQ(qoa_decode_header(good.data(), uint32_t(good.size()), &desc), 8u);
	EXPECT_EQ(desc.channels, 2u);
	EXPECT_EQ(desc.samplerate, 44100u);
	EXPECT_EQ(desc.samples, 40u);
	const uint8_t *frame = good.data() + 8;
	const uint32_t frame_bytes = uint32_t(good.size() - 8);

	struct Case {
		const char *what;
		uint32_t capacity;
		uint32_t size;
		int channels;
	};
	const Case cases[] = {
	    {"output too small", 79, frame_bytes, 2},
	    {"frame longer than the bytes", 80, frame_bytes - 1, 2},
	    {"channel count differs", 80, frame_bytes, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		QOADescriptor d = desc;
		d.channels = uint32_t(c.channels);
		std::vector<int16_t> out(80, 1234);
		uint32_t len = 7;
		EXPECT_EQ(qoa_decode_frame(frame, c.size, &d, out.data(), c.capacity, &len), 0u);
		EXPECT_EQ(len, 7u);
		for (int16_t v : out) {
			EXPECT_EQ(v, 1234);
		}
	}
	std::vector<int16_t> out(80);
	uint32_t len = 0;
	EXPECT_EQ(qoa_decode_frame(frame, frame_bytes, &desc, out.data(), 80, &len), frame_bytes);
	EXPECT_EQ(len, 40u);

	// Not QOA data: instantiation reports and gives no playback.
	Ref<AudioStreamWAV> wav = Ref<AudioStreamWAV>::instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_QOA);
	Vector<uint8_t> junk;
	junk.resize(32);
	wav->set_data(junk);
	ErrorCapture capture;
	EXPECT_TRUE(wav->instantiate_playback().is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"ffp != 8\" is true. Returning: Ref<AudioStreamPlaybackWAV>()");
	wav->set_mix_rate(0);
	EXPECT_EQ(wav->get_mix_rate(), 44100);
}
