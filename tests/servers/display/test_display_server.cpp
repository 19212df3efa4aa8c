#include "servers/display/display_server.h"

#include "core/debugger/remote_debugger.h"

#include <gtest/gtest.h>

namespace test_display_server {

class DroppingDisplayServer : public DisplayServer {
	VNCLASS(DroppingDisplayServer, DisplayServer);

public:
	int processed = 0;
	int dropped = 0;
	void process_events() override { processed++; }
	void force_process_and_drop_events() override { dropped++; }
};

TEST(DisplayServerTest, TheLiveServerDropsWindowEventsForAWaitingDebugger) {
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RemoteDebugger::get_drop_window_events_func(), nullptr);
	{
		DroppingDisplayServer server;
		EXPECT_EQ(DisplayServer::get_singleton(), &server);
		auto drop = RemoteDebugger::get_drop_window_events_func();
		ASSERT_NE(drop, nullptr);
		drop();
		drop();
		EXPECT_EQ(server.dropped, 2);
		EXPECT_EQ(server.processed, 0);
	}
	// Gone with the server, so a break after shut-down reaches nothing.
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RemoteDebugger::get_drop_window_events_func(), nullptr);
}

} // namespace test_display_server
