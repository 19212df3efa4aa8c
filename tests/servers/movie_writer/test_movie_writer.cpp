#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace test_movie_writer {

// A writer whose format answers are set by the test and whose outputs are kept.
class ProbeWriter : public MovieWriter {
public:
	String extension;
	uint32_t rate = 48000;
	std::vector<Size2i> frame_sizes;
	std::vector<Color> first_pixels;
	int begins = 0;

	uint32_t get_audio_mix_rate() const override { return rate; }
	AudioServer::SpeakerMode get_audio_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	Error write_begin(const Size2i &, uint32_t, const String &) override {
		begins++;
		return OK;
	}
	Error write_frame(const Ref<Image> &p_image, const int32_t *) override {
		frame_sizes.push_back(Size2i(p_image->get_width(), p_image->get_height()));
		first_pixels.push_back(p_image->get_pixel(0, 0));
		return OK;
	}
	bool handles_file(const String &p_path) const override { return p_path.get_extension() == extension; }
};

// The hooks as a script-less writer sees them.
class HookWriter : public MovieWriter {
public:
	using MovieWriter::get_audio_mix_rate;
	using MovieWriter::write_begin;
};

// The registry is process-wide and never emptied, so its whole life is one test.
TEST(MovieWriterTest, RegistryHoldsEightWritersAndPrefersTheLatest) {
	ASSERT_EQ(MovieWriter::get_writer_count(), 0u);
	std::vector<std::unique_ptr<ProbeWriter>> writers;
	for (uint32_t i = 0; i < MovieWriter::MAX_WRITERS; i++) {
		writers.push_back(std::make_unique<ProbeWriter>());
		writers.back()->extension = i < 2 ? "png" : "w" + String::num_int64(i);
		MovieWriter::add_writer(writers.back().get());
	}
	EXPECT_EQ(MovieWriter::get_writer_count(), 8u);
	EXPECT_EQ(MovieWriter::writer_for_path("a.png"), writers[1].get());
	EXPECT_EQ(MovieWriter::writer_for_path("a.w5"), writers[5].get());
	EXPECT_EQ(MovieWriter::writer_for_path("a.avi"), nullptr);

	ErrorCapture capture;
	ProbeWriter ninth;
	MovieWriter::add_writer(&ninth);
	MovieWriter::add_writer(nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"writer_count == MAX_WRITERS\" is true.");
	EXPECT_EQ(capture.reports[0].function, "add_writer");
	EXPECT_EQ(MovieWriter::get_writer_count(), 8u);

	// A writer deleted while registered leaves the table, so the lookup
	// never reaches freed memory.
	writers[1].reset();
	EXPECT_EQ(MovieWriter::get_writer_count(), 7u);
	EXPECT_EQ(MovieWriter::writer_for_path("a.png"), writers[0].get());
	writers.clear();
	EXPECT_EQ(MovieWriter::get_writer_count(), 0u);
	EXPECT_EQ(MovieWriter::writer_for_path("a.png"), nullptr);
}

TEST(MovieWriterTest, HooksNobodyImplementsReportOnceAndGiveTheirDefault) {
	HookWriter writer;
	ErrorCapture capture;
	EXPECT_EQ(writer.get_audio_mix_rate(), 48000u);
	EXPECT_EQ(writer.get_audio_mix_rate(), 48000u);
	EXPECT_EQ(writer.write_begin(Size2i(1, 1), 60, "x"), ERR_UNCONFIGURED);
	EXPECT_FALSE(writer.handles_file("a.png"));
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 3u);
	EXPECT_EQ(errors[0], "Required virtual method MovieWriter::_get_audio_mix_rate must be overridden before calling.");
	EXPECT_EQ(errors[1], "Required virtual method MovieWriter::_write_begin must be overridden before calling.");
	EXPECT_EQ(errors[2], "Required virtual method MovieWriter::_handles_file must be overridden before calling.");
}

TEST(MovieWriterTest, AudioPerFrameAndTheDivisibilityWarning) {
	const struct {
		uint32_t rate;
		uint32_t fps;
		uint64_t audio_frames;
		const char *warning;
	} cases[] = {
	    {48000, 60, 800, nullptr},
	    {44100, 60, 735, nullptr},
	    {48000, 7, 6857, "MovieWriter's audio mix rate (48000) can not be divided by the recording FPS (7). Audio may go out of sync over time."},
	    {48000, 0, 0, "MovieWriter's audio mix rate (48000) can not be divided by the recording FPS (0). Audio may go out of sync over time."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fps);
		ProbeWriter writer;
		writer.rate = c.rate;
		ErrorCapture capture;
		writer.begin(Size2i(4, 4), c.fps, "/nonexistent-movie-dir/movie.x");
		EXPECT_EQ(writer.get_audio_frames_per_frame(), c.audio_frames);
		EXPECT_EQ(writer.get_channel_count(), 2u);
		EXPECT_EQ(writer.get_mix_buffer().size(), int64_t(c.audio_frames * 2));
		EXPECT_EQ(writer.begins, 1);
		// The directory is missing, so the disk-space check is skipped (the
		// directory access reports that on its own); only warnings count here.
		std::vector<std::string> warnings;
		for (const ErrorReport &report : capture.reports) {
			if (report.type == ERR_HANDLER_WARNING) {
				warnings.push_back(report.error);
			}
		}
		if (c.warning == nullptr) {
			EXPECT_TRUE(warnings.empty());
		} else {
			EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
		}
	}
	const struct {
		AudioServer::SpeakerMode mode;
		uint32_t channels;
	} layouts[] = {
	    {AudioServer::SPEAKER_MODE_STEREO, 2},
	    {AudioServer::SPEAKER_SURROUND_31, 4},
	    {AudioServer::SPEAKER_SURROUND_51, 6},
	    {AudioServer::SPEAKER_SURROUND_71, 8},
	    {AudioServer::SpeakerMode(7), 2},
	};
	for (const auto &l : layouts) {
		EXPECT_EQ(MovieWriter::channel_count_for(l.mode), l.channels) << int(l.mode);
	}
}

TEST(MovieWriterTest, CapturesAreCroppedToTheMiddleAndScaled) {
	ProbeWriter writer;
	writer.begin(Size2i(10, 10), 60, "/nonexistent-movie-dir/movie.x");
	// Twice as wide as the movie: columns 5 to 14 remain.
	Ref<Image> wide = Image::create_empty(20, 10, false, Image::FORMAT_RGBA8);
	wide->fill(Color(0, 0, 1, 1));
	for (int y = 0; y < 10; y++) {
		wide->set_pixel(4, y, Color(0, 1, 0, 1));
		wide->set_pixel(5, y, Color(1, 0, 0, 1));
	}
	writer.record_frame(wide);
	// Twice as tall: rows 5 to 14 remain.
	Ref<Image> tall = Image::create_empty(10, 20, false, Image::FORMAT_RGBA8);
	tall->fill(Color(0, 0, 1, 1));
	for (int x = 0; x < 10; x++) {
		tall->set_pixel(x, 4, Color(0, 1, 0, 1));
		tall->set_pixel(x, 5, Color(1, 0, 0, 1));
	}
	writer.record_frame(tall);
	ASSERT_EQ(writer.frame_sizes.size(), 2u);
	for (size_t i = 0; i < 2; i++) {
		EXPECT_EQ(writer.frame_sizes[i], Size2i(10, 10));
		EXPECT_EQ(writer.first_pixels[i], Color(1, 0, 0, 1));
	}

	// The documented case: a 1920x1080 capture for a 1280x1024 movie.
	Ref<Image> hd = Image::create_empty(1920, 1080, false, Image::FORMAT_RGBA8);
	Ref<Image> expected = Image::create_empty(1920, 1080, false, Image::FORMAT_RGBA8);
	for (int x = 0; x < 1920; x += 7) {
		hd->set_pixel(x, 0, Color(x / 1920.0f, 0, 0, 1));
		expected->set_pixel(x, 0, Color(x / 1920.0f, 0, 0, 1));
	}
	MovieWriter::fit_to_movie_size(hd, Size2i(1280, 1024));
	expected->crop_from_point(285, 0, 1350, 1080);
	expected->resize(1280, 1024, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(hd->get_data(), expected->get_data());
	// Already the movie size: untouched.
	Ref<Image> same = Image::create_empty(1280, 1024, false, Image::FORMAT_RGBA8);
	same->set_pixel(3, 3, Color(1, 1, 1, 1));
	const Vector<uint8_t> before = same->get_data();
	MovieWriter::fit_to_movie_size(same, Size2i(1280, 1024));
	EXPECT_EQ(same->get_data(), before);
}

TEST(MovieWriterTest, MovieTimeCountsHoursMinutesSecondsAndFrames) {
	Engine engine;
	ProbeWriter writer;
	writer.begin(Size2i(4, 4), 60, "/nonexistent-movie-dir/movie.x");
	EXPECT_EQ(writer.get_movie_time_text(), "00:00:00:00");
	for (int i = 0; i < 223507; i++) {
		engine.increment_frames_drawn();
	}
	EXPECT_EQ(writer.get_movie_time_text(), "01:02:05:07");
}

// --- The PNG and WAV writer, read back by Python's own readers.

// A PNG of 8-bit RGBA rows (filter 0) in stored deflate blocks: enough for
// the writer to have real files to store.
static uint32_t crc32_of(const std::string &p_bytes) {
	uint32_t crc = 0xFFFFFFFFu;
	for (unsigned char byte : p_bytes) {
		crc ^= byte;
		for (int k = 0; k < 8; k++) {
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
		}
	}
	return ~crc;
}

static void put_be32(std::string &r_out, uint32_t p_value) {
	for (int shift = 24; shift >= 0; shift -= 8) {
		r_out.push_back(char((p_value >> shift) & 0xFF));
	}
}

static void put_chunk(std::string &r_out, const char *p_kind, const std::string &p_body) {
	put_be32(r_out, uint32_t(p_body.size()));
	const std::string typed = std::string(p_kind) + p_body;
	r_out += typed;
	put_be32(r_out, crc32_of(typed));
}

static Vector<uint8_t> encode_png(const Ref<Image> &p_image) {
	Ref<Image> image = p_image;
	const int w = image->get_width(), h = image->get_height();
	std::string raw;
	const Vector<uint8_t> pixels = image->get_data();
	for (int y = 0; y < h; y++) {
		raw.push_back(0);
		raw.append(reinterpret_cast<const char *>(pixels.ptr()) + size_t(y) * w * 4, size_t(w) * 4);
	}
	std::string z = "\x78\x01";
	for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
		const size_t n = std::min<size_t>(65535, raw.size() - pos);
		z.push_back(pos + n >= raw.size() ? 1 : 0);
		z.push_back(char(n & 0xFF));
		z.push_back(char(n >> 8));
		z.push_back(char(~n & 0xFF));
		z.push_back(char((~n >> 8) & 0xFF));
		z.append(raw, pos, n);
	}
	uint32_t a = 1, b = 0;
	for (unsigned char c : raw) {
		a = (a + c) % 65521;
		b = (b + a) % 65521;
	}
	put_be32(z, (b << 16) | a);
	std::string png = "\x89PNG\r\n\x1a\n";
	std::string ihdr;
	put_be32(ihdr, uint32_t(w));
	put_be32(ihdr, uint32_t(h));
	ihdr += std::string("\x08\x06\x00\x00\x00", 5);
	put_chunk(png, "IHDR", ihdr);
	put_chunk(png, "IDAT", z);
	put_chunk(png, "IEND", "");
	Vector<uint8_t> out;
	out.resize(int64_t(png.size()));
	memcpy(out.ptrw(), png.data(), png.size());
	return out;
}

class PNGWAVTest : public testing::Test {
protected:
	std::filesystem::path dir;
	Image::SavePNGBufferFunc saved_png = nullptr;

	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<TestDirAccess>(DirAccess::ACCESS_FILESYSTEM);
		dir = std::filesystem::temp_directory_path() / ("vantor_movie_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::remove_all(dir);
		std::filesystem::create_directories(dir);
		saved_png = Image::save_png_buffer_func;
		Image::save_png_buffer_func = &encode_png;
	}
	void TearDown() override {
		Image::save_png_buffer_func = saved_png;
		std::filesystem::remove_all(dir);
	}
	String path(const std::string &p_name) const { return String::utf8((dir / p_name).string().c_str()); }

	static std::string run(const std::string &p_command) {
		std::string out;
		FILE *pipe = popen(p_command.c_str(), "r");
		if (pipe == nullptr) {
			return out;
		}
		char buffer[512];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
			out += buffer;
		}
		pclose(pipe);
		return out;
	}
};

class PNGWAVProbe : public MovieWriterPNGWAV {
public:
	using MovieWriterPNGWAV::write_begin;
	using MovieWriterPNGWAV::write_end;
	using MovieWriterPNGWAV::write_frame;
};

TEST_F(PNGWAVTest, FramesAndSoundtrackReadBackWithPython) {
	// The WAV stays open until the writer goes, as at shutdown.
	auto writer = std::make_unique<PNGWAVProbe>();
	ASSERT_EQ(writer->write_begin(Size2i(4, 2), 60, path("clip.png")), OK);
	// 48000 Hz stereo at 60 FPS: 800 audio frames, 6400 bytes per movie frame.
	std::vector<int32_t> audio(1600);
	const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
	for (int frame = 0; frame < 3; frame++) {
		for (size_t i = 0; i < audio.size(); i++) {
			audio[i] = int32_t(frame * 100000 + int(i)) * (i % 2 ? -2048 : 2048);
		}
		Ref<Image> image = Image::create_empty(4, 2, false, Image::FORMAT_RGBA8);
		image->fill(colours[frame]);
		ASSERT_EQ(writer->write_frame(image, audio.data()), OK);
	}
	writer->write_end();
	writer.reset();
	const std::string out = run("python3 servers/movie_writer/read_movie.py '" + (dir / "clip").string() + "' 3 2>&1");
	EXPECT_EQ(out,
	          "wav 2 48000 4 2400 19236 19200\n"
	          "samples 0 -2048 4096 -6144 8192 -10240 12288 -14336\n"
	          "frame 0 4x2 ff0000ff\n"
	          "frame 1 4x2 00ff00ff\n"
	          "frame 2 4x2 0000ffff\n");
	EXPECT_EQ(std::filesystem::file_size(dir / "clip.wav"), 44u + 19200u);
}

TEST_F(PNGWAVTest, ARecordingWithoutFramesHasAnEmptyDataChunk) {
	{
		PNGWAVProbe writer;
		ASSERT_EQ(writer.write_begin(Size2i(4, 2), 30, path("empty.png")), OK);
		writer.write_end();
	}
	EXPECT_EQ(run("python3 servers/movie_writer/read_movie.py '" + (dir / "empty").string() + "' 0 2>&1"), "wav 2 48000 4 0 36 0\nsamples \n");
}

TEST_F(PNGWAVTest, AnEarlierRecordingsFramesAreRemovedUpToTheFirstGap) {
	for (int n : {0, 1, 2, 4}) {
		std::ofstream(dir / ("take0000000" + std::to_string(n) + ".png")) << "old";
	}
	PNGWAVProbe writer;
	ASSERT_EQ(writer.write_begin(Size2i(4, 2), 60, path("take.png")), OK);
	EXPECT_FALSE(std::filesystem::exists(dir / "take00000000.png"));
	EXPECT_FALSE(std::filesystem::exists(dir / "take00000002.png"));
	EXPECT_TRUE(std::filesystem::exists(dir / "take00000004.png")); // past the gap at 3
}

TEST_F(PNGWAVTest, WithoutItsDirectoryEveryStepFailsAndWritesNothing) {
	PNGWAVProbe writer;
	ErrorCapture capture;
	EXPECT_EQ(writer.write_begin(Size2i(4, 2), 60, path("missing/clip.png")), FAILED);
	Ref<Image> image = Image::create_empty(4, 2, false, Image::FORMAT_RGBA8);
	int32_t audio[1600] = {};
	EXPECT_EQ(writer.write_frame(image, audio), ERR_UNCONFIGURED);
	writer.write_end();
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 2u);
	EXPECT_EQ(errors[0], "Condition \"d.is_null()\" is true. Returning: FAILED");
	EXPECT_EQ(errors[1], "Condition \"f_wav.is_null()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(MovieWriterPNGWAVTest, HandlesPathsEndingInPng) {
	MovieWriterPNGWAV writer;
	const struct {
		const char *path;
		bool handled;
	} cases[] = {
	    {"movie.png", true},
	    {"MOVIE.PNG", true},
	    {"movie.avi", false},
	    {"movie.png.tmp", false},
	    {"rec.png/movie", false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(writer.handles_file(c.path), c.handled) << c.path;
	}
	List<String> extensions;
	writer.get_supported_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "png");
}

} // namespace test_movie_writer
