#include "scene/main/resource_preloader.h"

#include "tests/scene/scene_test_utils.h"

namespace {

std::vector<std::string> listed(const ResourcePreloader &p_preloader) {
	std::vector<std::string> out;
	for (const String &name : p_preloader.get_resource_list()) {
		out.push_back(u8(name));
	}
	return out;
}

Array pair(const Variant &p_a, const Variant &p_b) {
	Array out;
	out.push_back(p_a);
	out.push_back(p_b);
	return out;
}

Ref<Resource> make_resource() {
	return Ref<Resource>::instantiate();
}

TEST(ResourcePreloaderTest, ClashingNamesGetTheNextFreeNumber) {
	ResourcePreloader preloader;
	const Ref<Resource> icon = make_resource();
	preloader.add_resource("Icon", icon);
	preloader.add_resource("Icon", icon);
	preloader.add_resource("Icon", make_resource());
	preloader.add_resource("Icon 2", make_resource());
	EXPECT_EQ(listed(preloader), (std::vector<std::string>{"Icon", "Icon 2", "Icon 3", "Icon 2 2"}));

	preloader.rename_resource("Icon 3", "Icon");
	EXPECT_EQ(listed(preloader), (std::vector<std::string>{"Icon", "Icon 2", "Icon 2 2", "Icon 3"}));
	// To itself: the entry moves to the end.
	preloader.rename_resource("Icon", "Icon");
	EXPECT_EQ(listed(preloader), (std::vector<std::string>{"Icon 2", "Icon 2 2", "Icon 3", "Icon"}));

	ErrorCapture capture;
	preloader.add_resource("Null", Ref<Resource>());
	preloader.remove_resource("Missing");
	preloader.rename_resource("Missing", "Other");
	EXPECT_TRUE(preloader.get_resource("Missing").is_null());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"p_resource.is_null()\" is true.",
	                                "Condition \"!resources.has(p_name)\" is true.",
	                                "Condition \"!resources.has(p_from_name)\" is true.",
	                                "Condition \"!resources.has(p_name)\" is true. Returning: Ref<Resource>()",
	                            }));
}

TEST(ResourcePreloaderTest, TheStorageFormIsSortedByName) {
	ResourcePreloader preloader;
	const Ref<Resource> b = make_resource(), a = make_resource(), upper = make_resource();
	preloader.add_resource("b", b);
	preloader.add_resource("a", a);
	preloader.add_resource("B", upper);
	const Array data = preloader.get("resources");
	ASSERT_EQ(data.size(), 2);
	const Vector<String> names = data[0];
	const Array res = data[1];
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(names[0], "B");
	EXPECT_EQ(names[1], "a");
	EXPECT_EQ(names[2], "b");
	EXPECT_EQ(Ref<Resource>(res[0]), upper);
	EXPECT_EQ(Ref<Resource>(res[2]), b);
	EXPECT_EQ(listed(preloader), (std::vector<std::string>{"b", "a", "B"}));
}

TEST(ResourcePreloaderTest, ReadingTheStorageFormEmptiesFirstAndSkipsBadEntries) {
	const Ref<Resource> r1 = make_resource(), r2 = make_resource();
	Vector<String> names;
	names.push_back("x");
	names.push_back("bad");
	names.push_back("x");
	Array good_res;
	good_res.push_back(r1);
	good_res.push_back(5);
	good_res.push_back(r2);
	Array short_res;
	short_res.push_back(r1);
	short_res.push_back(r2);
	Array one;
	one.push_back(names);

	const struct {
		const char *what;
		Array data;
		std::vector<std::string> reports;
		std::vector<std::string> names;
	} cases[] = {
	    {"wrong size", one, {"Condition \"p_data.size() != 2\" is true."}, {}},
	    {"mismatch", pair(names, short_res), {"Condition \"names.size() != resdata.size()\" is true."}, {}},
	    {"skips a non-resource", pair(names, good_res), {"Condition \"resource.is_null()\" is true. Continuing."}, {"x"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ResourcePreloader preloader;
		preloader.add_resource("old", make_resource());
		ErrorCapture capture;
		preloader.set("resources", c.data);
		EXPECT_EQ(capture.errors(), c.reports);
		EXPECT_EQ(listed(preloader), c.names);
		if (!c.names.empty()) {
			// A name given twice ends with the later resource.
			EXPECT_EQ(preloader.get_resource("x"), r2);
		}
	}
}

} // namespace
