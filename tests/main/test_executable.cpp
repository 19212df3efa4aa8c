// The real executable, run as a user runs it: version, help, a missing pack,
// and a minimal pack appended to a copy of the executable.

#include "core/config/project_settings.h"
#include "core/io/pck_packer.h"

#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Only once the platform's OS object exists can the executable start.
#ifdef VANTOR_EXECUTABLE

namespace {

struct ProcessRun {
	int exit_code = -1;
	std::string out;
};

// Runs p_command with its standard error joined to its output.
ProcessRun run(const std::string &p_command) {
	ProcessRun result;
	FILE *pipe = popen((p_command + " 2>&1").c_str(), "r");
	if (pipe == nullptr) {
		return result;
	}
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		result.out.append(buffer, n);
	}
	const int status = pclose(pipe);
	result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

std::string read_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ExecutableTest : public ::testing::Test {
protected:
	std::string dir;
	std::string exe;

	void SetUp() override {
		char pattern[] = "/tmp/vantor_exe_XXXXXX";
		dir = mkdtemp(pattern);
		exe = dir + "/vantor";
		std::filesystem::copy_file(VANTOR_EXECUTABLE, exe);
		std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
	}
	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
};

TEST_F(ExecutableTest, VersionAndHelpPrintTheirTexts) {
	const ProcessRun version = run(exe + " --version");
	EXPECT_EQ(version.exit_code, 0);
	EXPECT_EQ(version.out.rfind("4.6.3.stable.official.", 0), 0u) << version.out;

	const ProcessRun help = run(exe + " --help");
	EXPECT_EQ(help.exit_code, 0);
	std::string expected = read_file(VANTOR_TEST_DATA_DIR "/main/help.txt");
	// The console writes CRLF line ends.
	std::string out = help.out;
	for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) {
		out.erase(at, 1);
	}
	// The usage line shows the executable as the platform names it (a drive
	// letter path here), so only its file name is fixed.
	const std::string usage = "Usage:\x1b[0m\n  ";
	const size_t begin = out.find(usage);
	ASSERT_NE(begin, std::string::npos) << out;
	const size_t path_begin = begin + usage.size();
	const std::string path = out.substr(path_begin, out.find(" \x1b[96m", path_begin) - path_begin);
	ASSERT_GE(path.size(), 7u);
	EXPECT_EQ(path.substr(path.size() - 6), "vantor");
	EXPECT_TRUE(path[path.size() - 7] == '/' || path[path.size() - 7] == '\\') << path;
	expected.replace(expected.find("{EXEC}"), 6, path);
	// The Windows OS object registers its audio driver before the dummy one.
	const std::string dummy_only = "Audio driver [\"Dummy\"]";
	ASSERT_NE(expected.find(dummy_only), std::string::npos);
	expected.replace(expected.find(dummy_only), dummy_only.size(), "Audio driver [\"WASAPI\", \"Dummy\"]");
	EXPECT_EQ(out, expected);
}

TEST_F(ExecutableTest, OptionsEndTheProcessWithTheirExitCodes) {
	const struct {
		const char *args;
		int exit_code;
		const char *output;
	} cases[] = {
	    {"--version", 0, "4.6.3"},
	    {"-h", 0, "Usage:"},
	    {"/?", 0, "Usage:"},
	    {"--test", 1, "`--test` was specified on the command line"},
	    {"--resolution", 1, "Missing resolution argument, aborting."},
	    {"--fixed-fps 0", 1, "Invalid fixed-fps '0'"},
	    {"--path /tmp", 1, "`--path` was specified on the command line"},
	    {"--display-driver nowhere", 1, "Unknown display driver 'nowhere', aborting."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args);
		const ProcessRun r = run(exe + " " + c.args);
		EXPECT_EQ(r.exit_code, c.exit_code);
		EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
	}
}

TEST_F(ExecutableTest, WithoutAPackTheStartFailsWithTheLoadMessage) {
	const ProcessRun r = run("cd " + dir + " && ./vantor --headless --quit-after 3");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.out.find("Error: Couldn't load project data at path"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("If you've renamed the executable"), std::string::npos) << r.out;
}

TEST_F(ExecutableTest, AMinimalAppendedPackRunsThreeHeadlessFrames) {
	// The project's settings as the binary settings file, made by the engine.
	{
		TestOS os;
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		ProjectSettings *settings = memnew(ProjectSettings);
		settings->set_setting("application/run/main_scene", "res://main.tscn");
		settings->set_setting("application/run/main_loop_type", "MainLoop");
		ASSERT_EQ(settings->save_custom(String::utf8((dir + "/project.binary").c_str())), OK);
		memdelete(settings);
		Ref<PCKPacker> packer = Ref<PCKPacker>::instantiate();
		ASSERT_EQ(packer->pck_start(String::utf8((dir + "/game.pck").c_str())), OK);
		ASSERT_EQ(packer->add_file("res://project.binary", String::utf8((dir + "/project.binary").c_str())), OK);
		ASSERT_EQ(packer->flush(), OK);
		packer.unref();
	}
	std::filesystem::remove(dir + "/project.binary");

	// Appended: the pack, its size as u64, then the magic.
	const std::string pack = read_file(dir + "/game.pck");
	std::filesystem::remove(dir + "/game.pck");
	{
		std::ofstream out(exe, std::ios::binary | std::ios::app);
		out << pack;
		const uint64_t size = pack.size();
		out.write(reinterpret_cast<const char *>(&size), 8);
		out << "VNPC";
	}
	const ProcessRun r = run("cd / && " + exe + " --headless --fixed-fps 60 --quit-after 3");
	EXPECT_EQ(r.exit_code, 0) << r.out;
	EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("leak"), std::string::npos) << r.out;
}

// The demo pack, as `make run` builds it: project settings, main.tscn with
// its script, and the binary child.scn it instances with a script of its
// own. The child is ready before its parent, which then quits.
TEST_F(ExecutableTest, DemoPackBootsItsMainSceneHeadless) {
	const std::string script = VANTOR_TEST_DATA_DIR "/../../scripts/make-demo-pack";
	const ProcessRun made = run("python3 " + script + " " + VANTOR_EXECUTABLE + " " + exe);
	ASSERT_EQ(made.exit_code, 0) << made.out;
	const ProcessRun r = run("cd " + dir + " && ./vantor --headless --fixed-fps 60 --quit-after 3 --verbose");
	EXPECT_EQ(r.exit_code, 0) << r.out;
	EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("leak"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("Loading resource: res://main.tscn"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("Loading resource: res://child.scn"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("SCRIPT ERROR"), std::string::npos) << r.out;
	// The console writes lines the Windows way.
	const size_t child = r.out.find("child ready under Main\r\n");
	const size_t main_ready = r.out.find("main ready 1\r\n");
	const size_t quit = r.out.find("\nquit\r\n");
	ASSERT_NE(child, std::string::npos) << r.out;
	ASSERT_NE(main_ready, std::string::npos) << r.out;
	ASSERT_NE(quit, std::string::npos) << r.out;
	EXPECT_LT(child, main_ready);
	EXPECT_LT(main_ready, quit);
}

} // namespace

#endif // VANTOR_EXECUTABLE
