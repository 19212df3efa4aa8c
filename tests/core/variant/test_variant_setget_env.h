#pragma once

// Accessor and constructor tables for the tests of this folder, registered
// as the engine does at start-up. Other tests may tear the name table down
// and set it up again, which orphans the member names: the tables are then
// registered anew.

#include "core/string/string_name.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_setget.h"

#include <gtest/gtest.h>

inline void ensure_variant_tables() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (Variant::get_constructor_count(Variant::NIL) == 0) {
		register_constructors();
	}
	if (!Variant::has_member(Variant::VECTOR2, StringName("x"))) {
		unregister_variant_accessors();
		register_variant_accessors();
	}
}

// The shared test environment releases the tables at exit, before the name
// table goes, so suites leave them in place for the ones that follow.
class VariantTablesTest : public testing::Test {
protected:
	void SetUp() override { ensure_variant_tables(); }
};
