#include "main/main.h"
#include "main/main_state.h"
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/extension/vnextension_manager.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "servers/audio/audio_server.h"
#include "servers/xr/xr_server.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

FrameStatistics frame_statistics;
FrameTimeSync frame_time_sync;

// The frame clock's view of the run time.
static const bool frame_clock_wired = [] {
	RefreshSmoother::smoothing_enabled = [] { return OS::get_singleton() && OS::get_singleton()->is_delta_smoothing_enabled(); };
	// V-Sync is the display server's; none reports it yet, so no snapping.
	RefreshSmoother::vsync_enabled = [] { return false; };
	FrameClock::jitter_fix = [] { return Engine::get_singleton() ? Engine::get_singleton()->get_physics_jitter_fix() : 0.5; };
	return true;
}();

bool Main::is_in_iteration() {
	return frame_statistics.iteration_depth > 0;
}

void Main::request_forced_redraw() {
	frame_statistics.forced_redraw_pending = true;
}

String Main::get_requested_rendering_driver() {
	return startup_options.rendering_driver;
}

static void flush_messages() {
	if (CallQueue *queue = MessageQueue::get_main_queue()) {
		queue->flush();
	}
}

bool Main::iteration() {
	FrameStatistics &stats = frame_statistics;
	const StartupOptions &o = startup_options;
	stats.iteration_depth++;
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	MainLoop *main_loop = os->get_main_loop();

	const uint64_t ticks = os->get_ticks_usec();
	engine->frame_ticks = ticks;
	frame_time_sync.set_current_ticks(int64_t(ticks));
	frame_time_sync.set_forced_fps(o.fixed_fps);
	const uint32_t elapsed = uint32_t(ticks - stats.last_frame_ticks);

	const int tick_rate = MAX(engine->get_physics_ticks_per_second(), 1);
	const double physics_step = 1.0 / tick_rate;
	const double time_scale = engine->get_time_scale();
	const FrameTiming timing = frame_time_sync.advance(physics_step, tick_rate);
	engine->process_step = timing.process_delta;
	engine->physics_interpolation_fraction = timing.physics_fraction;
	stats.last_frame_ticks = ticks;
	stats.fps_window_usec += elapsed;

	// A fixed rate runs every step it owes; otherwise the process step gives
	// back the time of the steps dropped over the cap.
	double process_step = timing.process_delta;
	int physics_steps = timing.physics_step_count;
	const int max_steps = engine->get_max_physics_steps_per_frame();
	if (frame_time_sync.forced_fps == -1 && physics_steps > max_steps) {
		process_step -= (physics_steps - max_steps) * physics_step;
		physics_steps = max_steps;
	}

	Input *input = Input::get_singleton();
	const bool agile = input && input->is_agile_event_flushing();
	const double physics_time = physics_step * time_scale;
	bool exit = false;
	uint64_t longest_physics_usec = 0;
	for (int i = 0; i < physics_steps; i++) {
		if (agile) {
			input->flush_buffered_events();
		}
		engine->in_physics_frame = true;
		engine->physics_frames++;
		const uint64_t step_begin = os->get_ticks_usec();
		PhysicsServer3D *physics_3d = PhysicsServer3D::get_singleton();
		PhysicsServer2D *physics_2d = PhysicsServer2D::get_singleton();
		if (main_loop) {
			main_loop->iteration_prepare();
		}
		if (physics_3d) {
			physics_3d->sync();
			physics_3d->flush_queries();
		}
		if (physics_2d) {
			physics_2d->sync();
			physics_2d->flush_queries();
		}
		if (main_loop && main_loop->physics_process(physics_time)) {
			if (physics_3d) {
				physics_3d->end_sync();
			}
			if (physics_2d) {
				physics_2d->end_sync();
			}
			engine->in_physics_frame = false;
			exit = true;
			break;
		}
		const uint64_t nav_begin = os->get_ticks_usec();
		if (NavigationServer2D *navigation = NavigationServer2D::get_singleton()) {
			navigation->physics_process(physics_time);
		}
		if (NavigationServer3D *navigation = NavigationServer3D::get_singleton()) {
			navigation->physics_process(physics_time);
		}
		stats.max_navigation_usec = MAX(stats.max_navigation_usec, os->get_ticks_usec() - nav_begin);
		flush_messages();
		if (physics_3d) {
			physics_3d->end_sync();
			physics_3d->step(float(physics_time));
		}
		if (physics_2d) {
			physics_2d->end_sync();
			physics_2d->step(float(physics_time));
		}
		flush_messages();
		if (main_loop) {
			main_loop->iteration_end();
		}
		const uint64_t step_usec = os->get_ticks_usec() - step_begin;
		longest_physics_usec = MAX(longest_physics_usec, step_usec);
		stats.max_physics_usec = MAX(stats.max_physics_usec, step_usec);
		engine->in_physics_frame = false;
	}
	if (agile) {
		input->flush_buffered_events();
	}

	const uint64_t process_begin = os->get_ticks_usec();
	if (main_loop && main_loop->process(process_step * time_scale)) {
		exit = true;
	}
	flush_messages();
	if (NavigationServer2D *navigation = NavigationServer2D::get_singleton()) {
		navigation->process(process_step * time_scale);
	}
	if (NavigationServer3D *navigation = NavigationServer3D::get_singleton()) {
		navigation->process(process_step * time_scale);
	}

	const uint64_t frame_end = os->get_ticks_usec();
	const uint64_t process_usec = frame_end - process_begin;
	stats.max_process_usec = MAX(stats.max_process_usec, process_usec);

	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->call_frame_callbacks();
	}
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		if (ScriptLanguage *language = ScriptServer::get_language(i)) {
			language->frame();
		}
	}
	if (XRServer *xr = XRServer::get_singleton()) {
		xr->process_interfaces();
	}
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->update();
	}
	if (EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->iteration(frame_end - ticks, process_usec, longest_physics_usec, physics_step);
	}

	stats.fps_frame_count++;
	engine->process_frames++;
	if (stats.fps_window_usec > 1000000) {
		if (stats.fps_reports_to_skip > 0) {
			stats.fps_reports_to_skip--;
		} else if (o.print_fps_requested || bool(ProjectSettings::get_singleton()->get_setting_with_override("debug/settings/stdout/print_fps"))) {
			print_line(vformat("Project FPS: %d (%s mspf)", stats.fps_frame_count, String::num(1000.0 / stats.fps_frame_count).pad_decimals(2)));
		}
		engine->frames_per_second = stats.fps_frame_count;
		if (Performance *performance = Performance::get_singleton()) {
			performance->set_process_seconds(stats.max_process_usec / 1000000.0);
			performance->set_physics_seconds(stats.max_physics_usec / 1000000.0);
			performance->set_navigation_seconds(stats.max_navigation_usec / 1000000.0);
		}
		stats.max_process_usec = 0;
		stats.max_physics_usec = 0;
		stats.max_navigation_usec = 0;
		stats.fps_window_usec %= 1000000;
		stats.fps_frame_count = 0;
	}
	stats.iteration_depth--;

	if (o.quit_after != 0 && engine->get_process_frames() >= uint64_t(o.quit_after)) {
		exit = true;
	}
	if (frame_time_sync.forced_fps != -1) {
		return exit;
	}
	// No window can draw before the display server offers one.
	os->add_frame_delay(false, false);
	return exit;
}
