#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/vformat.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>

namespace resource_loader_tasks {

// Counts "changed" notifications it receives.
class ChangeWatcher : public Object {
	VNCLASS(ChangeWatcher, Object);

public:
	std::atomic<int> hits{ 0 };
	void hit() { hits++; }
};

// A format loader whose loads may be held until the test lets them end,
// safe to call from several threads.
class GatedLoader : public ResourceFormatLoader {
	VNCLASS(GatedLoader, ResourceFormatLoader);

public:
	std::atomic<int> load_calls{ 0 };
	std::atomic<bool> gated{ false };
	Semaphore entered; // posted when a gated load has started
	Semaphore gate;    // a gated load waits for one post
	std::function<Ref<Resource>(const String &, Error *)> on_load;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		VN_UNUSED(p_original_path);
		VN_UNUSED(p_use_sub_threads);
		VN_UNUSED(p_cache_mode);
		const int call = ++load_calls;
		if (gated) {
			if (r_progress) {
				*r_progress = 0.5f;
			}
			entered.post();
			gate.wait();
		}
		if (on_load) {
			return on_load(p_path, r_error);
		}
		*r_error = OK;
		return Ref<Resource>(SampleResource::make(call).ptr());
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("gated"); }
};

class ResourceLoaderTasksTest : public ::testing::Test {
protected:
	WorkerThreadPool pool{ true };
	ScopedLoaders loaders;
	Ref<GatedLoader> loader = Ref<GatedLoader>(memnew(GatedLoader));

	void SetUp() override {
		Thread::make_main_thread();
		pool.init(2);
		loaders.add(loader);
	}
	void TearDown() override { ResourceLoader::clear_load_tasks(); }
};

// A load made by a pool task that is not a load task itself.
struct PoolLoad {
	String path;
	Ref<Resource> loaded;
	static void run(void *p_job) {
		PoolLoad *job = static_cast<PoolLoad *>(p_job);
		job->loaded = ResourceLoader::load(job->path);
	}
};

int64_t value_of(const Ref<Resource> &p_resource) {
	const SampleResource *sample = Object::cast_to<SampleResource>(p_resource.ptr());
	return sample ? sample->value : -1;
}

TEST_F(ResourceLoaderTasksTest, RequestsOfOnePathShareATokenUntilEveryOneIsCollected) {
	loader->gated = true;
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://shared.gated"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://shared.gated"), OK);
	loader->entered.wait();

	float progress = -1.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://shared.gated", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.5f);
	loader->gate.post();

	Error err = ERR_BUG;
	const Ref<Resource> first = ResourceLoader::load_threaded_get("res://shared.gated", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://shared.gated", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://shared.gated", &err), first);
	EXPECT_EQ(loader->load_calls, 1);

	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://shared.gated", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://shared.gated"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_EQ(first->get_path(), "res://shared.gated");
	EXPECT_EQ(ResourceCache::get_ref("res://shared.gated"), first);
}

TEST_F(ResourceLoaderTasksTest, CachedPathIsLoadedAtOnceWithoutWork) {
	const Ref<SampleResource> cached = SampleResource::make(7, "res://cached.gated");
	loader->gated = true; // a load started now would never end
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://cached.gated"), OK);
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://cached.gated", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://cached.gated").ptr(), cached.ptr());
	EXPECT_EQ(loader->load_calls, 0);
}

TEST_F(ResourceLoaderTasksTest, NothingLoadedIsAFailureEvenWhenTheLoaderSaysOk) {
	loader->on_load = [](const String &, Error *r_error) {
		*r_error = OK;
		return Ref<Resource>();
	};
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://empty.gated", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://empty2.gated"), OK);
	err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://empty2.gated", &err).is_null());
	EXPECT_EQ(err, FAILED);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://empty2.gated"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

TEST_F(ResourceLoaderTasksTest, IgnoringLoadOfAPathInProgressRunsDetached) {
	Ref<Resource> inner;
	loader->on_load = [&](const String &p_path, Error *r_error) {
		*r_error = OK;
		if (inner.is_null()) {
			inner = Ref<Resource>(SampleResource::make(-2).ptr()); // taken before the nested load asks
			inner = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		}
		return Ref<Resource>(SampleResource::make(1).ptr());
	};
	const Ref<Resource> outer = ResourceLoader::load("res://detached.gated");
	ASSERT_TRUE(outer.is_valid());
	ASSERT_TRUE(inner.is_valid());
	EXPECT_NE(inner, outer);
	EXPECT_EQ(inner->get_path(), "res://detached.gated");
	EXPECT_EQ(ResourceCache::get_ref("res://detached.gated"), outer);
	EXPECT_EQ(loader->load_calls, 2);
}

TEST_F(ResourceLoaderTasksTest, LoadInsideAPoolTaskRunsAsATaskOfItsOwn) {
	std::atomic<int64_t> loading_task{ 0 };
	loader->on_load = [&](const String &, Error *r_error) {
		loading_task = WorkerThreadPool::get_singleton()->get_caller_task_id();
		*r_error = OK;
		return Ref<Resource>(SampleResource::make(3).ptr());
	};
	PoolLoad job{ "res://in_task.gated", Ref<Resource>() };
	const WorkerThreadPool::TaskID outer = pool.add_native_task(&PoolLoad::run, &job, false, String());
	pool.wait_for_task_completion(outer);
	const Ref<Resource> loaded = job.loaded;
	EXPECT_EQ(value_of(loaded), 3);
	EXPECT_NE(loading_task.load(), int64_t(outer));
	EXPECT_NE(loading_task.load(), int64_t(WorkerThreadPool::INVALID_TASK_ID));
}

// "changed" during a load off the main thread goes to the load: recorded
// connections are called by emissions and made real on the main thread.
// A load collected by a pool task while the main thread waits for that
// task must not wait for the main thread in turn.
TEST_F(ResourceLoaderTasksTest, ChangedConnectionsOfWorkerLoadsReachTheMainThreadWhileItWaits) {
	MessageQueue queue;
	ChangeWatcher *watcher = memnew(ChangeWatcher);
	const Callable on_changed = callable_mp(watcher, &ChangeWatcher::hit);
	loader->on_load = [&](const String &, Error *r_error) {
		Ref<Resource> res(SampleResource::make(5).ptr());
		res->connect_changed(on_changed);
		res->connect_changed(on_changed); // once only
		res->emit_changed();
		*r_error = OK;
		return res;
	};
	PoolLoad job{ "res://watched.gated", Ref<Resource>() };
	const WorkerThreadPool::TaskID task = pool.add_native_task(&PoolLoad::run, &job, false, String());
	EXPECT_EQ(pool.wait_for_task_completion(task), OK);
	Ref<Resource> loaded = job.loaded;
	job.loaded.unref();
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(watcher->hits, 1) << "the emission inside the load reached the recorded callable";
	EXPECT_FALSE(loaded->is_connected(SNAME("changed"), on_changed));

	queue.flush();
	EXPECT_TRUE(loaded->is_connected(SNAME("changed"), on_changed));
	loaded->emit_changed();
	EXPECT_EQ(watcher->hits, 2);
	loaded->disconnect_changed(on_changed);
	loaded.unref();
	memdelete(watcher);
}

TEST_F(ResourceLoaderTasksTest, LoadsStayWholeWhileTheRegistryChanges) {
	struct Job {
		std::atomic<int> loaded{ 0 };
		std::atomic<int> unrecognised{ 0 };
		static void run(void *p_job, uint32_t p_index) {
			Job *job = static_cast<Job *>(p_job);
			Error err = OK;
			const Ref<Resource> res = ResourceLoader::load(vformat("res://busy_%d.gated", int(p_index)), "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
			(res.is_valid() ? job->loaded : job->unrecognised)++;
			EXPECT_TRUE(res.is_valid() ? err == OK : err == ERR_FILE_UNRECOGNIZED);
		}
	} job;
	const int loads = 200;
	ErrorCapture quiet; // loads that find no loader report it
	const WorkerThreadPool::GroupID group = pool.add_function_group_task(&Job::run, &job, loads);
	const Ref<ResourceFormatLoader> churn(memnew(GatedLoader));
	const Ref<ResourceFormatLoader> main_loader(loader.ptr());
	for (int i = 0; i < 200; i++) {
		ResourceLoader::add_resource_format_loader(churn, i % 2 == 0);
		ResourceLoader::remove_resource_format_loader(main_loader);
		ResourceLoader::add_resource_format_loader(main_loader);
		ResourceLoader::remove_resource_format_loader(churn);
	}
	pool.wait_for_group_task_completion(group);
	EXPECT_EQ(job.loaded + job.unrecognised, loads);
	EXPECT_GT(job.loaded, 0);
}

TEST_F(ResourceLoaderTasksTest, OverridesForAnOuterLoadNeedALoadAndAResourceClass) {
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://x.gated", "SampleResource").is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()");
	}
	Ref<Resource> made;
	bool non_resource_null = false;
	ClassDB::register_class<ChangeWatcher>();
	loader->on_load = [&](const String &p_path, Error *r_error) {
		*r_error = OK;
		if (p_path == "res://outer.gated") {
			return ResourceLoader::load("res://inner.gated");
		}
		// Inner load: hands the enclosing load an object for its path.
		made = ResourceLoader::ensure_resource_ref_override_for_outer_load("outer.gated", "SampleResource");
		EXPECT_EQ(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://outer.gated", "SampleResource"), made);
		ErrorCapture quiet;
		non_resource_null = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://other.gated", "ChangeWatcher").is_null();
		return Ref<Resource>(SampleResource::make(1).ptr());
	};
	SampleResource::make(0); // registers the class
	const Ref<Resource> outer = ResourceLoader::load("res://outer.gated");
	EXPECT_TRUE(made.is_valid());
	EXPECT_TRUE(non_resource_null);
	EXPECT_TRUE(ResourceLoader::find_resource_ref_override("res://outer.gated").is_null()) << "gone with its load";
}

TEST_F(ResourceLoaderTasksTest, ClearingDropsEveryRequest) {
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://cleared.gated"), OK);
	ResourceLoader::clear_load_tasks();
	EXPECT_FALSE(ResourceLoader::is_clearing_load_tasks());
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://cleared.gated", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
}

} // namespace resource_loader_tasks
