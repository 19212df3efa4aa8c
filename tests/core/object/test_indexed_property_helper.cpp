#include "core/object/indexed_property_helper.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_indexed_property_helper {

// An owner with item_<i>/text and item_<i>/size through accessors, and
// item_<i>/note that it stores itself (a record without accessors).
class ItemOwner : public Object {
	VNCLASS(ItemOwner, Object);

public:
	IndexedPropertyHelper helper;
	int count = 3;
	Vector<Variant> texts;
	Vector<int> sizes;
	HashMap<String, Variant> notes;
	std::vector<int> set_indices;

	int get_item_count() const { return count; }
	void set_item_text(int p_index, const Variant &p_text) {
		set_indices.push_back(p_index);
		if (p_index < texts.size()) {
			texts.write[p_index] = p_text;
		}
	}
	Variant get_item_text(int p_index) const { return p_index < texts.size() ? texts[p_index] : Variant(); }
	void set_item_size(int p_index, int p_size) {
		if (p_index < sizes.size()) {
			sizes.write[p_index] = p_size;
		}
	}
	int get_item_size(int p_index) const { return p_index < sizes.size() ? sizes[p_index] : 0; }

	bool _set(const StringName &p_name, const Variant &p_value) override {
		if (helper.property_set_value(p_name, p_value)) {
			return true;
		}
		if (helper.is_property_valid(p_name) && String(p_name).ends_with("/note")) {
			notes[p_name] = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (const Variant *note = notes.getptr(p_name)) {
			r_ret = *note;
			return true;
		}
		return helper.property_get_value(p_name, r_ret);
	}

	explicit ItemOwner(const IndexedPropertyHelper &p_base) {
		helper.setup_for_instance(p_base, this);
		texts = { String("a"), String(""), String("c") };
		sizes = { 1, 0, 0 };
	}
};

class IndexedPropertyHelperTest : public ::testing::Test {
protected:
	IndexedPropertyHelper base;

	void SetUp() override {
		EXPECT_FALSE(base.is_initialized());
		base.set_prefix("item_");
		base.set_array_length_getter(&ItemOwner::get_item_count);
		base.register_property(PropertyInfo(Variant::STRING, "text"), String(""), &ItemOwner::set_item_text, &ItemOwner::get_item_text);
		base.register_property(PropertyInfo(Variant::INT, "size"), 0, &ItemOwner::set_item_size, &ItemOwner::get_item_size);
		base.register_property(PropertyInfo(Variant::STRING, "note", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL), String());
		IndexedPropertyHelper::register_base_helper(&base);
		EXPECT_TRUE(base.is_initialized());
	}
	// Frees the accessors that the base helper owns.
	void TearDown() override {
		IndexedPropertyHelper::clear_base_helpers();
		EXPECT_FALSE(base.is_initialized());
	}
};

TEST_F(IndexedPropertyHelperTest, PathsResolveOnlyForExistingItemsAndKnownNames) {
	ItemOwner owner(base);
	struct PathCase {
		const char *path;
		bool found;
		bool valid; // is_property_valid: shape and name only
		int64_t index;
	};
	const PathCase cases[] = {
		{ "item_2/text", true, true, 2 },
		{ "item_0/size", true, true, 0 },
		{ "item_3/text", false, true, 3 },
		{ "item_-1/text", false, true, -1 },
		{ "item_x/text", false, false, 0 },
		{ "item_/text", false, false, 0 },
		{ "item_2", false, false, 0 },
		{ "other_2/text", false, false, 0 },
		{ "item_2/unknown", false, false, 2 },
		{ "item_1/a/b", false, false, 0 },
	};
	for (const PathCase &c : cases) {
		SCOPED_TRACE(c.path);
		Variant value;
		EXPECT_EQ(owner.helper.property_get_value(c.path, value), c.found);
		EXPECT_EQ(owner.helper.property_get_revert(c.path, value), c.found);
		int64_t index = 99;
		EXPECT_EQ(owner.helper.is_property_valid(c.path, &index), c.valid);
		if (c.valid) {
			EXPECT_EQ(index, c.index);
		}
		const size_t sets_before = owner.set_indices.size();
		EXPECT_EQ(owner.helper.property_set_value(c.path, 5), c.found);
		EXPECT_EQ(owner.set_indices.size() - sets_before, c.found && std::string(c.path).ends_with("text") ? 1u : 0u);
	}
}

TEST_F(IndexedPropertyHelperTest, ValuesFlowThroughTheOwnersAccessors) {
	ItemOwner owner(base);
	EXPECT_EQ(owner.get("item_2/text"), Variant("c"));
	owner.set("item_1/size", 42);
	EXPECT_EQ(owner.sizes[1], 42);
	owner.set("item_0/note", "kept by the owner");
	EXPECT_EQ(owner.get("item_0/note"), Variant("kept by the owner"));
	Variant revert;
	ASSERT_TRUE(owner.helper.property_get_revert("item_1/size", revert));
	EXPECT_EQ(revert, Variant(0));

	// Writes beyond the count are taken only when the owner allows them;
	// reads never are.
	EXPECT_FALSE(owner.helper.property_set_value("item_7/text", "x"));
	owner.helper.set_skip_range_check_on_set(true);
	EXPECT_TRUE(owner.helper.property_set_value("item_7/text", "x"));
	EXPECT_EQ(owner.set_indices.back(), 7);
	Variant value;
	EXPECT_FALSE(owner.helper.property_get_value("item_7/text", value));
	EXPECT_FALSE(owner.helper.property_set_value("item_-1/text", "x"));
}

TEST_F(IndexedPropertyHelperTest, TheListRunsItemByItemAndSkipsStoringDefaults) {
	ItemOwner owner(base);
	owner.texts.write[1] = Variant(); // Nil is not the default "": stored
	owner.sizes.write[2] = 0;
	List<PropertyInfo> list;
	owner.helper.get_property_list(&list);
	std::vector<std::string> names;
	std::vector<bool> stored;
	for (const PropertyInfo &info : list) {
		names.push_back(String(info.name).utf8().get_data());
		stored.push_back(info.usage & PROPERTY_USAGE_STORAGE);
	}
	const std::vector<std::string> expected_names = {
		"item_0/text", "item_0/size", "item_0/note",
		"item_1/text", "item_1/size", "item_1/note",
		"item_2/text", "item_2/size", "item_2/note",
	};
	EXPECT_EQ(names, expected_names);
	// "a" and 1 differ from the defaults; the note is always stored.
	const std::vector<bool> expected_stored = { true, true, true, true, false, true, true, false, true };
	EXPECT_EQ(stored, expected_stored);

	owner.count = 0;
	list.clear();
	owner.helper.get_property_list(&list);
	EXPECT_TRUE(list.is_empty());
}

TEST_F(IndexedPropertyHelperTest, DefaultsCompareDeeplyWithNaNEqualToNaN) {
	IndexedPropertyHelper &helper = base;
	helper.register_property(PropertyInfo(Variant::FLOAT, "weight"), NAN);
	ItemOwner owner(base);
	owner.count = 1;
	owner.notes["item_0/weight"] = NAN;
	List<PropertyInfo> list;
	owner.helper.get_property_list(&list);
	ASSERT_EQ(list.size(), 4);
	EXPECT_EQ(list.back()->get().name, StringName("item_0/weight"));
	EXPECT_FALSE(list.back()->get().usage & PROPERTY_USAGE_STORAGE);
}

} // namespace test_indexed_property_helper
