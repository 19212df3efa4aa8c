#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/register_core_types.h"
#include "servers/display/display_server.h"

#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_dynamic_library_os.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_main {

// Everything the engine did to the test's main loop and extension, in order.
std::vector<std::string> journal;

// A main loop that writes each call into the journal and asks to quit on the
// chosen physics step or process call.
class RecordingLoop : public MainLoop {
	VNCLASS(RecordingLoop, MainLoop);

public:
	static inline int quit_on_physics_step = -1; // 0-based, over the loop's life
	static inline bool quit_on_process = false;
	int physics_steps = 0;
	std::vector<double> physics_times;
	std::vector<double> process_times;

	void _notification(int p_what) {
		// Only the application events: creation and deletion send theirs too.
		if (p_what >= NOTIFICATION_OS_MEMORY_WARNING) {
			journal.push_back("notification " + std::to_string(p_what));
		}
	}
	void initialize() override { journal.push_back("initialize"); }
	bool physics_process(double p_time) override {
		physics_times.push_back(p_time);
		return physics_steps++ == quit_on_physics_step;
	}
	bool process(double p_time) override {
		process_times.push_back(p_time);
		return quit_on_process;
	}
	void finalize() override { journal.push_back("finalize"); }
};

// Owns the main loop it is given, as a platform OS does.
class MainTestOS : public DynamicLibraryOS<TestOS> {
	MainLoop *loop = nullptr;

public:
	std::vector<std::string> alerts;

	void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return loop; }
	void delete_main_loop() override {
		if (loop) {
			memdelete(loop);
			loop = nullptr;
		}
	}
	void alert(const String &p_alert, const String &) override { alerts.push_back(p_alert.utf8().get_data()); }
};

// Every display server provides the required operations; only event
// processing is observed here.
class CountingDisplayServer : public test_display_server::MinimalDisplayServer {
public:
	void process_events() override { journal.push_back("events"); }
};

void record_initialize(void *, int32_t p_level) {
	journal.push_back("ext+" + std::to_string(p_level));
}
void record_deinitialize(void *, int32_t p_level) {
	journal.push_back("ext-" + std::to_string(p_level));
}
void record_startup() {
	journal.push_back("startup");
}
void record_shutdown() {
	journal.push_back("shutdown");
}
void record_frame() {
	journal.push_back("frame");
}

uint8_t recording_entry(VNExtensionInterfaceGetProcAddress p_get_proc_address, void *p_library, VNExtensionInitialization *r_initialization) {
	r_initialization->minimum_level = VNExtension::INITIALIZATION_LEVEL_CORE;
	r_initialization->initialize = &record_initialize;
	r_initialization->deinitialize = &record_deinitialize;
	auto register_callbacks = reinterpret_cast<void (*)(void *, const VNExtensionLoopCallbacks *)>(p_get_proc_address("register_main_loop_callbacks"));
	const VNExtensionLoopCallbacks callbacks = {&record_startup, &record_shutdown, &record_frame};
	register_callbacks(p_library, &callbacks);
	return 1;
}

// A scratch project folder as res://, the core types up and the clock in
// the test's hands.
class MainTest : public ::testing::Test {
protected:
	MainTestOS os;
	::Engine engine;
	ProjectSettings *settings = nullptr;
	std::string root;

	void SetUp() override {
		journal.clear();
		RecordingLoop::quit_on_physics_step = -1;
		RecordingLoop::quit_on_process = false;
		char pattern[] = "/tmp/vantor_main_XXXXXX";
		root = mkdtemp(pattern);
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		settings = memnew(ProjectSettings);
		settings->set_resource_path(String::utf8(root.c_str()));
		register_core_types();
		if (!ClassDB::class_exists("RecordingLoop")) {
			ClassDB::register_class<RecordingLoop>();
		}
		os.take_clock(1000000);
	}
	void TearDown() override {
		unregister_core_types();
		memdelete(settings);
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}

	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::filesystem::create_directories(std::filesystem::path(root + "/" + p_name).parent_path());
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}

	// The first set-up stage with the main loop chosen on the command line.
	void setup(const char *p_main_loop = "RecordingLoop") {
		os.set_cmdline("vantor", {"--main-loop", p_main_loop}, {});
		char program[] = "vantor";
		char *argv[] = {program};
		ASSERT_EQ(Main::setup(0, argv), OK);
	}
	RecordingLoop *loop() const { return Object::cast_to<RecordingLoop>(os.get_main_loop()); }
	void advance_usec(uint64_t p_usec) { os.controlled_ticks_usec += p_usec; }
};

TEST_F(MainTest, TheEngineCarriesExtensionsThroughEveryStage) {
	setup();
	VNExtensionManager *extensions = VNExtensionManager::get_singleton();
	ASSERT_NE(extensions, nullptr);
	// The core level is up and the interface registry filled after set-up.
	EXPECT_EQ(extensions->get_level(), VNExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_NE(VNExtension::get_proc_address("mem_alloc"), nullptr);
	ASSERT_EQ(extensions->load_extension_from_function("libvantor://recorder", &recording_entry), VNExtensionManager::LOAD_STATUS_OK);

	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_EQ(extensions->get_level(), VNExtension::INITIALIZATION_LEVEL_SCENE);
	ASSERT_EQ(Main::start(), 0);
	ASSERT_NE(loop(), nullptr);
	advance_usec(16667);
	EXPECT_FALSE(Main::iteration());
	Main::cleanup();

	EXPECT_EQ(journal, (std::vector<std::string>{"ext+0", "ext+1", "ext+2", "startup", "frame", "shutdown", "ext-2", "ext-1", "ext-0"}));
	EXPECT_EQ(extensions->get_level(), -1);
	EXPECT_EQ(os.get_main_loop(), nullptr);
	// The registry is emptied with the core level.
	ErrorCapture errors;
	EXPECT_EQ(VNExtension::get_proc_address("mem_alloc"), nullptr);
	EXPECT_EQ(errors.count(), 1u);
	extensions->unload_extension("libvantor://recorder");
}

TEST_F(MainTest, AFrameRunsThePhysicsStepsItOwesThenOneProcessStep) {
	const struct {
		uint64_t elapsed_usec;
		int quit_on_physics_step;
		bool quit_on_process;
		size_t physics_steps;
		bool quits;
	} cases[] = {
	    {50001, -1, false, 3, false},   // three steps of 1/60 s are owed
	    {5000, -1, false, 0, false},    // less than one step: process only
	    {1000000, -1, false, 8, false}, // a stall runs the cap of 8, no more
	    {50001, 0, false, 1, true},     // quitting on the first step skips the others
	    {16667, -1, true, 1, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.elapsed_usec);
		RecordingLoop::quit_on_physics_step = c.quit_on_physics_step;
		RecordingLoop::quit_on_process = c.quit_on_process;
		setup();
		ASSERT_EQ(Main::setup2(), OK);
		ASSERT_EQ(Main::start(), 0);
		const uint64_t physics_frames = engine.get_physics_frames();
		const uint64_t process_frames = engine.get_process_frames();
		advance_usec(c.elapsed_usec);
		EXPECT_EQ(Main::iteration(), c.quits);
		EXPECT_FALSE(Main::is_in_iteration());
		EXPECT_EQ(loop()->physics_times.size(), c.physics_steps);
		for (double t : loop()->physics_times) {
			EXPECT_DOUBLE_EQ(t, 1.0 / 60.0);
		}
		// The process step still runs after a physics step asked to quit.
		ASSERT_EQ(loop()->process_times.size(), 1u);
		EXPECT_DOUBLE_EQ(loop()->process_times[0], c.elapsed_usec / 1000000.0);
		EXPECT_EQ(engine.get_physics_frames() - physics_frames, c.physics_steps);
		EXPECT_EQ(engine.get_process_frames() - process_frames, 1u);
		EXPECT_FALSE(engine.is_in_physics_frame());
		Main::cleanup();
	}
}

TEST_F(MainTest, StartRefusesWhatCannotBeAMainLoop) {
	{
		ErrorCapture errors;
		setup();
		EXPECT_EQ(Main::start(), 1);
		EXPECT_EQ(errors.errors(), (std::vector<std::string>{"Condition \"!start_success\" is true. Returning: 1"}));
		Main::cleanup();
	}
	{
		setup("NoSuchLoop");
		ASSERT_EQ(Main::setup2(), OK);
		EXPECT_EQ(Main::start(), 1);
		EXPECT_EQ(os.alerts, (std::vector<std::string>{"Error: MainLoop type doesn't exist: NoSuchLoop"}));
		Main::cleanup();
	}
	{
		ErrorCapture errors;
		setup("RefCounted");
		ASSERT_EQ(Main::setup2(), OK);
		EXPECT_EQ(Main::start(), 1);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].message, "Invalid MainLoop type.");
		EXPECT_EQ(os.get_main_loop(), nullptr);
		Main::cleanup();
	}
}

TEST_F(MainTest, AnEmbeddingHostDrivesTheEngineThroughAnInstance) {
	setup();
	CountingDisplayServer *display = memnew(CountingDisplayServer);
	VantorInstance *instance = memnew(VantorInstance);
	// Events before the start reach nothing.
	instance->focus_in();
	EXPECT_TRUE(instance->start());
	EXPECT_TRUE(instance->is_started());
	ASSERT_NE(loop(), nullptr);
	instance->focus_in();
	instance->focus_out();
	instance->pause();
	instance->resume();
	advance_usec(16667);
	EXPECT_FALSE(instance->iteration());
	RecordingLoop::quit_on_process = true;
	EXPECT_TRUE(instance->iteration());
	EXPECT_EQ(journal, (std::vector<std::string>{"initialize", "notification 2016", "notification 2017", "notification 2015", "notification 2014", "events", "events"}));
	EXPECT_EQ(loop()->process_times.size(), 2u);
	memdelete(instance);
	memdelete(display);
	Main::cleanup();
}

TEST_F(MainTest, TheProjectsExtensionListIsLoadedAtSetUp) {
	write("counter.vnextension", "[configuration]\nentry_symbol=\"test_extension_init\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nlinux.x86_64=\"" VANTOR_TEST_EXTENSION_DIR "/test_extension.linux.x86_64.so\"\n");
	// Blank lines and spaces are skipped, a failing entry is reported and
	// passed over, and a repeated entry is no error.
	// The list sits in the data folder that the project settings name.
	write(u8(VNExtension::get_extension_list_path().trim_prefix("res://")), "\n  res://counter.vnextension  \n\nres://missing.vnextension\nres://counter.vnextension\n");
	ErrorCapture errors;
	setup();
	EXPECT_TRUE(errors.reports.size() >= 1u);
	EXPECT_EQ(errors.reports.back().message, "Error loading extension: 'res://missing.vnextension'.");
	EXPECT_EQ(errors.reports.back().error, "Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing.");
	VNExtensionManager *extensions = VNExtensionManager::get_singleton();
	EXPECT_EQ(extensions->get_loaded_extensions(), PackedStringArray({"res://counter.vnextension"}));
	ASSERT_TRUE(ClassDB::class_exists("ExtCounter"));

	ASSERT_EQ(Main::setup2(), OK);
	ASSERT_EQ(Main::start(), 0);
	for (int i = 0; i < 2; i++) {
		advance_usec(16667);
		Main::iteration();
	}
	// The library counted both frames and the one start-up call.
	Callable::CallError ce;
	EXPECT_EQ(ClassDB::get_method("ExtCounter", "frames")->call(nullptr, nullptr, 0, ce), Variant(2010));
	Main::cleanup();
	// The core level went down with the engine; unloading closes the library.
	EXPECT_EQ(extensions->get_level(), -1);
	EXPECT_EQ(extensions->unload_extension("res://counter.vnextension"), VNExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(ClassDB::class_exists("ExtCounter"));
}

} // namespace test_main
