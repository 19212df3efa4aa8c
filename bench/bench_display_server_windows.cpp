// The Windows display server's pump: process_events on an empty queue
// against a bare PeekMessageW, and a burst of 10k key messages through the
// pump and the key conversion against making the same key events directly.

#include "bench/bench_variant_setup.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/thread.h"
#include "platform/windows/display_server_windows.h"
#include "platform/windows/os_windows.h"
#include "platform/windows/win32/win32_time.h"
#include "platform/windows/win32/win32_user.h"
#include "platform/windows/win32/win32_user_test.h"

#include <benchmark/benchmark.h>

namespace bench_display_server_windows {

constexpr int BURST = 10000;       // key messages per iteration
constexpr int TAPS_PER_PUMP = 170; // 510 records: what one pump's buffer holds

struct Environment {
	OS_Windows os{nullptr};
	Input *input = nullptr;
	DisplayServerWindows *ds = nullptr;
	Environment() {
		Thread::make_main_thread();
		os.initialize();
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		Error err;
		ds = static_cast<DisplayServerWindows *>(DisplayServerWindows::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(640, 480), DisplayServer::SCREEN_PRIMARY, 0, 0, err));
		ds->show_window(DisplayServer::MAIN_WINDOW_ID);
		for (int i = 0; i < 20; i++) {
			ds->process_events();
			Sleep(2);
		}
	}
	~Environment() {
		memdelete(ds);
		memdelete(input);
		os.finalize();
		os.finalize_core();
	}
};

static Environment &environment() {
	static Environment env;
	return env;
}

static void BM_ProcessEventsEmptyQueue(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		env.ds->process_events();
	}
}
BENCHMARK(BM_ProcessEventsEmptyQueue);

static void BM_PeekMessageEmptyQueue(benchmark::State &state) {
	environment();
	MSG msg;
	for (auto _ : state) {
		benchmark::DoNotOptimize(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
	}
}
BENCHMARK(BM_PeekMessageEmptyQueue);

static void BM_KeyBurstThroughPump(benchmark::State &state) {
	Environment &env = environment();
	INPUT tap[2] = {};
	tap[0].type = tap[1].type = INPUT_KEYBOARD;
	tap[0].ki.wVk = tap[1].ki.wVk = 'A';
	tap[1].ki.dwFlags = KEYEVENTF_KEYUP;
	for (auto _ : state) {
		// Each tap is three messages (down, its character, up).
		for (int sent = 0; sent < BURST; sent += 3 * TAPS_PER_PUMP) {
			for (int i = 0; i < TAPS_PER_PUMP; i++) {
				SendInput(2, tap, sizeof(INPUT));
			}
			env.ds->process_events();
		}
	}
	state.SetItemsProcessed(state.iterations() * BURST);
}
BENCHMARK(BM_KeyBurstThroughPump)->Unit(benchmark::kMillisecond);

static void BM_KeyEventsDirect(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		// The two key events each tap becomes, made and parsed directly.
		for (int i = 0; i < BURST / 3 * 2; i++) {
			Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
			k->set_window_id(0);
			k->set_pressed((i & 1) == 0);
			k->set_keycode(Key::A);
			k->set_physical_keycode(Key::A);
			k->set_key_label(Key::A);
			k->set_unicode((i & 1) == 0 ? U'a' : 0);
			env.input->parse_input_event(Ref<InputEvent>(k.ptr()));
		}
		env.input->flush_buffered_events();
	}
	state.SetItemsProcessed(state.iterations() * BURST);
}
BENCHMARK(BM_KeyEventsDirect)->Unit(benchmark::kMillisecond);

} // namespace bench_display_server_windows
