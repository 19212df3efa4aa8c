#include "servers/rendering/rendering_server_default.h"

#include "core/object/worker_thread_pool.h"
#include "core/variant/callable.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_server_globals.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test_rendering_server_default {

// A callable that runs a std::function, so tests can hand plain lambdas to
// the server's callback paths.
class FunctionCallable : public CallableCustom {
public:
	std::function<void()> function;
	bool fail = false;

	explicit FunctionCallable(std::function<void()> p_function, bool p_fail = false)
	    : function(std::move(p_function)), fail(p_fail) {}
	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "FunctionCallable"; }
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	StringName get_method() const override { return "run"; }
	bool is_valid() const override { return true; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (fail) {
			r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return;
		}
		function();
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

Callable make_callable(std::function<void()> p_function, bool p_fail = false) {
	return Callable(memnew(FunctionCallable(std::move(p_function), p_fail)));
}

// Utilities that report a fixed set of timestamps, and may report more on
// later reads of the count (a back end still recording while the server reads).
class ProfileUtilities : public RendererUtilities {
public:
	struct Stamp {
		const char *name;
		uint64_t cpu;
		uint64_t gpu;
	};
	std::vector<Stamp> stamps;
	mutable int count_reads = 0;
	uint32_t grow_after_first_read = 0;
	uint64_t frame = 0;
	std::vector<std::string> captured;

	bool free(RID) override { return false; }
	void capture_timestamp(const String &p_name) override { captured.push_back(p_name.utf8().get_data()); }
	uint32_t get_captured_timestamps_count() const override {
		return uint32_t(stamps.size()) + (count_reads++ > 0 ? grow_after_first_read : 0);
	}
	uint64_t get_captured_timestamps_frame() const override { return frame; }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return p_index < stamps.size() ? stamps[p_index].gpu : 0; }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return p_index < stamps.size() ? stamps[p_index].cpu : 0; }
	String get_captured_timestamp_name(uint32_t p_index) const override { return p_index < stamps.size() ? String(stamps[p_index].name) : String(); }
};

class RenderingServerDefaultTest : public ::testing::Test {
protected:
	RenderingServerDefault *server = nullptr;

	void SetUp() override {
		// The test runner's thread plays the engine's main thread.
		Thread::make_main_thread();
		RasterizerDummy::make_current();
		server = memnew(RenderingServerDefault(false));
		server->init();
	}
	void TearDown() override {
		server->force_sync();
		server->finish();
		memdelete(server);
		RendererCompositor::_create_func = nullptr;
	}
	void run_on_other_thread(const std::function<void()> &p_function) {
		std::thread other(p_function);
		other.join();
	}
};

TEST_F(RenderingServerDefaultTest, ComponentsExistAfterInitAndGoAfterFinish) {
	EXPECT_NE(RSG::rasterizer, nullptr);
	EXPECT_NE(RSG::utilities, nullptr);
	EXPECT_NE(RSG::texture_storage, nullptr);
	EXPECT_NE(RSG::viewport, nullptr);
	EXPECT_TRUE(server->is_on_render_thread());
	EXPECT_EQ(RenderingServer::get_singleton(), server);
	EXPECT_TRUE(server->is_class("RenderingServerDefault"));
	EXPECT_TRUE(server->is_class("RenderingServer"));
}

// Per wrapper: whether it counts as a change; each runs on the server thread.
TEST_F(RenderingServerDefaultTest, CountingWrappersMarkAChangeAndDrawResetsIt) {
	const RID viewport = server->viewport_create();
	const RID shader = server->shader_create();
	const RID material = server->material_create();
	const struct {
		const char *name;
		std::function<void()> call;
		bool counts;
	} cases[] = {
	    {"viewport_create", [&] { server->free_rid(server->viewport_create()); }, false},
	    {"shader_create", [&] { server->free_rid(server->shader_create()); }, false},
	    {"viewport_set_size", [&] { server->viewport_set_size(viewport, 8, 8); }, true},
	    {"viewport_set_active", [&] { server->viewport_set_active(viewport, false); }, true},
	    {"viewport_get_update_mode", [&] { server->viewport_get_update_mode(viewport); }, false},
	    {"viewport_get_render_info", [&] { server->viewport_get_render_info(viewport, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME); }, false},
	    {"shader_set_code", [&] { server->shader_set_code(shader, "shader_type spatial;"); }, true},
	    {"shader_get_code", [&] { server->shader_get_code(shader); }, false},
	    {"material_set_shader", [&] { server->material_set_shader(material, shader); }, true},
	    {"texture_get_path", [&] { server->texture_get_path(RID()); }, false},
	    {"get_video_adapter_name", [&] { server->get_video_adapter_name(); }, true},
	    {"call_on_render_thread", [&] { server->call_on_render_thread(make_callable([] {})); }, false},
	    {"free_rid", [&] { server->free_rid(RID()); }, false},
	};
	for (const auto &c : cases) {
		server->force_draw(false, 0.0);
		ASSERT_FALSE(server->has_changed()) << c.name;
		ErrorCapture capture; // bad RIDs are reported by the storages
		c.call();
		EXPECT_EQ(server->has_changed(), c.counts) << c.name;
	}
	server->force_draw(false, 0.0);
	EXPECT_FALSE(server->has_changed());
	server->free_rid(material);
	server->free_rid(shader);
	server->free_rid(viewport);
}

TEST_F(RenderingServerDefaultTest, CallsFromOtherThreadsWaitForTheServerThreadInOrder) {
	RID viewport;
	run_on_other_thread([&] {
		viewport = server->viewport_create();
		server->viewport_set_size(viewport, 64, 32);
		server->viewport_set_update_mode(viewport, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	});
	// A creation reserves its RID at once; the queued calls wait.
	EXPECT_TRUE(RSG::viewport->owns(viewport));
	EXPECT_TRUE(server->command_queue.is_pending());
	// A waited call on the server thread first runs what was queued before.
	EXPECT_EQ(server->viewport_get_update_mode(viewport), RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	EXPECT_EQ(RSG::viewport->get_viewport(viewport)->size, Size2i(64, 32));

	// A waited call from another thread returns after its record ran, here
	// run by this thread flushing meanwhile.
	std::atomic<bool> done{false};
	RenderingServer::ViewportUpdateMode seen = RenderingServer::VIEWPORT_UPDATE_DISABLED;
	std::thread other([&] {
		server->viewport_set_update_mode(viewport, RenderingServer::VIEWPORT_UPDATE_ONCE);
		seen = server->viewport_get_update_mode(viewport);
		done = true;
	});
	while (!done) {
		server->force_sync();
		std::this_thread::yield();
	}
	other.join();
	EXPECT_EQ(seen, RenderingServer::VIEWPORT_UPDATE_ONCE);
	server->free_rid(viewport);
}

TEST_F(RenderingServerDefaultTest, CreationOnTheServerThreadLeavesPendingCallsQueued) {
	const RID viewport = server->viewport_create();
	run_on_other_thread([&] { server->viewport_set_size(viewport, 16, 16); });
	const RID texture = server->texture_2d_create(Image::create_empty(4, 4, false, Image::FORMAT_RGBA8));
	EXPECT_TRUE(server->command_queue.is_pending());
	EXPECT_TRUE(RendererDummy::TextureStorage::get_singleton()->owns_texture(texture));
	EXPECT_EQ(RSG::viewport->get_viewport(viewport)->size, Size2i());
	server->force_sync();
	EXPECT_EQ(RSG::viewport->get_viewport(viewport)->size, Size2i(16, 16));
	server->free_rid(texture);
	server->free_rid(viewport);
}

TEST_F(RenderingServerDefaultTest, DrawOffTheMainThreadIsReportedAndDrawsNothing) {
	{
		ErrorCapture bad_rid;
		server->viewport_set_size(RID(), 1, 1); // a counted call
	}
	ASSERT_TRUE(server->has_changed());
	const uint64_t frame = RSG::rasterizer->get_frame_number();
	ErrorCapture capture;
	run_on_other_thread([&] { server->force_draw(true, 0.1); });
	ASSERT_GE(capture.count(), 1u);
	const ErrorReport &report = capture.reports.back();
	EXPECT_EQ(report.error, "Condition \"!Thread::is_main_thread()\" is true.");
	EXPECT_EQ(report.message, "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	EXPECT_EQ(RSG::rasterizer->get_frame_number(), frame);
	EXPECT_TRUE(server->has_changed());
}

TEST_F(RenderingServerDefaultTest, CallOnRenderThreadRunsPendingRecordsFirst) {
	const RID viewport = server->viewport_create();
	run_on_other_thread([&] { server->viewport_set_size(viewport, 32, 32); });
	Size2i seen;
	server->call_on_render_thread(make_callable([&] { seen = RSG::viewport->get_viewport(viewport)->size; }));
	EXPECT_EQ(seen, Size2i(32, 32));
	// From another thread it is queued and runs on the server thread.
	Thread::ID ran_on = 0;
	run_on_other_thread([&] { server->call_on_render_thread(make_callable([&] { ran_on = Thread::get_caller_id(); })); });
	EXPECT_EQ(ran_on, 0u);
	server->force_sync();
	EXPECT_EQ(ran_on, Thread::get_caller_id());
	server->free_rid(viewport);
}

TEST_F(RenderingServerDefaultTest, FrameDrawnCallbacksRunOnceAndAFailureIsReported) {
	std::vector<std::string> ran;
	server->request_frame_drawn_callback(make_callable([&] {
		ran.push_back("first");
		// Added while the list runs: runs in the same loop.
		server->request_frame_drawn_callback(make_callable([&] { ran.push_back("added"); }));
	}));
	server->request_frame_drawn_callback(make_callable([] {}, true));
	server->request_frame_drawn_callback(make_callable([&] { ran.push_back("after failure"); }));
	ErrorCapture capture;
	server->force_draw(false, 0.0);
	EXPECT_EQ(ran, (std::vector<std::string>{"first", "after failure", "added"}));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("Error calling frame drawn function: ", 0), 0u) << capture.reports[0].error;
	server->force_draw(false, 0.0);
	EXPECT_EQ(ran.size(), 3u);
}

TEST_F(RenderingServerDefaultTest, FrameDrawnCallbacksRequestedFromOtherThreadsDuringDrawsAllRunOnce) {
	std::atomic<int> calls{0};
	std::atomic<bool> stop{false};
	constexpr int per_thread = 300;
	std::vector<std::thread> threads;
	for (int t = 0; t < 3; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < per_thread; i++) {
				server->request_frame_drawn_callback(make_callable([&] { calls++; }));
			}
		});
	}
	std::thread drawer_stop([&] {
		for (std::thread &th : threads) {
			th.join();
		}
		stop = true;
	});
	while (!stop) {
		server->force_draw(false, 0.0);
	}
	drawer_stop.join();
	server->force_draw(false, 0.0);
	EXPECT_EQ(calls.load(), 3 * per_thread);
}

TEST_F(RenderingServerDefaultTest, MeshUsageListIsFilledWhenTheCallReturns) {
	std::vector<RID> meshes;
	for (int i = 0; i < 3; i++) {
		meshes.push_back(server->mesh_create());
	}
	std::atomic<bool> done{false};
	size_t listed = 0;
	std::thread other([&] {
		// The caller's list lives on its stack and goes at the end of the
		// scope: the server must have filled it before the call returns.
		List<RenderingServer::MeshInfo> list;
		server->mesh_list_usage(&list);
		listed = list.size();
		done = true;
	});
	while (!done) {
		server->force_sync();
		std::this_thread::yield();
	}
	other.join();
	EXPECT_EQ(listed, meshes.size());
	EXPECT_TRUE(server->has_changed());
	for (const RID &mesh : meshes) {
		server->free_rid(mesh);
	}
}

class RenderingServerDefaultProfileTest : public ::testing::Test {
protected:
	RenderingServerDefault *server = nullptr;
	ProfileUtilities utilities;

	void SetUp() override {
		// The test runner's thread plays the engine's main thread.
		Thread::make_main_thread();
		RasterizerDummy::make_current();
		server = memnew(RenderingServerDefault(false));
		server->init();
		// The profile reads the utilities the server holds.
		RSG::utilities = &utilities;
	}
	void TearDown() override {
		RSG::utilities = RSG::rasterizer->get_utilities();
		server->finish();
		memdelete(server);
		RendererCompositor::_create_func = nullptr;
	}
};

TEST_F(RenderingServerDefaultProfileTest, ProfileEntriesAreRelativeToTheFirstTimestamp) {
	utilities.stamps = {{"Prepare Render Frame", 1000, 2000000}, {"vp_begin_1", 1500, 2500000}, {"< end", 4000, 5001999}};
	utilities.frame = 7;
	server->set_timestamp_capture_enabled(true);
	server->force_draw(false, 0.0);
	const Vector<RenderingServerDefault::FrameProfileEntry> entries = server->get_frame_profile();
	ASSERT_EQ(entries.size(), 3);
	const double gpu[] = {0.0, 0.5, 3.001};
	const double cpu[] = {0.0, 0.5, 3.0};
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(entries[i].name, utilities.stamps[i].name);
		EXPECT_DOUBLE_EQ(entries[i].gpu_msec, gpu[i]) << i;
		EXPECT_DOUBLE_EQ(entries[i].cpu_msec, cpu[i]) << i;
	}
	EXPECT_EQ(server->get_frame_profile_frame(), 7u);
	// The drawing pass marks its outer timestamps while capturing.
	EXPECT_NE(std::find(utilities.captured.begin(), utilities.captured.end(), "> Render Viewports"), utilities.captured.end());

	// Capture off with timestamps present: the profile becomes empty.
	server->set_timestamp_capture_enabled(false);
	server->force_draw(false, 0.0);
	EXPECT_TRUE(server->get_frame_profile().is_empty());

	// No timestamps: the last entries stay, only the frame number moves.
	server->set_timestamp_capture_enabled(true);
	server->force_draw(false, 0.0);
	utilities.stamps.clear();
	utilities.frame = 9;
	server->force_draw(false, 0.0);
	EXPECT_EQ(server->get_frame_profile().size(), 3);
	EXPECT_EQ(server->get_frame_profile_frame(), 9u);
}

TEST_F(RenderingServerDefaultProfileTest, ACountThatGrowsWhileReadIsNotWrittenPastTheEntries) {
	utilities.stamps = {{"a", 0, 0}, {"b", 10, 10000}};
	utilities.grow_after_first_read = 5;
	server->set_timestamp_capture_enabled(true);
	server->force_draw(false, 0.0);
	// Sized once by the first read; a loop re-reading the count would write
	// five entries past the end.
	EXPECT_EQ(server->get_frame_profile().size(), 2);
}

TEST(RenderingServerDefaultThreadModelTest, SeparateModelRunsCallsOnThePumpInOrder) {
	Thread::make_main_thread();
	WorkerThreadPool pool(true);
	pool.init(4);
	RasterizerDummy::make_current();
	RenderingServerDefault *server = memnew(RenderingServerDefault(true));
	server->init();
	EXPECT_FALSE(server->is_on_render_thread());

	// Main-thread calls go through the queue too, in order.
	const RID viewport = server->viewport_create();
	for (int i = 1; i <= 50; i++) {
		server->viewport_set_size(viewport, i, i);
	}
	server->force_sync();
	// A waited call returns the value after every queued call ran.
	EXPECT_EQ(server->viewport_get_update_mode(viewport), RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
	Size2i size;
	Thread::ID ran_on = 0;
	server->call_on_render_thread(make_callable([&] {
		size = RSG::viewport->get_viewport(viewport)->size;
		ran_on = Thread::get_caller_id();
	}));
	server->force_sync();
	EXPECT_EQ(size, Size2i(50, 50));
	EXPECT_NE(ran_on, Thread::get_caller_id());

	// Draw only queues the frame; the next sync has it drawn.
	const uint64_t frame = RSG::rasterizer->get_frame_number();
	server->force_draw(false, 0.0);
	server->force_sync();
	EXPECT_EQ(RSG::rasterizer->get_frame_number(), frame + 1);

	server->free_rid(viewport);
	server->force_sync();
	server->finish();
	// The pump destroyed the components before it ended.
	EXPECT_EQ(RSG::rasterizer, nullptr);
	EXPECT_TRUE(server->is_on_render_thread());
	memdelete(server);
	RendererCompositor::_create_func = nullptr;
}

TEST(RenderingServerDefaultThreadModelTest, APumpThatYieldsLeavesOtherTasksToOtherWorkers) {
	Thread::make_main_thread();
	WorkerThreadPool pool(true);
	pool.init(2);
	RasterizerDummy::make_current();
	RenderingServerDefault *server = memnew(RenderingServerDefault(true));
	server->init();
	const RID viewport = server->viewport_create();
	server->force_sync();

	// Keep every other worker busy, so a queued task could only go to the
	// pump while it yields.
	std::atomic<bool> release{false};
	std::atomic<int> busy_started{0};
	const int workers = pool.get_thread_count();
	std::vector<WorkerThreadPool::TaskID> busy;
	for (int i = 0; i < workers - 1; i++) {
		busy.push_back(pool.add_task(make_callable([&] {
			                             busy_started++;
			                             while (!release) {
				                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
			                             }
		                             }),
		                             true));
	}
	while (busy_started < workers - 1) {
		std::this_thread::yield();
	}
	std::atomic<bool> on_pump{true};
	std::atomic<int> mode{-1};
	const WorkerThreadPool::TaskID task = pool.add_task(make_callable([&] {
		                                                    on_pump = server->is_on_render_thread();
		                                                    // A waited call: it needs the pump to run its record.
		                                                    mode = server->viewport_get_update_mode(viewport);
	                                                    }),
	                                                    true);
	server->force_sync(); // wakes the pump, which then yields again
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	release = true;
	pool.wait_for_task_completion(task);
	for (WorkerThreadPool::TaskID id : busy) {
		pool.wait_for_task_completion(id);
	}
	EXPECT_FALSE(on_pump.load());
	EXPECT_EQ(mode.load(), int(RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE));
	server->free_rid(viewport);
	server->force_sync();
	server->finish();
	memdelete(server);
	RendererCompositor::_create_func = nullptr;
}

} // namespace test_rendering_server_default
