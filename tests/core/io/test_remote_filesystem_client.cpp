#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/core/io/test_http_client_loopback.h"

#include <utime.h>

#include <map>
#include <string>
#include <vector>

namespace test_remote_filesystem_client {

std::string le32(uint32_t p_value) {
	return std::string(reinterpret_cast<const char *>(&p_value), 4);
}
std::string le64(uint64_t p_value) {
	return std::string(reinterpret_cast<const char *>(&p_value), 8);
}
uint32_t read32(int p_fd) {
	const std::string bytes = LoopbackServer::receive(p_fd, 4);
	uint32_t value = 0;
	memcpy(&value, bytes.data(), MIN(bytes.size(), size_t(4)));
	return value;
}

// What the client sent before the server answered.
struct Hello {
	std::string magic;
	uint32_t version = 0;
	std::string password;
	std::vector<std::string> tags;
	bool empty_list = false;
	std::string file_list; // decompressed
};

struct ServerFile {
	std::string path;
	uint64_t time; // 0: deleted
	std::string content;
};

// A remote file server for one synchronisation: it records the client's
// hello and answers with the given files; with cut_at set, the connection
// drops after that many bytes of the answer.
class FakeServer {
public:
	Hello hello;
	std::vector<ServerFile> files;
	size_t cut_at = std::string::npos;

	std::string answer() const {
		std::string out = le32(uint32_t(files.size()));
		for (const ServerFile &f : files) {
			out += le32(uint32_t(f.path.size())) + f.path + le64(f.time);
		}
		for (const ServerFile &f : files) {
			if (f.time != 0) {
				out += le64(f.content.size()) + f.content;
			}
		}
		return out;
	}

	void serve(int p_fd) {
		hello.magic = LoopbackServer::receive(p_fd, 4);
		hello.version = read32(p_fd);
		hello.password = LoopbackServer::receive(p_fd, 32);
		const uint32_t tag_count = read32(p_fd);
		for (uint32_t i = 0; i < tag_count && i < 16; i++) {
			hello.tags.push_back(LoopbackServer::receive(p_fd, read32(p_fd)));
		}
		const uint32_t length = read32(p_fd);
		hello.empty_list = length == 0;
		if (length != 0) {
			const std::string compressed = LoopbackServer::receive(p_fd, read32(p_fd));
			hello.file_list.resize(length);
			Compression::decompress(reinterpret_cast<uint8_t *>(hello.file_list.data()), length,
			                        reinterpret_cast<const uint8_t *>(compressed.data()), int64_t(compressed.size()), Compression::MODE_ZSTD);
		}
		const std::string out = answer();
		LoopbackServer::send_all(p_fd, out.substr(0, cut_at));
		if (cut_at == std::string::npos) {
			LoopbackServer::receive(p_fd, 1); // until the client closes
		}
	}
};

class RemoteFilesystemTest : public FileSystemTest {
protected:
	RemoteFilesystemClient client;

	Error sync(FakeServer &p_server, const String &p_password = "secret") {
		LoopbackServer loopback([&](int fd) { p_server.serve(fd); });
		String cache = path("cache");
		const Error err = client.synchronize_with_server("127.0.0.1", loopback.get_port(), p_password, cache);
		if (err == OK) {
			EXPECT_EQ(cache, path("cache/remote_filesystem_files"));
		}
		return err;
	}

	std::string mirrored(const std::string &p_path) const { return read("cache/remote_filesystem_files/" + p_path); }
	bool has_mirrored(const std::string &p_path) const { return on_disk("cache/remote_filesystem_files/" + p_path); }

	// The cache file's entries as "path::server_time", local times checked
	// against the mirrored files.
	std::vector<std::string> cache_entries() {
		std::vector<std::string> entries;
		std::stringstream in(read("cache/remote_filesystem.cache"));
		std::string line;
		std::getline(in, line);
		EXPECT_EQ(line, "1");
		while (std::getline(in, line)) {
			const size_t last = line.rfind("::");
			const std::string file = line.substr(0, line.find("::"));
			struct stat st;
			EXPECT_EQ(stat((root + "/cache/remote_filesystem_files/" + file).c_str(), &st), 0) << file;
			EXPECT_EQ(line.substr(last + 2), std::to_string(st.st_mtime)) << file;
			entries.push_back(line.substr(0, last));
		}
		return entries;
	}
};

TEST_F(RemoteFilesystemTest, FirstSyncSendsTheHelloAndMirrorsEveryFile) {
	FakeServer server;
	server.files = {{"a.txt", 100, "alpha"}, {"dir/sub/b.bin", 200, std::string("\0\1\2", 3)}, {"empty", 5, ""}};
	ASSERT_EQ(sync(server, "pw"), OK);

	EXPECT_EQ(server.hello.magic, "VRFS");
	EXPECT_EQ(server.hello.version, 1u);
	EXPECT_EQ(server.hello.password, std::string("pw") + std::string(30, '\0'));
	EXPECT_EQ(server.hello.tags, (std::vector<std::string>{"testos", "etc2", "astc"}));
	EXPECT_TRUE(server.hello.empty_list);

	EXPECT_EQ(mirrored("a.txt"), "alpha");
	EXPECT_EQ(mirrored("dir/sub/b.bin"), std::string("\0\1\2", 3));
	EXPECT_TRUE(has_mirrored("empty"));
	EXPECT_EQ(cache_entries(), (std::vector<std::string>{"a.txt::100", "dir/sub/b.bin::200", "empty::5"}));
}

TEST_F(RemoteFilesystemTest, PasswordFieldHoldsTheFirst32Characters) {
	const struct {
		std::string password;
		std::string field;
	} cases[] = {
	    {"", std::string(32, '\0')},
	    {std::string(40, 'x') + "!", std::string(32, 'x')},
	    {std::string(32, 'y'), std::string(32, 'y')},
	};
	for (const auto &c : cases) {
		FakeServer server;
		ASSERT_EQ(sync(server, String::utf8(c.password.c_str())), OK);
		EXPECT_EQ(server.hello.password, c.field);
	}
}

TEST_F(RemoteFilesystemTest, LaterSyncsAnnounceTheCacheAndApplyChanges) {
	FakeServer first;
	first.files = {{"a.txt", 100, "alpha"}, {"b.txt", 200, "beta"}, {"c.txt", 300, "gamma"}};
	ASSERT_EQ(sync(first), OK);

	FakeServer second;
	second.files = {{"b.txt", 0, ""}, {"a.txt", 101, "alpha 2"}};
	ASSERT_EQ(sync(second), OK);
	EXPECT_FALSE(second.hello.empty_list);
	EXPECT_EQ(second.hello.file_list, "a.txt::100\nb.txt::200\nc.txt::300\n");
	EXPECT_EQ(mirrored("a.txt"), "alpha 2");
	EXPECT_FALSE(has_mirrored("b.txt"));
	EXPECT_EQ(mirrored("c.txt"), "gamma"); // not mentioned: kept as it was
	EXPECT_EQ(cache_entries(), (std::vector<std::string>{"a.txt::101", "c.txt::300"}));
}

TEST_F(RemoteFilesystemTest, LocalChangesAndBadCacheLinesShortenTheAnnouncement) {
	FakeServer first;
	first.files = {{"keep.txt", 1, "k"}, {"gone.txt", 2, "g"}, {"touched.txt", 3, "t"}, {"after.txt", 4, "a"}};
	ASSERT_EQ(sync(first), OK);

	std::filesystem::remove(root + "/cache/remote_filesystem_files/gone.txt");
	utimbuf times = {1000, 1000};
	ASSERT_EQ(utime((root + "/cache/remote_filesystem_files/touched.txt").c_str(), &times), 0);
	FakeServer second;
	ASSERT_EQ(sync(second), OK);
	EXPECT_EQ(second.hello.file_list, "keep.txt::1\nafter.txt::4\n");
	EXPECT_FALSE(has_mirrored("touched.txt")); // modified locally: deleted

	// A line with the wrong number of parts ends the reading.
	const std::string cache = read("cache/remote_filesystem.cache");
	const std::string broken = cache.substr(0, cache.find("after.txt")) + "x::1::2::3\n" + cache.substr(cache.find("after.txt"));
	write("cache/remote_filesystem.cache", broken);
	FakeServer third;
	ASSERT_EQ(sync(third), OK);
	EXPECT_EQ(third.hello.file_list, "keep.txt::1\n");

	for (const char *header : {"2\n", ""}) {
		write("cache/remote_filesystem.cache", std::string(header) + "keep.txt::1::1\n");
		FakeServer fourth;
		ASSERT_EQ(sync(fourth), OK);
		EXPECT_TRUE(fourth.hello.empty_list) << header;
	}
}

TEST_F(RemoteFilesystemTest, ADroppedTransferKeepsWhatArrivedAndForgetsTheRest) {
	FakeServer first;
	first.files = {{"old.txt", 7, "old"}, {"f3", 1, "three"}, {"f4", 1, "four"}};
	ASSERT_EQ(sync(first), OK);

	FakeServer second;
	second.files = {{"f1", 10, "one"}, {"f2", 20, "two"}, {"f3", 30, "three, new"}, {"f4", 40, "four, new"}, {"f5", 50, "five"}};
	const std::string full = second.answer();
	second.cut_at = full.find("three, new") + 3; // in the middle of file 3
	ASSERT_EQ(sync(second), OK);
	EXPECT_EQ(mirrored("f1"), "one");
	EXPECT_EQ(mirrored("f2"), "two");
	for (const char *gone : {"f3", "f4", "f5"}) {
		EXPECT_FALSE(has_mirrored(gone)) << gone;
	}
	EXPECT_EQ(cache_entries(), (std::vector<std::string>{"f1::10", "f2::20", "old.txt::7"}));
}

// The server names the files; a name that leaves the cache folder would let
// it write or delete anywhere the game can.
TEST_F(RemoteFilesystemTest, PathsLeavingTheCacheAreRefused) {
	const char *names[] = {"../escape.txt", "a/../../escape.txt", "/tmp/abs.txt", "..\\escape.txt", "C:/escape.txt", "\\abs.txt"};
	for (const char *name : names) {
		FakeServer server;
		server.files = {{"fine.txt", 1, "ok"}, {name, 2, "payload"}};
		ErrorCapture capture;
		EXPECT_EQ(sync(server), ERR_CONNECTION_ERROR) << name;
		ASSERT_EQ(capture.count(), 1u) << name;
		EXPECT_EQ(capture.reports[0].message, std::string("Unsafe file name received from remote filesystem: '") + name + "'.");
		EXPECT_FALSE(on_disk("escape.txt"));
		EXPECT_FALSE(on_disk("cache/remote_filesystem.cache"));
		EXPECT_FALSE(has_mirrored("fine.txt"));
	}

	const struct {
		const char *path;
		bool inside;
	} cases[] = {
	    {"a.txt", true},
	    {"a/b/c", true},
	    {"..a/b..", true},
	    {"", false},
	    {"..", false},
	    {"a/..", false},
	    {"/a", false},
	    {"a:b", false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(RemoteFilesystemClient::is_path_inside(c.path), c.inside) << c.path;
	}
}

TEST_F(RemoteFilesystemTest, AnEmptyNameOrAnEarlyCloseFailsBeforeAnyChange) {
	FakeServer empty_name;
	empty_name.files = {{"", 1, "x"}};
	ErrorCapture capture;
	EXPECT_EQ(sync(empty_name), ERR_CONNECTION_ERROR);
	FakeServer closes;
	closes.cut_at = 2; // half of the file count
	EXPECT_EQ(sync(closes), ERR_CONNECTION_ERROR);
	EXPECT_FALSE(on_disk("cache/remote_filesystem.cache"));
	const std::vector<std::string> expected = {
	    "Invalid file name received from remote filesystem.",
	    "Remote filesystem server disconnected while waiting for file list",
	};
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, expected[0]);
	EXPECT_EQ(capture.reports[1].message, expected[1]);
}

} // namespace test_remote_filesystem_client
