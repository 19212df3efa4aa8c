#pragma once

// A deterministic audio set-up for tests: the dummy driver mixing on demand
// (no thread), made current, and a server initialised on it. Also a native
// playback whose frames follow a formula, and a runner for the python3
// reference models.

#include "core/config/project_settings.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace audio_test {

// Frame j of the test signal: a coarse saw on the left, half of it inverted
// on the right, exactly representable in single precision.
inline AudioFrame signal_frame(int64_t p_index) {
	const float left = float(int((p_index * 37) % 200) - 100) / 80.0f;
	return AudioFrame(left, -left * 0.5f);
}

class FormulaPlayback : public AudioStreamPlayback {
	VNCLASS(FormulaPlayback, AudioStreamPlayback);

public:
	int64_t length = -1; // frames; -1 plays forever
	int64_t position = 0;
	bool playing = false;
	int mix_calls = 0;
	float last_rate_scale = 0.0f;

	void start(double p_from_pos) override {
		position = int64_t(p_from_pos * 44100.0);
		playing = true;
	}
	void stop() override { playing = false; }
	bool is_playing() const override { return playing; }
	double get_playback_position() const override { return double(position) / 44100.0; }
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override {
		mix_calls++;
		last_rate_scale = p_rate_scale;
		int produced = 0;
		for (int i = 0; i < p_frames; i++) {
			if (length >= 0 && position >= length) {
				p_buffer[i] = AudioFrame();
				continue;
			}
			p_buffer[i] = signal_frame(position++);
			produced++;
		}
		if (produced < p_frames) {
			playing = false;
		}
		return produced;
	}
};

template <typename T>
Ref<AudioStreamPlayback> as_playback(const Ref<T> &p_playback) {
	return Ref<AudioStreamPlayback>(p_playback.ptr());
}

class Harness {
	std::unique_ptr<ProjectSettings> own_settings;

public:
	AudioDriverDummy *driver = nullptr;
	std::unique_ptr<AudioServer> server;

	explicit Harness(AudioServer::SpeakerMode p_mode = AudioServer::SPEAKER_MODE_STEREO, int p_rate = 44100) {
		if (!ProjectSettings::get_singleton()) {
			own_settings = std::make_unique<ProjectSettings>();
		}
		driver = AudioDriverManager::get_fallback_driver();
		driver->finish();
		driver->set_use_threads(false);
		driver->set_mix_rate(p_rate);
		driver->set_speaker_mode(p_mode);
		driver->init();
		AudioDriverManager::make_current(driver);
		server = std::make_unique<AudioServer>();
		server->init();
	}
	~Harness() {
		server->finish();
		server.reset();
		driver->finish();
	}

	// Mixes p_frames frames through the driver; interleaved 32-bit samples.
	std::vector<int32_t> mix(int p_frames) {
		std::vector<int32_t> out(size_t(p_frames) * driver->get_channels());
		driver->mix_audio(p_frames, out.data());
		return out;
	}
};

// The suite runs from tests/ under ctest, and from the checkout root by hand.
inline std::string data_dir() {
	for (const char *dir : { "data/audio", "tests/data/audio" }) {
		if (std::filesystem::exists(std::string(dir) + "/mix_model.py")) {
			return dir;
		}
	}
	return "data/audio";
}

// Runs a python3 model in tests/data/audio with p_input on stdin; answers
// its standard output, or an empty string when it could not run.
inline std::string run_model(const std::string &p_script, const std::string &p_input) {
	char in_path[] = "/tmp/vantor_audio_model_XXXXXX";
	const int fd = mkstemp(in_path);
	if (fd < 0) {
		return std::string();
	}
	FILE *in = fdopen(fd, "w");
	fwrite(p_input.data(), 1, p_input.size(), in);
	fclose(in);
	const std::string command = "python3 " + data_dir() + "/" + p_script + " < " + in_path;
	std::string output;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char chunk[4096];
		size_t n;
		while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
			output.append(chunk, n);
		}
		pclose(pipe);
	}
	std::remove(in_path);
	return output;
}

template <typename T>
std::vector<T> parse_numbers(const std::string &p_text) {
	std::vector<T> values;
	std::istringstream stream(p_text);
	T value;
	while (stream >> value) {
		values.push_back(value);
	}
	return values;
}

} // namespace audio_test
