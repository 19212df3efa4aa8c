#include "drivers/windows/file_access_windows_pipe.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_file_access_windows_pipe {

using windows_test_environment::run;

// The Unix socket a pipe name lives at, as a Python peer finds it.
static std::string socket_path(const std::string &p_name) {
	const char *runtime = getenv("XDG_RUNTIME_DIR");
	const std::string folder = runtime && *runtime ? std::string(runtime) + "/vantor-pipes" : "/tmp/vantor-pipes-" + std::to_string(getuid());
	return folder + "/" + p_name;
}

static Ref<FileAccess> open_pipe(const char *p_path) {
	Error err = FAILED;
	Ref<FileAccess> pipe = FileAccess::open(p_path, FileAccess::READ_WRITE, &err);
	EXPECT_EQ(err, OK) << p_path;
	return pipe;
}

TEST(FileAccessWindowsPipeTest, TwoOpenersOfOneNameTalkToEachOther) {
	Ref<FileAccess> server = open_pipe("pipe://chat/room");
	ASSERT_TRUE(server.is_valid());
	EXPECT_EQ(u8(static_cast<FileAccessWindowsPipe *>(server.ptr())->get_system_name()), "\\\\.\\pipe\\LOCAL\\chat_room");
	uint8_t byte = 0;
	EXPECT_EQ(server->get_buffer(&byte, 1), 0); // no client, nothing waiting
	EXPECT_EQ(server->get_error(), ERR_FILE_CANT_READ);

	Ref<FileAccess> client = open_pipe("pipe://chat/room");
	ASSERT_TRUE(client.is_valid());
	client->store_string("0123456789");
	for (int i = 0; i < 200 && server->get_length() < 10; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(server->get_length(), 10u);
	EXPECT_EQ(server->get_length(), 10u); // peeking consumes nothing
	uint8_t buffer[10] = {};
	EXPECT_EQ(server->get_buffer(buffer, 10), 10);
	EXPECT_EQ(std::string((const char *)buffer, 10), "0123456789");
	server->store_8('!');
	EXPECT_EQ(client->get_8(), '!');
	EXPECT_EQ(server->get_position(), 0u);
	EXPECT_FALSE(server->eof_reached());
}

TEST(FileAccessWindowsPipeTest, PythonConnectsToTheEngine) {
	Ref<FileAccess> server = open_pipe("pipe://py_server");
	ASSERT_TRUE(server.is_valid());
	const std::string path = socket_path("LOCAL_py_server");
	FILE *peer = popen(("python3 -c \"import socket; s = socket.socket(socket.AF_UNIX); s.settimeout(10); s.connect('" + path + "'); s.sendall(b'from python'); print(s.recv(6).decode(), end='')\"").c_str(), "r");
	for (int i = 0; i < 1000 && server->get_length() < 11; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	uint8_t buffer[11] = {};
	EXPECT_EQ(server->get_buffer(buffer, 11), 11);
	EXPECT_EQ(std::string((const char *)buffer, 11), "from python");
	server->store_string("answer");
	char answer[16] = {};
	EXPECT_NE(fgets(answer, sizeof(answer), peer), nullptr);
	pclose(peer);
	EXPECT_STREQ(answer, "answer");
}

TEST(FileAccessWindowsPipeTest, PythonServesAndTheEngineConnects) {
	const std::string path = socket_path("LOCAL_py_client");
	unlink(path.c_str());
	run("mkdir -p \"$(dirname '" + path + "')\"");
	// Python listens, reads what the engine writes and answers in upper case.
	FILE *peer = popen(("python3 -c \"import socket, os; s = socket.socket(socket.AF_UNIX); s.bind('" + path + "'); s.listen(1); print('ready', flush=True); c, _ = s.accept(); c.sendall(c.recv(5).upper()); c.close(); os.unlink('" + path + "')\"").c_str(), "r");
	char ready[16] = {};
	ASSERT_NE(fgets(ready, sizeof(ready), peer), nullptr);
	Ref<FileAccess> client = open_pipe("pipe://py_client");
	ASSERT_TRUE(client.is_valid());
	client->store_string("hello");
	uint8_t buffer[5] = {};
	EXPECT_EQ(client->get_buffer(buffer, 5), 5);
	EXPECT_EQ(std::string((const char *)buffer, 5), "HELLO");
	pclose(peer);
}

TEST(FileAccessWindowsPipeTest, ClosedPipesReportTheirConditions) {
	Ref<FileAccessWindowsPipe> pipe(memnew(FileAccessWindowsPipe));
	ErrorCapture capture;
	uint8_t byte = 0;
	EXPECT_EQ(pipe->get_buffer(&byte, 1), -1);
	EXPECT_FALSE(pipe->store_buffer(&byte, 1));
	EXPECT_EQ(pipe->get_length(), uint64_t(-1));
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"fd[0] == nullptr\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].message, "Pipe must be opened before use.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"fd[1] == nullptr\" is true. Returning: false");
	EXPECT_EQ(pipe->resize(1), ERR_UNAVAILABLE);
	EXPECT_FALSE(pipe->_file_exists("pipe://x"));
}

} // namespace test_file_access_windows_pipe
