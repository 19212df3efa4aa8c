// Files made by tests/data/resource_binary/make_fixtures.py from the format's
// layout alone, read back by the engine's reader and queries.

#include "tests/core/io/test_resource_format_binary_fixture.h"

#include "core/io/resource_uid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fixture_bytes(const std::string &p_name) {
	std::ifstream in("data/resource_binary/" + p_name, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

} // namespace

class BinaryFixtureTest : public BinaryResourceTest {
protected:
	// The fixture copied into the scratch project under its own name.
	String install(const std::string &p_name) {
		const std::string bytes = fixture_bytes(p_name);
		EXPECT_FALSE(bytes.empty()) << p_name;
		write(p_name, bytes);
		return String::utf8(("res://" + p_name).c_str());
	}
};


TEST_F(BinaryFixtureTest, HandWrittenFilesLoadInEveryByteOrderAndRealWidth) {
	for (const char *name : { "main_le.res", "main_be.res", "main_real64.res" }) {
		Error err = FAILED;
		Ref<Resource> res = load_fresh(install(name), &err);
		ASSERT_EQ(err, OK) << name;
		ASSERT_TRUE(res.is_valid()) << name;
		EXPECT_EQ(value_of(res, "nil").get_type(), Variant::NIL) << name;
		EXPECT_EQ(value_of(res, "yes"), Variant(true)) << name;
		EXPECT_EQ(value_of(res, "small"), Variant(-123456)) << name;
		EXPECT_EQ(value_of(res, "half"), Variant(0.5)) << name;
		EXPECT_EQ(value_of(res, "text"), Variant(String::utf8("h\xC3\xA9llo"))) << name;
		EXPECT_EQ(value_of(res, "xform3d"), Variant(Transform3D(Basis(), Vector3(5, 6, 7)))) << name;
		EXPECT_EQ(value_of(res, "xform2d"), Variant(Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)))) << name;
		EXPECT_EQ(value_of(res, "color"), Variant(Color(0.25, 0.5, 0.75, 1))) << name;
		const Dictionary dict = value_of(res, "dict");
		EXPECT_EQ(dict["k"], Variant(9)) << name;
		const Array list = value_of(res, "list");
		ASSERT_EQ(list.size(), 2) << name;
		EXPECT_EQ(list[1], Variant("two")) << name;
		EXPECT_EQ(value_of(res, "bytes"), Variant(PackedByteArray({ 1, 2, 3, 4, 5 }))) << name;
		// Read after the padding of the byte array.
		EXPECT_EQ(value_of(res, "ints"), Variant(PackedInt32Array({ 1, -2, 3 }))) << name;
		EXPECT_EQ(value_of(res, "names"), Variant(PackedStringArray({ "x", "" }))) << name;
		EXPECT_EQ(value_of(res, "tenth"), Variant(0.1)) << name;
		EXPECT_EQ(value_of(res, "big"), Variant(PackedInt64Array({ int64_t(1) << 40, -5 }))) << name;
		EXPECT_EQ(value_of(res, "vec2"), Variant(Vector2(1.5, -2))) << name;
		EXPECT_EQ(value_of(res, "vecs2"), Variant(PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }))) << name;
		EXPECT_EQ(value_of(res, "path"), Variant(NodePath("/root/a:b"))) << name;
		EXPECT_EQ(value_of(res, "a_property_name_of_exactly_forty_chars__"), Variant(40)) << name;

		Ref<Resource> sub = value_of(res, "sub");
		ASSERT_TRUE(sub.is_valid()) << name;
		EXPECT_EQ(sub->get_scene_unique_id(), "Bag_abcde");
		EXPECT_EQ(sub->get_path(), String::utf8("res://") + name + "::Bag_abcde");
		EXPECT_EQ(value_of(sub, "small"), Variant(-7)) << name;
	}
}

TEST_F(BinaryFixtureTest, OldFormatNodePathsCarryOneMoreSubname) {
	Ref<Resource> res = load_fresh(install("old_node_path.res"));
	ASSERT_TRUE(res.is_valid());
	const NodePath np = value_of(res, "path");
	EXPECT_EQ(np.get_name_count(), 1);
	ASSERT_EQ(np.get_subname_count(), 1);
	EXPECT_EQ(np.get_subname(0), StringName("old"));
}

TEST_F(BinaryFixtureTest, ScriptClassAndUidSurviveAUidRewrite) {
	const String path = install("script_class.res");
	EXPECT_EQ(loader->get_resource_script_class(path), "MyClass");
	EXPECT_EQ(loader->get_resource_uid(path), 0x1234);
	ASSERT_EQ(saver->set_uid(path, 99), OK);
	EXPECT_EQ(loader->get_resource_script_class(path), "MyClass");
	EXPECT_EQ(loader->get_resource_uid(path), 99);
	Ref<Resource> res = load_fresh(path);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(value_of(res, "v"), Variant(3));
}

TEST_F(BinaryFixtureTest, DependenciesListUidsWithTheirPathsAsFallback) {
	const String path = install("external_uid.res");
	const struct {
		bool add_types;
		const char *with_uid;
		const char *without_uid;
	} cases[] = {
		{ false, "::::res://scripts/hero.gd", "plain.res" },
		{ true, "::Script::res://scripts/hero.gd", "plain.res::BagResource" },
	};
	for (const auto &c : cases) {
		List<String> deps;
		loader->get_dependencies(path, &deps, c.add_types);
		ASSERT_EQ(deps.size(), 2);
		EXPECT_EQ(deps.front()->get(), ResourceUID::id_to_text(42) + c.with_uid) << c.add_types;
		EXPECT_EQ(deps.back()->get(), c.without_uid) << c.add_types;
	}
}
