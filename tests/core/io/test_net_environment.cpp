// Installs the test sockets and resolver, as the platform layer does at
// start-up. The resolver, with its thread, lives only through the network
// tests: other tests reset the class records a long-lived object would
// still point to, or count every thread that starts.

#include "tests/core/io/test_net_socket_posix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class NetEnvironment : public testing::Environment {
public:
	void SetUp() override {
		NetSocket::install_create_func(TestNetSocket::_create_func);
		IP::set_create_func(TestIP::_create_func);
	}
	void TearDown() override {
		NetSocket::remove_create_func();
		IP::set_create_func(nullptr);
	}
};

class ResolverPerTest : public testing::EmptyTestEventListener {
	static bool _needs_resolver(const testing::TestInfo &p_test) {
		static const char *const prefixes[] = { "HTTP", "RemoteFilesystem", "StreamPeerTCP", "PacketPeerStream", "Net" };
		for (const char *prefix : prefixes) {
			if (strncmp(p_test.test_suite_name(), prefix, strlen(prefix)) == 0) {
				return true;
			}
		}
		return false;
	}
	void OnTestStart(const testing::TestInfo &p_test) override {
		if (_needs_resolver(p_test) && IP::get_singleton() == nullptr) {
			IP::create();
		}
	}
	void OnTestEnd(const testing::TestInfo &) override {
		if (IP::get_singleton()) {
			memdelete(IP::get_singleton());
		}
	}
};

testing::Environment *const net_environment = testing::AddGlobalTestEnvironment(new NetEnvironment);

const bool resolver_listener = [] {
	testing::UnitTest::GetInstance()->listeners().Append(new ResolverPerTest);
	return true;
}();

} // namespace
