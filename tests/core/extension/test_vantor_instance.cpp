#include "core/extension/vantor_instance.h"

#include "core/extension/vnextension_function_loader.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_vantor_instance {

// What the stand-in stages were asked, in order, and what they answer.
std::vector<std::string> stage_calls;
Error setup2_result = OK;
int start_result = 0;
bool iteration_result = false;

class NotedLoop : public MainLoop {
	VNCLASS(NotedLoop, MainLoop);

public:
	void _notification(int p_what) {
		if (p_what >= NOTIFICATION_OS_MEMORY_WARNING) {
			stage_calls.push_back("notification " + std::to_string(p_what));
		}
	}
	void initialize() override { stage_calls.push_back("initialize"); }
};

class LoopOS : public TestOS {
public:
	MainLoop *loop = nullptr;
	void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return loop; }
};

LoopOS *test_os = nullptr;
NotedLoop *test_loop = nullptr;

Error fake_setup2(bool p_show_boot_splash) {
	stage_calls.push_back(p_show_boot_splash ? "setup2 splash" : "setup2");
	return setup2_result;
}
int fake_start() {
	stage_calls.push_back("start");
	if (start_result == 0) {
		test_os->set_main_loop(test_loop);
	}
	return start_result;
}
bool fake_iteration() {
	stage_calls.push_back("iteration");
	return iteration_result;
}
void fake_process_events() {
	stage_calls.push_back("events");
}

int entries = 0;
uint8_t counting_entry(VNExtensionInterfaceGetProcAddress, void *, VNExtensionInitialization *r_initialization) {
	entries++;
	r_initialization->minimum_level = VNExtension::INITIALIZATION_LEVEL_CORE;
	return 1;
}

class VantorInstanceTest : public ::testing::Test {
protected:
	LoopOS os;
	NotedLoop *loop = nullptr;
	VantorInstance *instance = nullptr;

	void SetUp() override {
		stage_calls.clear();
		setup2_result = OK;
		start_result = 0;
		iteration_result = false;
		test_os = &os;
		loop = memnew(NotedLoop);
		test_loop = loop;
		VantorInstance::EngineStages stages;
		stages.setup2 = &fake_setup2;
		stages.start = &fake_start;
		stages.iteration = &fake_iteration;
		stages.process_events = &fake_process_events;
		VantorInstance::set_engine_stages(stages);
		instance = memnew(VantorInstance);
	}
	void TearDown() override {
		memdelete(instance);
		memdelete(loop);
		VantorInstance::set_engine_stages(VantorInstance::EngineStages());
	}
};

TEST_F(VantorInstanceTest, StartingRunsTheSecondStageThenStartsTheMainLoop) {
	VerboseOverride verbose;
	PrintLineCapture printed;
	EXPECT_TRUE(instance->start());
	EXPECT_TRUE(instance->is_started());
	EXPECT_EQ(stage_calls, (std::vector<std::string>{"setup2 splash", "start", "initialize"}));
	ASSERT_FALSE(printed.lines.empty());
	EXPECT_EQ(printed.lines[0].text, "VantorInstance::start()");

	stage_calls.clear();
	EXPECT_FALSE(instance->iteration());
	iteration_result = true;
	EXPECT_TRUE(instance->iteration());
	// Window events are taken in before every frame.
	EXPECT_EQ(stage_calls, (std::vector<std::string>{"events", "iteration", "events", "iteration"}));
}

TEST_F(VantorInstanceTest, AFailedStageLeavesTheInstanceStopped) {
	const struct {
		Error setup2;
		int start;
		std::vector<std::string> calls;
	} cases[] = {
	    {ERR_CANT_CREATE, 0, {"setup2 splash"}},
	    {OK, 1, {"setup2 splash", "start"}},
	};
	for (const auto &c : cases) {
		stage_calls.clear();
		setup2_result = c.setup2;
		start_result = c.start;
		EXPECT_FALSE(instance->start());
		EXPECT_FALSE(instance->is_started());
		EXPECT_EQ(stage_calls, c.calls);
		// Nothing reaches a main loop while stopped.
		stage_calls.clear();
		instance->focus_in();
		instance->pause();
		EXPECT_TRUE(stage_calls.empty());
	}
}

TEST_F(VantorInstanceTest, EventsReachTheMainLoopOnlyOnceStarted) {
	VerboseOverride verbose;
	PrintLineCapture printed;
	instance->focus_in();
	os.set_main_loop(loop);
	instance->focus_in();
	EXPECT_TRUE(stage_calls.empty());
	os.set_main_loop(nullptr);
	ASSERT_TRUE(instance->start());
	stage_calls.clear();
	instance->focus_in();
	instance->focus_out();
	instance->pause();
	instance->resume();
	EXPECT_EQ(stage_calls, (std::vector<std::string>{"notification 2016", "notification 2017", "notification 2015", "notification 2014"}));
	std::vector<std::string> lines;
	for (const auto &line : printed.lines) {
		lines.push_back(line.text);
	}
	EXPECT_EQ(lines, (std::vector<std::string>{"VantorInstance::focus_in()", "VantorInstance::focus_in()", "VantorInstance::start()", "VantorInstance::focus_in()", "VantorInstance::focus_out()", "VantorInstance::pause()", "VantorInstance::resume()"}));
}

TEST_F(VantorInstanceTest, WithoutTheEngineStagesStartingIsRefused) {
	VantorInstance::set_engine_stages(VantorInstance::EngineStages());
	ErrorCapture errors;
	EXPECT_FALSE(instance->start());
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_FALSE(instance->is_started());
}

TEST(VantorInstanceClassTest, ScriptsSeeTheSevenMethodsButCannotCreateOne) {
	Object::initialize_class();
	if (!ClassDB::class_exists("VantorInstance")) {
		ClassDB::register_abstract_class<VantorInstance>();
	}
	EXPECT_FALSE(ClassDB::can_instantiate("VantorInstance"));
	for (const char *method : {"start", "is_started", "iteration", "focus_in", "focus_out", "pause", "resume"}) {
		MethodBind *bind = ClassDB::get_method("VantorInstance", method);
		ASSERT_NE(bind, nullptr) << method;
		EXPECT_EQ(bind->get_argument_count(), 0) << method;
	}
	EXPECT_EQ(ClassDB::get_method("VantorInstance", "start")->get_argument_type(-1), Variant::BOOL);
}

TEST(ExtensionManagerBindTest, AnInitializationFunctionTravelsAsAPointerInteger) {
	Object::initialize_class();
	if (!ClassDB::class_exists("VNExtensionManager")) {
		ClassDB::register_class<VNExtensionManager>();
	}
	MethodBind *bind = ClassDB::get_method("VNExtensionManager", "load_extension_from_function");
	ASSERT_NE(bind, nullptr);
	ASSERT_EQ(bind->get_argument_count(), 2);
	const PropertyInfo function = bind->get_argument_info(1);
	EXPECT_EQ(function.type, Variant::INT);
	EXPECT_EQ(function.hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(function.hint_string, "const VNExtensionInitializationFunction");
	// Arguments carry no names in this build.
	EXPECT_EQ(bind->get_argument_info(0).name, "");
	EXPECT_EQ(bind->get_argument_info(0).type, Variant::STRING);

	// A script's call with the integer reaches the function.
	VNExtensionManager manager;
	const Variant path("libvantor://by_address");
	const Variant address(int64_t(reinterpret_cast<uintptr_t>(&counting_entry)));
	const Variant *args[] = {&path, &address};
	Callable::CallError ce;
	entries = 0;
	EXPECT_EQ(int(manager.callp("load_extension_from_function", args, 2, ce)), int(VNExtensionManager::LOAD_STATUS_OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(entries, 1);
	EXPECT_TRUE(manager.is_extension_loaded("libvantor://by_address"));
	EXPECT_EQ(manager.unload_extension("libvantor://by_address"), VNExtensionManager::LOAD_STATUS_OK);
}

uint8_t refusing_entry(VNExtensionInterfaceGetProcAddress, void *, VNExtensionInitialization *) {
	return 0;
}

TEST(FunctionLoaderTest, OpensOnlyANamedFunctionUnderItsScheme) {
	Object::initialize_class();
	Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
	const char *scheme = "Function based VNExtensions should have a path starting with libvantor://";
	const char *no_function = "Initialization function is required for function based VNExtensions.";
	const struct {
		const char *path;
		bool with_function;
		Error result;
		const char *message;
	} cases[] = {
	    {"res://lib", true, ERR_FILE_NOT_FOUND, scheme},
	    {"libvantor:/lib", true, ERR_FILE_NOT_FOUND, scheme},
	    {"libvantor:", true, ERR_FILE_NOT_FOUND, scheme},
	    {"LIBVANTOR://lib", true, ERR_FILE_NOT_FOUND, scheme},
	    {"libvantor://lib", false, ERR_DOES_NOT_EXIST, no_function},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		loader->set_initialization_function(c.with_function ? &refusing_entry : nullptr);
		ErrorCapture errors;
		EXPECT_EQ(loader->open_library(c.path), c.result);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].message, c.message);
		EXPECT_EQ(errors.reports[0].function, "open_library");
		EXPECT_FALSE(loader->is_library_open());
	}
	EXPECT_FALSE(loader->has_library_changed());
	EXPECT_TRUE(loader->library_exists());

	// A function that reports failure names the path.
	loader->set_initialization_function(&refusing_entry);
	ASSERT_EQ(loader->open_library("libvantor://lib"), OK);
	EXPECT_TRUE(loader->is_library_open());
	{
		ErrorCapture errors;
		VNExtensionInitialization initialization = {};
		EXPECT_EQ(loader->initialize(nullptr, Ref<VNExtension>(), &initialization), FAILED);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, "Method/function failed. Returning: FAILED");
		EXPECT_EQ(errors.reports[0].message, "VNExtension initialization function for 'libvantor://lib' returned an error.");
	}
	// Closing forgets the function too.
	loader->close_library();
	EXPECT_FALSE(loader->is_library_open());
	ErrorCapture errors;
	EXPECT_EQ(loader->open_library("libvantor://lib"), ERR_DOES_NOT_EXIST);
	VNExtensionInitialization initialization = {};
	EXPECT_EQ(loader->initialize(nullptr, Ref<VNExtension>(), &initialization), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(errors.count(), 2u);
}

} // namespace test_vantor_instance
