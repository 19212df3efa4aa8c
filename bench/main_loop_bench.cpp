// The main loop's per-frame cost: the frame clock over synthetic 60 and
// 144 Hz traces with jitter and stalls, against a plain fixed-step
// accumulator; and a whole Main::iteration with an empty main loop at a
// fixed rate, against calling the main loop and flushing the queue directly.

#include "main/frame_clock.h"
#include "main/main.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_os_fixture.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Frame times in seconds: a steady rate, +-10% jitter, a 250 ms stall every 97 frames.
std::vector<double> make_trace(double p_hz) {
	std::vector<double> trace;
	uint32_t noise = 12345;
	for (int frame = 1; frame <= 4096; frame++) {
		noise = noise * 1664525u + 1013904223u;
		double slice = 1.0 / p_hz * (0.9 + 0.2 * (noise >> 8) / double(1 << 24));
		if (frame % 97 == 0) {
			slice += 0.25;
		}
		trace.push_back(slice);
	}
	return trace;
}

void BM_FrameClock(benchmark::State &state) {
	const std::vector<double> trace = make_trace(double(state.range(0)));
	FrameClock::jitter_fix = [] { return 0.5; };
	FrameClock clock;
	size_t i = 0;
	for (auto _ : state) {
		const FrameTiming timing = clock.schedule(60, 1.0 / 60.0, trace[i++ & 4095]);
		benchmark::DoNotOptimize(timing);
	}
}
BENCHMARK(BM_FrameClock)->Arg(60)->Arg(144);

void BM_FixedStepAccumulator(benchmark::State &state) {
	const std::vector<double> trace = make_trace(double(state.range(0)));
	double owed = 0.0;
	size_t i = 0;
	for (auto _ : state) {
		owed += trace[i++ & 4095];
		const int steps = int(std::floor(owed * 60.0));
		owed -= steps / 60.0;
		benchmark::DoNotOptimize(steps);
		benchmark::DoNotOptimize(owed);
	}
}
BENCHMARK(BM_FixedStepAccumulator)->Arg(60)->Arg(144);

class BenchOS : public TestOS {
	MainLoop *loop = nullptr;

public:
	void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return loop; }
	void delete_main_loop() override {
		if (loop) {
			memdelete(loop);
			loop = nullptr;
		}
	}
	Error set_cwd(const String &p_cwd) override { return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN; }
	String get_cwd() const override { return String::utf8(std::filesystem::current_path().string().c_str()); }
};

// The engine started headless at a fixed 60 frames per second over a scratch
// project whose main loop is the empty MainLoop; stopped on destruction.
class RunningEngine {
	BenchOS os;
	std::filesystem::path saved;
	std::string root;

public:
	bool ok = false;

	RunningEngine() {
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		saved = std::filesystem::current_path();
		char pattern[] = "/tmp/vantor_bench_XXXXXX";
		root = mkdtemp(pattern);
		std::ofstream(root + "/project.vantor") << "config_version=5\n[application]\nrun/main_scene=\"res://main.tscn\"\nrun/main_loop_type=\"MainLoop\"\n";
		const std::string exec = root + "/vantor";
		char headless[] = "--headless", fixed[] = "--fixed-fps", rate[] = "60", quiet[] = "--quiet";
		char *argv[] = {headless, fixed, rate, quiet, nullptr};
		if (Main::setup(exec.c_str(), 4, argv) != OK) {
			return;
		}
		if (Main::start() != 0) {
			Main::cleanup(true);
			return;
		}
		os.get_main_loop()->initialize();
		ok = true;
	}
	MainLoop *loop() const { return os.get_main_loop(); }
	~RunningEngine() {
		if (ok) {
			os.get_main_loop()->finalize();
			Main::cleanup();
		}
		std::filesystem::current_path(saved);
		std::filesystem::remove_all(root);
	}
};

void BM_MainIterationFixedFps(benchmark::State &state) {
	RunningEngine engine;
	if (!engine.ok) {
		state.SkipWithError("start-up failed");
		return;
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(Main::iteration());
	}
}
BENCHMARK(BM_MainIterationFixedFps);

// What a frame must do at the least, in the same engine: the main loop's
// process step and a flush of the deferred calls.
void BM_BareLoopProcessAndFlush(benchmark::State &state) {
	RunningEngine engine;
	if (!engine.ok) {
		state.SkipWithError("start-up failed");
		return;
	}
	MainLoop *loop = engine.loop();
	CallQueue *queue = MessageQueue::get_main_queue();
	for (auto _ : state) {
		benchmark::DoNotOptimize(loop->process(1.0 / 60.0));
		queue->flush();
	}
}
BENCHMARK(BM_BareLoopProcessAndFlush);

} // namespace
