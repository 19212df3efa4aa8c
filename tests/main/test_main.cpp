#include "tests/main/main_test_fixture.h"

#include "main/main_setup2_steps.h"
#include "main/performance.h"
#include "servers/display/display_server.h"

#include <cmath>

#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/translation_server.h"

namespace main_test {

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

class MainStagesTest : public MainTest {
protected:
	void SetUp() override {
		MainTest::SetUp();
		journal.clear();
		RecordingLoop::quit_on_physics_step = -1;
		RecordingLoop::quit_on_process = false;
		write_project("run/main_loop_type=\"RecordingLoop\"\n");
	}
	// Both set-up stages; the test's main loop class joins the core classes.
	void setup_engine(std::vector<std::string> p_args = {}) {
		ASSERT_EQ(setup(p_args, false), OK);
		ClassDB::register_class<RecordingLoop>();
		ASSERT_EQ(Main::setup2(), OK);
	}
	RecordingLoop *loop() const { return Object::cast_to<RecordingLoop>(os.get_main_loop()); }
};

TEST_F(MainStagesTest, TheFirstStageBringsUpTheCoreSingletonsAndTheWorkerPool) {
	ASSERT_EQ(setup({"--", "level", "7"}, false), OK);
	EXPECT_NE(Engine::get_singleton(), nullptr);
	EXPECT_NE(ProjectSettings::get_singleton(), nullptr);
	EXPECT_NE(InputMap::get_singleton(), nullptr);
	EXPECT_NE(TranslationServer::get_singleton(), nullptr);
	ASSERT_NE(Performance::get_singleton(), nullptr);
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("Performance"), Performance::get_singleton());
	EXPECT_TRUE(ClassDB::class_exists("Performance"));
	EXPECT_NE(PackRegistry::get_singleton(), nullptr);
	EXPECT_NE(MessageQueue::get_main_queue(), nullptr);
	// The pool has real workers once the stage is done.
	EXPECT_GT(WorkerThreadPool::get_singleton()->get_thread_count(), 0);
	// The working folder is the executable's.
	EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(root));
	EXPECT_EQ(to_std(os.get_cmdline_user_args()), (std::vector<String>{"level", "7"}));
	// The project's main scene was read from its file.
	EXPECT_EQ(String(ProjectSettings::get_singleton()->get_setting_with_override("application/run/main_scene")), "res://main.tscn");
	ClassDB::register_class<RecordingLoop>();
	ASSERT_EQ(Main::setup2(), OK);
	Main::cleanup();
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(Performance::get_singleton(), nullptr);
	EXPECT_EQ(PackRegistry::get_singleton(), nullptr);
	EXPECT_EQ(MessageQueue::get_main_queue(), nullptr);
	EXPECT_EQ(Input::get_singleton(), nullptr);
}

TEST_F(MainStagesTest, TheProjectSettingsOfTheFirstStageReachTheEngineAndTheOS) {
	write_project("run/main_loop_type=\"RecordingLoop\"\nrun/max_fps=60\nrun/low_processor_mode=true\n[physics]\ncommon/physics_ticks_per_second=30\ncommon/physics_jitter_fix=-1.0\n");
	const struct {
		std::vector<std::string> args;
		int max_fps;
		bool verbose;
	} cases[] = {
	    {{}, 60, false},
	    {{"--max-fps", "0"}, 0, false}, // 0 overrides the project's 60
	    {{"-v"}, 60, true},
	};
	for (const auto &c : cases) {
		ASSERT_EQ(setup(c.args, false), OK);
		Engine *engine = Engine::get_singleton();
		EXPECT_EQ(engine->get_max_fps(), c.max_fps);
		EXPECT_EQ(engine->get_physics_ticks_per_second(), 30);
		EXPECT_EQ(engine->get_physics_jitter_fix(), 0.0); // negative stored as 0
		EXPECT_TRUE(os.is_in_low_processor_usage_mode());
		EXPECT_EQ(os.get_low_processor_usage_mode_sleep_usec(), 6900);
		EXPECT_TRUE(os.is_delta_smoothing_enabled());
		EXPECT_EQ(os.is_stdout_verbose(), c.verbose);
		ClassDB::register_class<RecordingLoop>();
		ASSERT_EQ(Main::setup2(), OK);
		Main::cleanup();
		os.set_verbose_stdout(false);
	}
}

TEST_F(MainStagesTest, APhysicsRateOfZeroIsRefusedAndFramesStayFinite) {
	write_project("run/main_loop_type=\"RecordingLoop\"\n[physics]\ncommon/physics_ticks_per_second=0\n");
	ErrorCapture errors;
	setup_engine();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(Engine::get_singleton()->get_physics_ticks_per_second(), 60);
	ASSERT_EQ(Main::start(), 0);
	advance_usec(16667);
	Main::iteration();
	EXPECT_TRUE(std::isfinite(Engine::get_singleton()->get_process_step()));
	EXPECT_EQ(loop()->physics_times.size(), 1u);
	Main::cleanup();
}

TEST_F(MainStagesTest, FirstStageFailuresLeaveThroughTheErrorExitWithTheirMessage) {
	// No project at all: the load failure names the folder and the missing pack.
	std::filesystem::remove(root + "/project.vantor");
	{
		ErrorCapture errors;
		EXPECT_EQ(setup({}), ERR_INVALID_PARAMETER);
		const std::string expected = "Error: Couldn't load project data at path \"" + root + "\". Is the .pck file missing?\n\nIf you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
		ASSERT_EQ(os.alerts.size(), 1u);
		EXPECT_EQ(os.alerts[0], expected);
		ASSERT_FALSE(errors.reports.empty());
		EXPECT_EQ(errors.reports.back().error, expected);
		EXPECT_EQ(errors.reports.back().function, "setup");
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(PackRegistry::get_singleton(), nullptr);
	EXPECT_EQ(os.finalize_core_calls, 1);

	// A pack named like the executable in the starting folder is pointed out.
	write("vantor.pck", "not a pack");
	os.alerts.clear();
	{
		ErrorCapture errors;
		EXPECT_EQ(setup({}), ERR_INVALID_PARAMETER);
	}
	ASSERT_EQ(os.alerts.size(), 1u);
	EXPECT_NE(os.alerts[0].find("\"vantor.pck\" was found in the current working directory."), std::string::npos);
	std::filesystem::remove(root + "/vantor.pck");

	// A project without a main scene.
	write("project.vantor", "config_version=5\n");
	os.alerts.clear();
	EXPECT_EQ(setup({}), ERR_INVALID_PARAMETER);
	const char *const no_scene = "Error: Can't run project: no main scene defined in the project.\n";
	EXPECT_EQ(os.alerts, (std::vector<std::string>{no_scene}));
	EXPECT_NE(stdout_text().find(no_scene), std::string::npos);
	// A leftover argument skips the check.
	ASSERT_EQ(setup({"level.dat"}, false), OK);
	Main::cleanup(true);
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST_F(MainStagesTest, TheRenderingChoiceComesFromTheCommandLineThenTheSettings) {
	const struct {
		std::vector<std::string> args;
		const char *method;
		const char *driver;
		const char *refusal; // null: accepted
	} cases[] = {
	    {{}, "forward_plus", "vulkan", nullptr},
	    {{"--rendering-method", "gl_compatibility"}, "gl_compatibility", "opengl3", nullptr},
	    {{"--rendering-method", "dummy"}, "dummy", "dummy", nullptr},
	    {{"--rendering-driver", "dummy"}, "dummy", "dummy", nullptr},
	    {{"--rendering-method", "Forward_Plus"}, nullptr, nullptr, "Unknown rendering method 'Forward_Plus', aborting.\nValid options are 'forward_plus', 'mobile', 'gl_compatibility' and 'dummy'.\n"},
	    // Only the headless creator is registered here.
	    {{"--rendering-driver", "vulkan"}, nullptr, nullptr, "Unknown rendering driver 'vulkan', aborting.\nValid options are 'dummy'.\n"},
	    {{"--rendering-method", "forward_plus", "--rendering-driver", "dummy"}, nullptr, nullptr, "Invalid renderer/driver combination 'forward_plus' and 'dummy', aborting. forward_plus only supports the following drivers 'vulkan', 'd3d12'.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args.empty() ? "none" : c.args.back());
		printed.clear();
		if (c.refusal) {
			EXPECT_EQ(setup(c.args, false), ERR_INVALID_PARAMETER);
			EXPECT_EQ(stdout_text(), c.refusal);
			continue;
		}
		ASSERT_EQ(setup(c.args, false), OK);
		EXPECT_EQ(os.get_current_rendering_method(), c.method);
		EXPECT_EQ(os.get_current_rendering_driver_name(), c.driver);
		Main::cleanup(true);
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST_F(MainStagesTest, WindowSettingsAndRequestsSettleTheStartUpWindow) {
	write_project("[display]\nwindow/size/resizable=false\nwindow/size/borderless=true\nwindow/size/window_width_override=1920\nwindow/size/window_height_override=0\nwindow/size/initial_position_type=3\nwindow/size/initial_screen=2\nwindow/vsync/vsync_mode=2\n");
	const struct {
		std::vector<std::string> args;
		int width;
		int height;
		int screen;
		int vsync;
	} cases[] = {
	    {{}, 1920, 648, 2, 2},
	    {{"--resolution", "640x480", "--screen", "1", "--disable-vsync"}, 640, 480, 1, 0},
	};
	for (const auto &c : cases) {
		ASSERT_EQ(setup(c.args, false), OK);
		const StartupOptions &o = startup_options;
		EXPECT_EQ(o.window_width, c.width);
		EXPECT_EQ(o.window_height, c.height);
		EXPECT_EQ(o.window_flags, 3u); // resize disabled and borderless
		EXPECT_EQ(o.window_screen, c.screen);
		EXPECT_EQ(o.vsync_mode, c.vsync);
		EXPECT_EQ(o.audio_driver_index, 0);
		EXPECT_EQ(Engine::get_singleton()->get_audio_output_latency(), 15);
		Main::cleanup(true);
	}
}

TEST_F(MainStagesTest, MobileAndXRSettingsAreRegisteredWithTextDefaultsForTheirChoices) {
	write_project("run/main_loop_type=\"RecordingLoop\"\n[xr]\nopenxr/extensions/debug_message_types=5\n");
	ASSERT_EQ(setup({}, false), OK);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const Variant form_factor = settings->get_setting_with_override("xr/openxr/form_factor");
	EXPECT_EQ(form_factor.get_type(), Variant::STRING);
	EXPECT_EQ(String(form_factor).to_int(), 0);
	EXPECT_EQ(settings->get_setting_with_override("xr/openxr/extensions/spatial_entity/aruco_dict"), Variant("15"));
	EXPECT_EQ(int64_t(settings->get_setting_with_override("xr/openxr/extensions/debug_message_types")), 5);
	EXPECT_EQ(settings->get_setting_with_override("xr/openxr/enabled"), Variant(false));
	EXPECT_EQ(settings->get_setting_with_override("display/window/ios/hide_status_bar"), Variant(true));
	Main::cleanup(true);
}

TEST_F(MainStagesTest, HelpAndVersionEndSetUpWithTheHelpCode) {
	EXPECT_EQ(setup({"--version"}), ERR_HELP);
	EXPECT_EQ(stdout_text(), u8(full_version_string()) + "\n");
	printed.clear();
	EXPECT_EQ(setup({"--no-header", "--help", "--version"}), ERR_HELP);
	// The help without its header line, and no version line.
	EXPECT_EQ(stdout_text().rfind("\x1b[90m", 0), 0u);
	EXPECT_EQ(stdout_text().find(u8(full_version_string())), std::string::npos);
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST_F(MainStagesTest, TheEngineCarriesExtensionsThroughEveryStage) {
	ASSERT_EQ(setup({}, false), OK);
	ClassDB::register_class<RecordingLoop>();
	VNExtensionManager *extensions = VNExtensionManager::get_singleton();
	ASSERT_NE(extensions, nullptr);
	EXPECT_EQ(extensions->get_level(), VNExtension::INITIALIZATION_LEVEL_CORE);
	ASSERT_EQ(extensions->load_extension_from_function("libvantor://recorder", &recording_entry), VNExtensionManager::LOAD_STATUS_OK);

	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_EQ(extensions->get_level(), VNExtension::INITIALIZATION_LEVEL_SCENE);
	ASSERT_EQ(Main::start(), 0);
	ASSERT_NE(loop(), nullptr);
	advance_usec(16667);
	EXPECT_FALSE(Main::iteration());
	extensions->unload_extension("libvantor://recorder");
	Main::cleanup();
	EXPECT_EQ(journal, (std::vector<std::string>{"ext+0", "ext+1", "ext+2", "startup", "frame", "shutdown", "ext-2", "ext-1", "ext-0"}));
	EXPECT_EQ(os.get_main_loop(), nullptr);
}

TEST_F(MainStagesTest, AFrameRunsThePhysicsStepsItOwesThenOneProcessStep) {
	const struct {
		std::vector<std::string> args;
		uint64_t elapsed_usec;
		int quit_on_physics_step;
		bool quit_on_process;
		size_t physics_steps;
		bool quits;
	} cases[] = {
	    {{}, 16667, -1, false, 1, false},
	    {{}, 5000, -1, false, 0, false},    // less than a step: process only
	    {{}, 1000000, -1, false, 8, false}, // a stall runs the cap of 8
	    {{}, 50001, 0, false, 1, true},     // quitting on the first step skips the others
	    {{}, 16667, -1, true, 1, true},
	    {{"--quit"}, 16667, -1, false, 1, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.elapsed_usec);
		RecordingLoop::quit_on_physics_step = c.quit_on_physics_step;
		RecordingLoop::quit_on_process = c.quit_on_process;
		setup_engine(c.args);
		ASSERT_EQ(Main::start(), 0);
		Engine *engine = Engine::get_singleton();
		advance_usec(c.elapsed_usec);
		EXPECT_EQ(Main::iteration(), c.quits);
		EXPECT_FALSE(Main::is_in_iteration());
		EXPECT_EQ(loop()->physics_times.size(), c.physics_steps);
		for (double t : loop()->physics_times) {
			EXPECT_DOUBLE_EQ(t, 1.0 / 60.0);
		}
		// The process step still runs after a physics step asked to quit.
		EXPECT_EQ(loop()->process_times.size(), 1u);
		EXPECT_EQ(engine->get_physics_frames(), c.physics_steps);
		EXPECT_EQ(engine->get_process_frames(), 1u);
		EXPECT_FALSE(engine->is_in_physics_frame());
		Main::cleanup();
	}
}

TEST_F(MainStagesTest, AStallOverTheCapShortensTheProcessStepButNotTheEngines) {
	setup_engine();
	ASSERT_EQ(Main::start(), 0);
	advance_usec(200000); // about 12 steps owed, 8 run
	Main::iteration();
	EXPECT_EQ(loop()->physics_times.size(), 8u);
	ASSERT_EQ(loop()->process_times.size(), 1u);
	const double engine_step = Engine::get_singleton()->get_process_step();
	EXPECT_GT(engine_step, 0.19);
	// Shortened by whole physics steps, one for each dropped step.
	const double dropped = (engine_step - loop()->process_times[0]) * 60.0;
	EXPECT_GE(dropped, 3.0 - 1e-6);
	EXPECT_NEAR(dropped, std::round(dropped), 1e-6);
	Main::cleanup();
}

TEST_F(MainStagesTest, AFixedRateIgnoresTheClockAndTheStepCap) {
	const struct {
		std::vector<std::string> args;
		uint64_t steps_min;
		uint64_t steps_max;
	} cases[] = {
	    {{"--fixed-fps", "5"}, 10 * 12 - 12, 10 * 12}, // 12 steps a frame, over the cap of 8
	    {{}, 1, 10 * 8},                               // the clock's 200 ms a frame, capped
	};
	for (const auto &c : cases) {
		setup_engine(c.args);
		ASSERT_EQ(Main::start(), 0);
		for (int frame = 0; frame < 10; frame++) {
			advance_usec(c.args.empty() ? 200000 : 0);
			Main::iteration();
		}
		EXPECT_GE(Engine::get_singleton()->get_physics_frames(), c.steps_min);
		EXPECT_LE(Engine::get_singleton()->get_physics_frames(), c.steps_max);
		Main::cleanup();
	}
}

TEST_F(MainStagesTest, QuitAfterCountsProcessedFrames) {
	setup_engine({"--headless", "--fixed-fps", "60", "--quit-after", "3"});
	ASSERT_EQ(Main::start(), 0);
	int frames = 1;
	while (!Main::iteration()) {
		frames++;
		ASSERT_LT(frames, 10);
	}
	EXPECT_EQ(frames, 3);
	EXPECT_EQ(Engine::get_singleton()->get_process_frames(), 3u);
	Main::cleanup();
}

TEST_F(MainStagesTest, OncePerSecondTheFrameRateAndTimeMonitorsAreUpdatedAfterThreeSilentWindows) {
	os.controlled_ticks_usec = 0; // the first window opens at process start
	setup_engine({"--print-fps", "--fixed-fps", "60"});
	ASSERT_EQ(Main::start(), 0);
	EXPECT_EQ(Performance::get_singleton()->get_monitor(Performance::TIME_FPS), 1.0);
	int lines = 0;
	for (int frame = 0; frame < 5 * 60 + 5; frame++) {
		advance_usec(16667);
		Main::iteration();
	}
	const std::string out = stdout_text();
	for (size_t at = out.find("Project FPS: "); at != std::string::npos; at = out.find("Project FPS: ", at + 1)) {
		lines++;
	}
	// Five windows closed; the first three print nothing.
	EXPECT_EQ(lines, 2);
	EXPECT_NE(out.find("Project FPS: 60 (16.66 mspf)"), std::string::npos);
	EXPECT_EQ(Engine::get_singleton()->get_frames_per_second(), 60.0);
	Main::cleanup();
}

TEST_F(MainStagesTest, StartRefusesWhatCannotBeAMainLoop) {
	{
		ErrorCapture errors;
		ASSERT_EQ(setup({}, false), OK);
		EXPECT_EQ(Main::start(), 1);
		EXPECT_EQ(errors.errors(), (std::vector<std::string>{"Condition \"!_start_success\" is true. Returning: 1"}));
		Main::cleanup(true);
	}
	const struct {
		const char *type;
		const char *alert;
		const char *report;
	} cases[] = {
	    {"NoSuchLoop", "Error: MainLoop type doesn't exist: NoSuchLoop", nullptr},
	    {"RefCounted", nullptr, "Invalid MainLoop type."},
	};
	for (const auto &c : cases) {
		write_project(std::string("run/main_loop_type=\"") + c.type + "\"\n");
		os.alerts.clear();
		ErrorCapture errors;
		setup_engine();
		EXPECT_EQ(Main::start(), 1);
		if (c.alert) {
			EXPECT_EQ(os.alerts, (std::vector<std::string>{c.alert}));
		}
		if (c.report) {
			ASSERT_FALSE(errors.reports.empty());
			EXPECT_EQ(errors.reports.back().message, c.report);
		}
		EXPECT_EQ(os.get_main_loop(), nullptr);
		Main::cleanup();
	}
	// Path overrides are refused at start.
	const char *const refused[][2] = {
	    {"--scene", "`--scene` was specified on the command line"},
	    {"level.tscn", "Scene path was specified on the command line"},
	    {"--export-release", "Missing export preset name, aborting."},
	};
	for (const auto &r : refused) {
		ErrorCapture errors;
		setup_engine({r[0]});
		EXPECT_EQ(Main::start(), 1);
		ASSERT_FALSE(errors.reports.empty());
		EXPECT_EQ(errors.reports.back().message.rfind(r[1], 0), 0u) << errors.reports.back().message;
		Main::cleanup();
	}
}

TEST_F(MainStagesTest, CleanUpKeepsTheLockFileOnFailureAndRestartsWithTheStoredArguments) {
	os.data_path = String::utf8(root.c_str());
	const struct {
		int exit_code;
		bool restart;
		bool lock_stays;
	} cases[] = {
	    {0, false, false},
	    {1, false, true},
	    {0, true, false},
	};
	for (const auto &c : cases) {
		setup_engine();
		ASSERT_EQ(Main::start(), 0);
		const std::string lock = u8(os.get_user_data_dir().path_join(".recovery_mode_lock"));
		std::filesystem::create_directories(std::filesystem::path(lock).parent_path());
		std::ofstream(lock) << "1";
		os.set_exit_code(c.exit_code);
		os.process_calls.clear();
		if (c.restart) {
			os.set_restart_on_exit(true, {"--restarted"});
		}
		Main::cleanup();
		EXPECT_EQ(std::filesystem::exists(lock), c.lock_stays);
		ASSERT_EQ(os.process_calls.size(), c.restart ? 1u : 0u);
		if (c.restart) {
			// The new instance is this executable with the stored arguments.
			EXPECT_EQ(u8(os.process_calls[0].path), root + "/vantor");
			EXPECT_EQ(to_std(os.process_calls[0].arguments), (std::vector<String>{"--restarted"}));
			EXPECT_FALSE(os.is_restart_on_exit_set());
		}
		EXPECT_TRUE(os.get_executable_path().is_empty());
		EXPECT_TRUE(os.get_cmdline_args().is_empty());
		std::filesystem::remove(lock);
		os.set_exit_code(0);
	}
}

TEST_F(MainStagesTest, AnEmbeddingHostDrivesTheEngineThroughAnInstance) {
	ASSERT_EQ(setup({}, false), OK);
	ClassDB::register_class<RecordingLoop>();
	VantorInstance *instance = memnew(VantorInstance);
	EXPECT_TRUE(instance->start());
	ASSERT_NE(loop(), nullptr);
	advance_usec(16667);
	EXPECT_FALSE(instance->iteration());
	RecordingLoop::quit_on_process = true;
	EXPECT_TRUE(instance->iteration());
	// The headless display server of the second stage took the events.
	EXPECT_EQ(journal, (std::vector<std::string>{"initialize"}));
	EXPECT_NE(DisplayServer::get_singleton(), nullptr);
	memdelete(instance);
	Main::cleanup();
}

// Start-up fills the Variant service tables when nobody has, and clean-up
// releases exactly those; tables a host filled stay with the host.
TEST_F(MainStagesTest, CleanUpReleasesTheVariantTablesStartUpFilled) {
	for (const bool host_filled : {false, true}) {
		SCOPED_TRACE(host_filled ? "filled by the host" : "filled by start-up");
		Variant::unregister_services();
		if (host_filled) {
			Variant::register_services();
		}
		setup_engine();
		EXPECT_TRUE(Variant::has_utility_function("print"));
		Main::cleanup();
		EXPECT_EQ(Variant::has_utility_function("print"), host_filled);
		// The name table belonged to the test's environment all along.
		EXPECT_TRUE(StringName::is_configured());
	}
	Variant::register_services();
}

// A failing step undoes exactly the steps before it, newest first.
std::vector<std::string> unwind_journal;
TEST(Setup2StepsTest, AFailureAtAnyStepUndoesTheEarlierStepsInReverse) {
#define STEP(m_n)                                                            \
	{                                                                        \
		"step " #m_n, [] { unwind_journal.push_back("run " #m_n); return failing == m_n ? ERR_CANT_CREATE : OK; }, [] { unwind_journal.push_back("undo " #m_n); } \
	}
	static int failing = -1;
	const Setup2Step steps[] = {STEP(0), {"missing", nullptr, nullptr}, STEP(2), STEP(3)};
#undef STEP
	const struct {
		int failing;
		Error result;
		std::vector<std::string> journal;
	} cases[] = {
	    {-1, OK, {"run 0", "run 2", "run 3"}},
	    {0, ERR_CANT_CREATE, {"run 0"}},
	    {2, ERR_CANT_CREATE, {"run 0", "run 2", "undo 0"}},
	    {3, ERR_CANT_CREATE, {"run 0", "run 2", "run 3", "undo 2", "undo 0"}},
	};
	for (const auto &c : cases) {
		failing = c.failing;
		unwind_journal.clear();
		int done = -1;
		EXPECT_EQ(run_setup2_steps(steps, 4, done), c.result);
		EXPECT_EQ(unwind_journal, c.journal);
		EXPECT_EQ(done, c.result == OK ? 4 : 0);
	}
	// Clean-up undoes every step that ran.
	unwind_journal.clear();
	unwind_setup2_steps(steps, 4);
	EXPECT_EQ(unwind_journal, (std::vector<std::string>{"undo 3", "undo 2", "undo 0"}));
}

TEST(Setup2StepsTest, TheStepsStillWaitingForTheirSubsystemAreListed) {
	const Vector<String> missing = setup2_missing_steps();
	EXPECT_FALSE(missing.has("boot splash"));
	EXPECT_TRUE(missing.has("camera server"));
	EXPECT_FALSE(missing.has("rendering server"));
	EXPECT_FALSE(missing.has("display server"));
	EXPECT_FALSE(missing.has("input"));
	EXPECT_FALSE(missing.has("script languages"));
}

TEST(TestEntrypointTest, UnitTestRunsAreRefusedBeforeTheSeparatorOnly) {
	const struct {
		std::vector<std::string> args;
		Error result;
		bool requested;
	} cases[] = {
	    {{"--test"}, FAILED, true},
	    {{"--headless", "--test"}, FAILED, true},
	    {{"--", "--test"}, OK, false},
	    {{"++", "--test"}, OK, false},
	    {{"--tests"}, OK, false},
	    {{}, OK, false},
	};
	for (const auto &c : cases) {
		std::vector<std::string> copies = c.args;
		std::vector<char *> argv;
		for (std::string &arg : copies) {
			argv.push_back(arg.data());
		}
		ErrorCapture errors;
		bool requested = !c.requested;
		EXPECT_EQ(test_entrypoint(int(argv.size()), argv.data(), requested), c.result);
		EXPECT_EQ(requested, c.requested);
		if (c.requested) {
			ASSERT_EQ(errors.count(), 1u);
			EXPECT_EQ(errors.reports[0].function, "test_entrypoint");
			EXPECT_EQ(errors.reports[0].error.rfind("`--test` was specified on the command line, but this Vantor binary was compiled without support for unit tests. Aborting.\n", 0), 0u);
		} else {
			EXPECT_EQ(errors.count(), 0u);
		}
	}
}

} // namespace main_test
