#pragma once

// A fresh interface table per test; entries are reached by name through it,
// as a library reaches them.

#include "core/extension/vnextension.h"

#include <gtest/gtest.h>

class InterfaceEntriesTest : public ::testing::Test {
protected:
	void SetUp() override {
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
	}
	void TearDown() override { VNExtension::clear_interface_registry(); }

	template <typename F>
	static F entry(const char *p_name) {
		F f = reinterpret_cast<F>(VNExtension::get_proc_address(p_name));
		EXPECT_NE(f, nullptr) << p_name;
		return f;
	}
};
