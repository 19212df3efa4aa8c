#include "core/io/missing_resource.h"

#include "tests/core/io/test_resource_format_binary_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> listed_after_category(const Object *p_object, std::vector<int> *r_types = nullptr) {
	List<PropertyInfo> list;
	p_object->get_property_list(&list);
	std::vector<std::string> names;
	bool after = false;
	for (const PropertyInfo &E : list) {
		if (E.usage == PROPERTY_USAGE_CATEGORY && E.name == StringName("MissingResource")) {
			after = true;
			continue;
		}
		// The stored entries; the class's own bound properties and the
		// script entry of every object follow with other usages.
		if (after && E.usage == uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)) {
			names.push_back(u8(E.name));
			if (r_types) {
				r_types->push_back(E.type);
			}
		}
	}
	EXPECT_TRUE(after) << "no category entry";
	return names;
}

} // namespace

TEST(MissingResourceTest, KeepsExactlyTheShapeItWasGiven) {
	ClassDB::register_class<MissingResource>();
	Ref<MissingResource> missing = Ref<MissingResource>::instantiate();
	EXPECT_EQ(missing->get_original_class(), "");
	EXPECT_FALSE(missing->is_recording_properties());
	EXPECT_TRUE(listed_after_category(missing.ptr()).empty());

	bool valid = true;
	missing->set("speed", 3, &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(listed_after_category(missing.ptr()).empty());

	missing->set_recording_properties(true);
	missing->set("speed", 3);
	missing->set("label", "fast");
	missing->set("speed", 4); // replacing keeps the place
	missing->set_recording_properties(false);
	std::vector<int> types;
	EXPECT_EQ(listed_after_category(missing.ptr(), &types), (std::vector<std::string>{ "speed", "label" }));
	EXPECT_EQ(types, (std::vector<int>{ Variant::INT, Variant::STRING }));

	missing->set("speed", 2.5);
	types.clear();
	listed_after_category(missing.ptr(), &types);
	EXPECT_EQ(types[0], Variant::FLOAT);
	missing->set("other", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing->get("speed"), Variant(2.5));

	// The bound property wins over the set hook.
	missing->set("original_class", "GoneClass");
	EXPECT_EQ(missing->get_original_class(), "GoneClass");
	EXPECT_EQ(listed_after_category(missing.ptr()).size(), 2u);
	EXPECT_EQ(missing->get_save_class(), "GoneClass");
	missing->set_original_class("");
	EXPECT_EQ(missing->get_save_class(), "");
}

TEST_F(BinaryResourceTest, PlaceholderIsSavedUnderTheClassItStandsFor) {
	ClassDB::register_class<MissingResource>();
	Ref<MissingResource> missing = Ref<MissingResource>::instantiate();
	missing->set_original_class("BagResource");
	missing->set_recording_properties(true);
	missing->set("kept", 17);
	missing->set_recording_properties(false);
	ASSERT_EQ(ResourceSaver::save(res_of(missing), "res://placeholder.res"), OK);
	EXPECT_EQ(loader->get_resource_type("res://placeholder.res"), "BagResource");
	Ref<Resource> back = load_fresh("res://placeholder.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_class(), "BagResource");
	EXPECT_EQ(value_of(back, "kept"), Variant(17));
}
