#pragma once

// A python debugger client (peers/debug_client.py) and the waits the remote
// debugger tests share; every wait is bounded so a silent peer fails the
// test instead of hanging it.

#include "core/debugger/remote_debugger_peer.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The transport thread and the test thread both sleep: nothing is recorded.
class DebuggerTestOS : public TestOS {
public:
	void delay_usec(uint32_t p_usec) const override {
		std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
	}
};

class DebugClient {
public:
	PythonPeer python;
	int port = 0;

	explicit DebugClient(const std::vector<std::string> &p_steps) :
			python("core/debugger/peers/debug_client.py", p_steps) {
		const std::string line = python.read_line();
		port = line.empty() ? 0 : std::stoi(line);
	}

	String uri() const { return "tcp://127.0.0.1:" + String::itos(port); }
	std::string line() { return python.read_line(); }
};

// Polls p_done every 5 ms for up to ten seconds.
inline bool wait_until(const std::function<bool()> &p_done) {
	for (int i = 0; i < 2000; i++) {
		if (p_done()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return p_done();
}

// A JSON string as the python client prints it.
inline std::string js(const std::string &p_text) {
	return "\"" + p_text + "\"";
}
