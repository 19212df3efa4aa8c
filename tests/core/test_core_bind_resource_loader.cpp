// Threaded loads through the script face of the resource loader, called by
// name with Variants as a script calls them.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_uid.h"
#include "core/object/worker_thread_pool.h"
#include "core/register_core_types.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace test_object_call;

namespace test_core_bind_resource_loader {

class CoreBindThreadedLoadTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	Object *loader_bind = nullptr;
	Ref<SampleFormatLoader> format = SampleFormatLoader::make({ "smp" });
	std::atomic<int> loads{ 0 };

	void SetUp() override {
		register_core_types();
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(format.ptr()));
		format->on_load = [this](const String &p_path, Error *r_error) {
			*r_error = p_path.contains("broken") ? ERR_FILE_CORRUPT : OK;
			return *r_error == OK ? Ref<Resource>(SampleResource::make(++loads).ptr()) : Ref<Resource>();
		};
		loader_bind = ::Engine::get_singleton()->get_singleton_object("ResourceLoader");
		ASSERT_NE(loader_bind, nullptr);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(format.ptr()));
		unregister_core_types();
	}

	Variant call(const char *p_method, const std::vector<Variant> &p_args) { return call_ok(loader_bind, p_method, p_args); }
	int64_t status(const char *p_path, const Variant &p_progress = Variant()) {
		return p_progress.get_type() == Variant::NIL ? int64_t(call("load_threaded_get_status", { p_path })) : int64_t(call("load_threaded_get_status", { p_path, p_progress }));
	}
};

TEST_F(CoreBindThreadedLoadTest, RequestPollAndCollect) {
	// Without pool workers the load runs inside the request.
	EXPECT_EQ(int64_t(call("load_threaded_request", { "res://a.smp" })), OK);
	EXPECT_EQ(int64_t(call("load_threaded_request", { "res://a.smp" })), OK); // joins the first

	Array progress = Array{7, 8, 9};
	EXPECT_EQ(status("res://a.smp", progress), CoreBind::ResourceLoader::THREAD_LOAD_LOADED);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0].get_type(), Variant::FLOAT);
	EXPECT_DOUBLE_EQ(double(progress[0]), 1.0);
	EXPECT_EQ(status("res://a.smp"), CoreBind::ResourceLoader::THREAD_LOAD_LOADED);

	const Ref<SampleResource> first = call("load_threaded_get", { "res://a.smp" });
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->value, 1);
	EXPECT_EQ(loads.load(), 1);
	// The joined request is collected separately; once both are, the path is unknown.
	const Ref<SampleResource> second = call("load_threaded_get", { "res://a.smp" });
	EXPECT_EQ(second.ptr(), first.ptr());

	Array after = Array{5};
	EXPECT_EQ(status("res://a.smp", after), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_EQ(after, Array{0.0});
	EXPECT_EQ(call("load_threaded_get", { "res://a.smp" }).get_validated_object(), nullptr);
}

TEST_F(CoreBindThreadedLoadTest, TheDefaultProgressArrayIsNeverWritten) {
	call("load_threaded_request", { "res://b.smp" });
	EXPECT_EQ(status("res://b.smp"), CoreBind::ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(status("res://never.smp"), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	const MethodBind *bind = ClassDB::get_method("ResourceLoader", "load_threaded_get_status");
	ASSERT_NE(bind, nullptr);
	ASSERT_EQ(bind->get_default_arguments().size(), 1);
	EXPECT_TRUE(Array(bind->get_default_arguments()[0]).is_empty());
	call("load_threaded_get", { "res://b.smp" });
}

TEST_F(CoreBindThreadedLoadTest, AFailedLoadIsReportedAndCollectedAsNull) {
	EXPECT_EQ(int64_t(call("load_threaded_request", { "res://broken.smp" })), OK);
	EXPECT_EQ(status("res://broken.smp"), CoreBind::ResourceLoader::THREAD_LOAD_FAILED);
	ErrorCapture capture;
	EXPECT_EQ(call("load_threaded_get", { "res://broken.smp" }).get_validated_object(), nullptr);
	EXPECT_EQ(status("res://broken.smp"), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

TEST_F(CoreBindThreadedLoadTest, LoadsOnPoolWorkersAreCollectedWhenDone) {
	WorkerThreadPool::get_singleton()->init(2);
	const char *const paths[] = { "res://c.smp", "res://d.smp", "res://e.smp" };
	for (const char *path : paths) {
		EXPECT_EQ(int64_t(call("load_threaded_request", { path, "", true })), OK) << path;
	}
	for (const char *path : paths) {
		const int64_t state = status(path);
		EXPECT_TRUE(state == CoreBind::ResourceLoader::THREAD_LOAD_IN_PROGRESS || state == CoreBind::ResourceLoader::THREAD_LOAD_LOADED) << path;
		// Collecting waits for the load, which ends as soon as it runs.
		const Ref<SampleResource> loaded = call("load_threaded_get", { path });
		ASSERT_TRUE(loaded.is_valid()) << path;
		EXPECT_EQ(status(path), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE) << path;
	}
	EXPECT_EQ(loads.load(), 3);
}

// A project folder with a binary resource that names two dependencies.
class CoreBindLoaderFilesTest : public FileSystemTest {
protected:
	::Engine engine;
	ProjectSettings *settings = nullptr;
	Object *loader_bind = nullptr;

	void SetUp() override {
		FileSystemTest::SetUp();
		register_core_types();
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		ProjectSettings::get_singleton()->set_resource_path(String::utf8(root.c_str()));
		std::ifstream in("data/resource_binary/external_uid.res", std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		ASSERT_FALSE(bytes.str().empty());
		write("ext.res", bytes.str());
		std::filesystem::create_directory(root + "/sub");
		write("notes.txt", "not loadable");
		loader_bind = ::Engine::get_singleton()->get_singleton_object("ResourceLoader");
	}
	void TearDown() override {
		ResourceLoader::set_abort_on_missing_resources(true);
		if (settings) {
			memdelete(settings);
		}
		unregister_core_types();
		FileSystemTest::TearDown();
	}
	Variant call(const char *p_method, const std::vector<Variant> &p_args) { return call_ok(loader_bind, p_method, p_args); }
};

TEST_F(CoreBindLoaderFilesTest, DependenciesExistenceAndListingComeFromTheFormatLoaders) {
	const PackedStringArray deps = call("get_dependencies", { "ext.res" });
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps[0], ResourceUID::id_to_text(42) + "::::res://scripts/hero.gd");
	EXPECT_EQ(deps[1], "plain.res");

	EXPECT_TRUE(bool(call("exists", { "res://ext.res" })));
	EXPECT_TRUE(bool(call("exists", { "ext.res", "Resource" })));
	EXPECT_FALSE(bool(call("exists", { "res://absent.res" })));

	// Loadable files and sub-folders only, sorted; the text file has no loader.
	const PackedStringArray listed = call("list_directory", { "res://" });
	EXPECT_TRUE(listed.has("ext.res"));
	EXPECT_TRUE(listed.has("sub/"));
	EXPECT_FALSE(listed.has("notes.txt"));
	EXPECT_TRUE(PackedStringArray(call("list_directory", { "res://nowhere" })).is_empty());
}

TEST_F(CoreBindLoaderFilesTest, TheMissingDependencyFlagIsTheEngines) {
	call("set_abort_on_missing_resources", { false });
	EXPECT_FALSE(ResourceLoader::get_abort_on_missing_resources());
	call("set_abort_on_missing_resources", { true });
	EXPECT_TRUE(ResourceLoader::get_abort_on_missing_resources());
}

} // namespace test_core_bind_resource_loader
