#include "servers/rendering/rendering_server_default.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/display/display_server.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

std::atomic<int32_t> RenderingServerDefault::changes{0};

// Microseconds; 0 before the OS object exists (a server built by a test).
static uint64_t _ticks_usec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

RenderingServerDefault::RenderingServerDefault(bool p_separate_render_thread) {
	command_queue.reserve(65536);
	// Every rendering setting exists before anything asks the server.
	RenderingServer::init();
	separate_render_thread = p_separate_render_thread;
}

RenderingServerDefault::~RenderingServerDefault() {
	memdelete_notnull(frame_drawn_callbacks);
}

// --- Start and end ------------------------------------------------------------

void RenderingServerDefault::init() {
	if (!separate_render_thread) {
		server_thread_id = Thread::MAIN_ID;
		_create_components();
		return;
	}
	print_verbose("RenderingServerWrapMT: Starting render thread");
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_NULL(pool);
	const int64_t task = pool->add_pump_task(callable_mp(this, &RenderingServerDefault::_render_thread_loop), "Rendering Server pump task");
	command_queue.set_pump_task(task);
	command_queue.push_command(this, &RenderingServerDefault::_adopt_render_thread, task);
	command_queue.push_command_and_wait(this, &RenderingServerDefault::_create_components);
}

void RenderingServerDefault::finish() {
	if (!separate_render_thread) {
		_destroy_components();
		return;
	}
	command_queue.push_command(this, &RenderingServerDefault::_destroy_components);
	command_queue.push_command(this, &RenderingServerDefault::_request_render_thread_stop);
	if (render_task_id != -1) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(render_task_id);
		render_task_id = -1;
	}
	command_queue.set_pump_task(-1);
	server_thread_id = Thread::MAIN_ID;
}

void RenderingServerDefault::_render_thread_loop() {
	while (!stop_requested.load()) {
		WorkerThreadPool::get_singleton()->yield();
		command_queue.flush_command_queue();
	}
}

void RenderingServerDefault::_adopt_render_thread(int64_t p_task_id) {
	server_thread_id = Thread::get_caller_id();
	render_task_id = p_task_id;
}

void RenderingServerDefault::_create_components() {
	RSG::threaded = separate_render_thread;
	RSG::canvas = memnew(RendererCanvasCull);
	RSG::viewport = memnew(RendererViewport);
	RendererSceneCull *scene = memnew(RendererSceneCull);
	RSG::scene = scene;
	RSG::rasterizer = RendererCompositor::create();
	ERR_FAIL_NULL(RSG::rasterizer);
	RSG::utilities = RSG::rasterizer->get_utilities();
	RSG::rasterizer->initialize();
	RSG::light_storage = RSG::rasterizer->get_light_storage();
	RSG::material_storage = RSG::rasterizer->get_material_storage();
	RSG::mesh_storage = RSG::rasterizer->get_mesh_storage();
	RSG::particles_storage = RSG::rasterizer->get_particles_storage();
	RSG::texture_storage = RSG::rasterizer->get_texture_storage();
	RSG::canvas_render = RSG::rasterizer->get_canvas();
	scene->set_scene_render(RSG::rasterizer->get_scene());
}

void RenderingServerDefault::_destroy_components() {
	if (test_cube_rid.is_valid()) {
		free_rid(test_cube_rid);
		test_cube_rid = RID();
	}
	if (RSG::canvas) {
		// Reports what the scene left alive, by kind.
		RSG::canvas->finalize();
		memdelete(RSG::canvas);
		RSG::canvas = nullptr;
	}
	if (RSG::rasterizer) {
		RSG::rasterizer->finalize();
	}
	memdelete_notnull(RSG::viewport);
	RSG::viewport = nullptr;
	// The culler hands its geometry instances back to the back end's scene
	// renderer, so it goes while that renderer still exists.
	memdelete_notnull(RSG::scene);
	RSG::scene = nullptr;
	memdelete_notnull(RSG::rasterizer);
	RSG::rasterizer = nullptr;
	RSG::utilities = nullptr;
	RSG::light_storage = nullptr;
	RSG::material_storage = nullptr;
	RSG::mesh_storage = nullptr;
	RSG::particles_storage = nullptr;
	RSG::texture_storage = nullptr;
	RSG::canvas_render = nullptr;
}

// --- Frames -------------------------------------------------------------------

void RenderingServerDefault::force_sync() {
	if (separate_render_thread) {
		command_queue.wait_for_drain();
	} else {
		command_queue.flush_command_queue();
	}
}

void RenderingServerDefault::force_draw(bool p_swap_buffers, double p_frame_step) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	emit_signal(SNAME("frame_pre_draw"));
	changes.store(0, std::memory_order_relaxed);
	if (separate_render_thread) {
		command_queue.push_command(this, &RenderingServerDefault::_draw_frame, p_swap_buffers, p_frame_step);
	} else {
		_draw_frame(p_swap_buffers, p_frame_step);
	}
}

void RenderingServerDefault::_draw_frame(bool p_swap_buffers, double p_frame_step) {
	ERR_FAIL_NULL(RSG::rasterizer);
	RSG::rasterizer->begin_frame(p_frame_step);
	const bool capturing = RSG::utilities->capturing_timestamps();
	if (capturing) {
		RSG::utilities->capture_timestamps_begin();
	}
	const uint64_t t0 = _ticks_usec();
	if (capturing) {
		RSG::utilities->capture_timestamp("Prepare Render Frame");
	}
	// XR runs its pre-render step after the frame began: the frame owns
	// the order.
	if (XRServer::get_singleton()) {
		XRServer::get_singleton()->pre_render_interfaces();
	}
	if (RSG::scene) {
		RSG::scene->update();
	}
	if (RSG::canvas) {
		RSG::canvas->update_dirty_items();
	}
	RSG::utilities->update_dirty_resources();
	const uint64_t t1 = _ticks_usec();
	frame_setup_time_ms = double(t1 - t0) / 1000.0;

	if (RSG::scene) {
		RSG::scene->render_probes();
	}
	RSG::viewport->draw_all_viewports(p_swap_buffers);
	RSG::rasterizer->end_frame(p_swap_buffers);
	if (XRServer::get_singleton()) {
		XRServer::get_singleton()->end_frame_interfaces();
	}
	if (RSG::canvas) {
		RSG::canvas->update_visibility_notifiers();
	}
	if (RSG::scene) {
		RSG::scene->update_visibility_notifiers();
	}

	if (separate_render_thread) {
		CallQueue *queue = MessageQueue::get_current_queue();
		if (queue) {
			queue->push_callable(callable_mp(this, &RenderingServerDefault::_run_post_draw_steps));
		}
	} else {
		_run_post_draw_steps();
	}

	const uint32_t count = RSG::utilities->get_captured_timestamps_count();
	if (count != 0) {
		Vector<FrameProfileEntry> entries;
		if (capturing) {
			entries.resize(count);
		}
		const uint64_t base_gpu = RSG::utilities->get_captured_timestamp_gpu_time(0);
		const uint64_t base_cpu = RSG::utilities->get_captured_timestamp_cpu_time(0);
		// The count is read once: the vector was sized by it.
		for (uint32_t i = 0; i < count; i++) {
			const uint64_t cpu = RSG::utilities->get_captured_timestamp_cpu_time(i);
			const uint64_t gpu = RSG::utilities->get_captured_timestamp_gpu_time(i);
			const String name = RSG::utilities->get_captured_timestamp_name(i);
			if (name.begins_with("vp_")) {
				RSG::viewport->handle_viewport_timestamp(name, cpu, gpu);
			}
			if (capturing) {
				FrameProfileEntry &entry = entries.write[i];
				entry.gpu_msec = double((gpu - base_gpu) / 1000) / 1000.0;
				entry.cpu_msec = double(cpu - base_cpu) / 1000.0;
				entry.name = name;
			}
		}
		MutexLock lock(frame_lock);
		frame_profile_entries = entries;
	}
	{
		MutexLock lock(frame_lock);
		frame_profile_frame_number = RSG::utilities->get_captured_timestamps_frame();
	}
	if (gpu_profile_printing) {
		_update_gpu_profile();
	}
	RSG::utilities->update_memory_info();
}

void RenderingServerDefault::_update_gpu_profile() {
	if (gpu_profile_period_start == 0) {
		gpu_profile_period_start = _ticks_usec();
	}
	const Vector<FrameProfileEntry> entries = get_frame_profile();
	for (int i = 0; i + 1 < entries.size(); i++) {
		const String &name = entries[i].name;
		if (name.begins_with("<") || name.begins_with(">")) {
			continue;
		}
		const double step = entries[i + 1].gpu_msec - entries[i].gpu_msec;
		float *total = gpu_profile_task_totals.getptr(name);
		if (total) {
			*total = float(double(*total) + step);
		} else {
			gpu_profile_task_totals.insert(name, float(step));
		}
	}
	const double frame_total = entries.is_empty() ? 0.0 : entries[entries.size() - 1].gpu_msec;
	gpu_profile_frame_count++;
	const uint64_t now = _ticks_usec();
	if (now - gpu_profile_period_start > 1000000) {
		print_line("GPU PROFILE (total " + String::num(frame_total) + "ms): ");
		for (const KeyValue<String, float> &E : gpu_profile_task_totals) {
			const double average = double(E.value) / gpu_profile_frame_count;
			if (average > double(0.01f)) {
				print_line("\t-" + E.key + ": " + String::num(average) + "ms");
			}
		}
		gpu_profile_task_totals.clear();
		gpu_profile_frame_count = 0;
		gpu_profile_period_start = now;
	}
}

void RenderingServerDefault::_run_post_draw_steps() {
	while (true) {
		Callable callback;
		{
			// Callbacks may be requested from any thread while this runs:
			// take one out under the lock and call it outside.
			MutexLock lock(frame_lock);
			if (frame_drawn_callbacks == nullptr || frame_drawn_callbacks->is_empty()) {
				break;
			}
			callback = frame_drawn_callbacks->front()->get();
			frame_drawn_callbacks->erase(frame_drawn_callbacks->front());
		}
		Variant ret;
		Callable::CallError ce;
		callback.callp(nullptr, 0, ret, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_PRINT("Error calling frame drawn function: " + Variant::get_call_error_text(callback.get_object(), callback.get_method(), nullptr, 0, ce));
		}
	}
	emit_signal(SNAME("frame_post_draw"));
}

void RenderingServerDefault::request_frame_drawn_callback(const Callable &p_callback) {
	MutexLock lock(frame_lock);
	if (frame_drawn_callbacks == nullptr) {
		frame_drawn_callbacks = memnew(List<Callable>);
	}
	frame_drawn_callbacks->push_back(p_callback);
}

Vector<RenderingServerDefault::FrameProfileEntry> RenderingServerDefault::get_frame_profile() {
	MutexLock lock(frame_lock);
	return frame_profile_entries;
}

uint64_t RenderingServerDefault::get_frame_profile_frame() {
	MutexLock lock(frame_lock);
	return frame_profile_frame_number;
}

void RenderingServerDefault::set_timestamp_capture_enabled(bool p_enable) {
	if (RSG::utilities) {
		RSG::utilities->timestamp_capture = p_enable;
	}
}

void RenderingServerDefault::enable_gpu_profile_printing(bool p_enable) {
	gpu_profile_printing = p_enable;
	set_timestamp_capture_enabled(p_enable);
}

// --- Server-wide calls ----------------------------------------------------------

uint64_t RenderingServerDefault::get_rendering_info(RenderingInfo p_info) {
	switch (p_info) {
	case RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME:
		return uint64_t(int64_t(RSG::viewport->total_objects_drawn));
	case RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME:
		return uint64_t(int64_t(RSG::viewport->total_primitives_drawn));
	case RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME:
		return uint64_t(int64_t(RSG::viewport->total_draw_calls));
	default:
		return RSG::utilities ? RSG::utilities->get_rendering_info(int(p_info)) : 0;
	}
}

String RenderingServerDefault::get_video_adapter_name() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	String ret;
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		return RSG::utilities->get_video_adapter_name();
	}
	command_queue.push_command_with_result(RSG::utilities, &RendererUtilities::get_video_adapter_name, &ret);
	return ret;
}

String RenderingServerDefault::get_video_adapter_vendor() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	String ret;
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		return RSG::utilities->get_video_adapter_vendor();
	}
	command_queue.push_command_with_result(RSG::utilities, &RendererUtilities::get_video_adapter_vendor, &ret);
	return ret;
}

String RenderingServerDefault::get_video_adapter_api_version() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	String ret;
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		return RSG::utilities->get_video_adapter_api_version();
	}
	command_queue.push_command_with_result(RSG::utilities, &RendererUtilities::get_video_adapter_api_version, &ret);
	return ret;
}

RID RenderingServerDefault::get_test_cube() {
	if (test_cube_rid.is_null()) {
		test_cube_rid = _build_test_cube();
	}
	return test_cube_rid;
}

void RenderingServerDefault::_set_boot_image(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_stretch_mode, bool p_filter) {
	// The dummy back end shows nothing; a drawing back end adds its splash here.
	(void)p_image;
	(void)p_color;
	(void)p_stretch_mode;
	(void)p_filter;
}

void RenderingServerDefault::set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_stretch_mode, bool p_filter) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		_set_boot_image(p_image, p_color, p_stretch_mode, p_filter);
		return;
	}
	command_queue.push_command_and_wait(this, &RenderingServerDefault::_set_boot_image, p_image, p_color, p_stretch_mode, p_filter);
}

static Color default_clear_color = Color(0.3f, 0.3f, 0.3f, 1.0f);

Color RenderingServerDefault::get_default_clear_color() {
	return default_clear_color;
}

void RenderingServerDefault::set_default_clear_color(const Color &p_color) {
	default_clear_color = p_color;
}

bool RenderingServerDefault::has_os_feature(const String &p_feature_name) const {
	return RSG::utilities ? RSG::utilities->has_os_feature(p_feature_name) : false;
}

void RenderingServerDefault::set_debug_generate_wireframes(bool p_enable) {
	if (RSG::utilities) {
		RSG::utilities->set_debug_generate_wireframes(p_enable);
	}
}

void RenderingServerDefault::_set_window_vsync_mode(int p_vsync_mode, int p_window) {
	DisplayServer *display = DisplayServer::get_singleton();
	ERR_FAIL_NULL(display);
	display->window_set_vsync_mode(DisplayServer::VSyncMode(p_vsync_mode), DisplayServer::WindowID(p_window));
}

void RenderingServerDefault::set_window_vsync_mode(int p_vsync_mode, int p_window) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		_set_window_vsync_mode(p_vsync_mode, p_window);
		return;
	}
	command_queue.push_command(RSG::viewport, &RendererViewport::forward_window_vsync_mode, p_vsync_mode, p_window);
}

void RenderingServerDefault::_invoke_callable(const Callable &p_callable) {
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(nullptr, 0, ret, ce);
}

void RenderingServerDefault::call_on_render_thread(const Callable &p_callback) {
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		_invoke_callable(p_callback);
		return;
	}
	command_queue.push_command(this, &RenderingServerDefault::_invoke_callable, p_callback);
}

// --- Freeing --------------------------------------------------------------------

void RenderingServerDefault::free_rid(RID p_object) {
	if (_on_server_thread()) {
		command_queue.flush_command_queue_if_pending();
		_free_rid(p_object);
		return;
	}
	command_queue.push_command(this, &RenderingServerDefault::_free_rid, p_object);
}

void RenderingServerDefault::_free_rid(RID p_object) {
	if (p_object.is_null()) {
		return;
	}
	if (RSG::utilities && RSG::utilities->free(p_object)) {
		return;
	}
	if (RSG::canvas && RSG::canvas->free(p_object)) {
		return;
	}
	if (RSG::viewport && RSG::viewport->free(p_object)) {
		return;
	}
	if (RSG::scene) {
		RSG::scene->free(p_object);
	}
}
