#pragma once

// The rendering server that drives a renderer: it creates the renderer's
// components, forwards every call to the component that owns the object
// (at once on the server thread, through the command queue from any other),
// and draws the frames the main loop asks for.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "servers/rendering/rendering_server.h"

#include <atomic>

class RenderingServerDefault : public RenderingServer {
	VNCLASS(RenderingServerDefault, RenderingServer);

public:
	struct FrameProfileEntry {
		String name;
		double gpu_msec = 0.0; // milliseconds since the frame's first timestamp
		double cpu_msec = 0.0;
	};

private:
	RID test_cube_rid;

	// Guards the callback list and the profile copy: both are reached from
	// any thread while the server thread or the main thread walks them.
	BinaryMutex frame_lock;
	List<Callable> *frame_drawn_callbacks = nullptr;
	uint64_t frame_profile_frame_number = 0;
	Vector<FrameProfileEntry> frame_profile_entries;
	double frame_setup_time_ms = 0.0;

	bool gpu_profile_printing = false;
	HashMap<String, float> gpu_profile_task_totals; // milliseconds, insertion order
	uint64_t gpu_profile_period_start = 0;          // microseconds, 0 = not started
	uint32_t gpu_profile_frame_count = 0;

	// Read by every wrapper on any thread; the pump writes it once it runs.
	std::atomic<Thread::ID> server_thread_id{Thread::MAIN_ID};
	int64_t render_task_id = -1;
	std::atomic<bool> stop_requested{false};
	bool separate_render_thread = false;

	void _run_post_draw_steps();
	void _draw_frame(bool p_swap_buffers, double p_frame_step);
	void _update_gpu_profile();
	void _render_thread_loop();
	void _adopt_render_thread(int64_t p_task_id);
	void _request_render_thread_stop() { stop_requested = true; }
	void _create_components();
	void _destroy_components();
	void _invoke_callable(const Callable &p_callable);
	void _set_boot_image(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_stretch_mode, bool p_filter);
	static void _set_window_vsync_mode(int p_vsync_mode, int p_window);

protected:
	static void _bind_methods() {}

public:
	// The change counter: counted wrappers add to it from any thread, draw
	// resets it.
	static std::atomic<int32_t> changes;

	mutable CommandQueueMT command_queue;

	bool _on_server_thread() const { return Thread::get_caller_id() == server_thread_id.load(std::memory_order_acquire); }

#include "servers/rendering/rendering_server_default_ops.gen.inc"

	void init() override;
	void finish();
	void force_draw(bool p_swap_buffers = true, double p_frame_step = 0.0) override;
	void force_sync() override;
	bool has_changed() const override {
		return changes.load(std::memory_order_relaxed) > 0;
	}
	void request_frame_drawn_callback(const Callable &p_callback) override;
	double get_frame_setup_time_cpu() const override {
		return frame_setup_time_ms;
	}
	uint64_t get_rendering_info(RenderingInfo p_info) override;
	String get_video_adapter_name() const override;
	String get_video_adapter_vendor() const override;
	String get_video_adapter_api_version() const override;
	void set_timestamp_capture_enabled(bool p_enable);
	Vector<FrameProfileEntry> get_frame_profile();
	uint64_t get_frame_profile_frame();
	void enable_gpu_profile_printing(bool p_enable);
	RID get_test_cube() override;
	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_stretch_mode, bool p_filter = true) override;
	Color get_default_clear_color() override;
	void set_default_clear_color(const Color &p_color) override;
	bool has_feature(Features p_feature) const override {
		(void)p_feature;
		return false;
	}
	bool has_os_feature(const String &p_feature_name) const override;
	void set_debug_generate_wireframes(bool p_enable) override;
	void set_window_vsync_mode(int p_vsync_mode, int p_window);
	bool is_on_render_thread() override {
		return _on_server_thread();
	}
	void call_on_render_thread(const Callable &p_callback) override;
	void free_rid(RID p_object) override;
	// Offers the RID to the owners in a fixed order (server thread).
	void _free_rid(RID p_object);

	bool is_separate_render_thread() const {
		return separate_render_thread;
	}

	explicit RenderingServerDefault(bool p_separate_render_thread = false);
	~RenderingServerDefault() override;
};
