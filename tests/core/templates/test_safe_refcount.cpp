#include "core/templates/safe_refcount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SafeRefCountTest, ReferenceFailsOnceTheCountReachedZero) {
	SafeRefCount rc;
	EXPECT_EQ(rc.get(), 1u);
	EXPECT_TRUE(rc.ref());
	EXPECT_EQ(rc.refval(), 3u);
	EXPECT_FALSE(rc.unref());
	EXPECT_FALSE(rc.unref());
	EXPECT_TRUE(rc.unref());
	EXPECT_FALSE(rc.ref());
	EXPECT_EQ(rc.refval(), 0u);
	EXPECT_EQ(rc.get(), 0u);
}

TEST(SafeRefCountTest, ConcurrentReferencesBalance) {
	SafeRefCount rc;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 10000; i++) {
				EXPECT_TRUE(rc.ref());
				EXPECT_FALSE(rc.unref());
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_TRUE(rc.unref());
}

TEST(SafeNumericTest, ExchangeIfGreaterOnlyRaises) {
	SafeNumeric<int64_t> n(5);
	EXPECT_EQ(n.exchange_if_greater(3), 5);
	EXPECT_EQ(n.exchange_if_greater(9), 9);
	EXPECT_EQ(n.get(), 9);
	EXPECT_EQ(n.conditional_increment(), 10);
	n.set(0);
	EXPECT_EQ(n.conditional_increment(), 0);
}
