#include "core/templates/singleton_slot.h"

#include <gtest/gtest.h>

namespace test_singleton_slot {

struct Server {
	static inline Server *singleton = nullptr;
	const bool refuses;
	explicit Server(bool p_refuses = false)
	    : refuses(p_refuses) {
		if (refuses) {
			singleton_claim(singleton, this);
		} else {
			singleton_set(singleton, this);
		}
	}
	virtual ~Server() { singleton_clear(singleton, this); }
};

struct DerivedServer : Server {};

TEST(SingletonSlotTest, OnlyTheInstanceInTheSlotClearsIt) {
	{
		Server first;
		EXPECT_EQ(Server::singleton, &first);
		{
			Server second; // replaces
			EXPECT_EQ(Server::singleton, &second);
		}
		// The replacing instance died: the slot is empty, never dangling.
		EXPECT_EQ(Server::singleton, nullptr);
		Server third;
		{
			Server *extra = new Server(true); // refuses: the slot is taken
			EXPECT_EQ(Server::singleton, &third);
			delete extra;
		}
		EXPECT_EQ(Server::singleton, &third);
	}
	EXPECT_EQ(Server::singleton, nullptr);
	{
		DerivedServer derived;
		EXPECT_EQ(Server::singleton, &derived);
		Server *refusing = new Server(true);
		delete refusing;
		EXPECT_EQ(Server::singleton, &derived);
	}
	EXPECT_EQ(Server::singleton, nullptr);
	Server *claimer = new Server(true);
	EXPECT_EQ(Server::singleton, claimer);
	delete claimer;
	EXPECT_EQ(Server::singleton, nullptr);
}

} // namespace test_singleton_slot
