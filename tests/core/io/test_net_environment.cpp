// Installs the test sockets and resolver for the whole run, as the platform
// layer does at start-up.

#include "tests/core/io/test_net_socket_posix.h"

#include <gtest/gtest.h>

namespace {

class NetEnvironment : public testing::Environment {
public:
	void SetUp() override {
		NetSocket::install_create_func(TestNetSocket::_create_func);
		IP::set_create_func(TestIP::_create_func);
		IP::create();
	}
	void TearDown() override {
		memdelete(IP::get_singleton());
		NetSocket::remove_create_func();
	}
};

testing::Environment *const net_environment = testing::AddGlobalTestEnvironment(new NetEnvironment);

} // namespace
