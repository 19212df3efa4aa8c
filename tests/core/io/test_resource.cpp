#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_object_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

using test_object_call::call_ok;

// Counts "changed" emissions of one resource.
struct ChangeCounter : public Object {
	int count = 0;
	void on_changed() { count++; }
};

TEST(ResourceCacheTest, SetPathRegistersAndMovesTheEntry) {
	Ref<SampleResource> r = SampleResource::make(1, "res://cache/a.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://cache/a.tres").ptr(), r.ptr());
	EXPECT_TRUE(ResourceCache::has("res://cache/a.tres"));

	r->set_path("res://cache/b.tres");
	EXPECT_FALSE(ResourceCache::has("res://cache/a.tres"));
	EXPECT_EQ(ResourceCache::get_ref("res://cache/b.tres").ptr(), r.ptr());

	r->set_path("");
	EXPECT_FALSE(ResourceCache::has("res://cache/b.tres"));
	EXPECT_EQ(r->get_path(), "");
}

TEST(ResourceCacheTest, SecondResourceOnAHeldPathIsRefusedAndLosesItsOwnPath) {
	Ref<SampleResource> a = SampleResource::make(1, "res://cache/held.tres");
	Ref<SampleResource> b = SampleResource::make(2, "res://cache/other.tres");
	ErrorCapture capture;
	b->set_path("res://cache/held.tres");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Another resource is loaded from path 'res://cache/held.tres' (possible cyclic resource inclusion).");
	EXPECT_EQ(b->get_path(), "");
	EXPECT_FALSE(ResourceCache::has("res://cache/other.tres"));
	EXPECT_EQ(ResourceCache::get_ref("res://cache/held.tres").ptr(), a.ptr());
}

TEST(ResourceCacheTest, TakeOverPathLeavesThePreviousHolderWithoutPath) {
	Ref<SampleResource> a = SampleResource::make(1, "res://cache/taken.tres");
	Ref<SampleResource> b = SampleResource::make(2);
	b->take_over_path("res://cache/taken.tres");
	EXPECT_EQ(a->get_path(), "");
	EXPECT_EQ(b->get_path(), "res://cache/taken.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://cache/taken.tres").ptr(), b.ptr());
}

TEST(ResourceCacheTest, ReleasedResourceLeavesTheCache) {
	const int before = ResourceCache::get_cached_count();
	{
		Ref<SampleResource> r = SampleResource::make(1, "res://cache/gone.tres");
		EXPECT_EQ(ResourceCache::get_cached_count(), before + 1);
	}
	EXPECT_EQ(ResourceCache::get_cached_count(), before);
	EXPECT_FALSE(ResourceCache::has("res://cache/gone.tres"));
	EXPECT_TRUE(ResourceCache::get_ref("res://cache/gone.tres").is_null());
}

TEST(ResourceCacheTest, PathSetWithoutCacheDoesNotEvictTheCachedHolder) {
	Ref<SampleResource> cached = SampleResource::make(1, "res://cache/shared.tres");
	{
		Ref<SampleResource> loose = SampleResource::make(2);
		loose->set_path_cache("res://cache/shared.tres");
		EXPECT_EQ(loose->get_path(), "res://cache/shared.tres");
	}
	EXPECT_EQ(ResourceCache::get_ref("res://cache/shared.tres").ptr(), cached.ptr());
}

TEST(ResourceCacheTest, ClearReportsWhatIsStillCachedAndForgetsIt) {
	Ref<SampleResource> r = SampleResource::make(1, "res://cache/at_exit.tres");
	const int count = ResourceCache::get_cached_count();
	ErrorCapture capture;
	ResourceCache::clear();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, std::to_string(count) + " resources still in use at exit (run with --verbose for details).");
	EXPECT_EQ(ResourceCache::get_cached_count(), 0);
	EXPECT_FALSE(ResourceCache::has("res://cache/at_exit.tres"));
}

TEST(ResourceTest, BuiltInPaths) {
	const struct {
		const char *path;
		bool built_in;
	} cases[] = {
	    {"", true},
	    {"res://scene.tscn::Mesh_1", true},
	    {"local://3", true},
	    {"res://textures/a.png", false},
	    {"user://save.tres", false},
	};
	for (const auto &c : cases) {
		Ref<SampleResource> r = SampleResource::make(0);
		r->set_path_cache(c.path);
		EXPECT_EQ(r->is_built_in(), c.built_in) << c.path;
	}
}

TEST(ResourceTest, TextFormShowsNameAndPath) {
	Ref<SampleResource> r = SampleResource::make(0, "res://text/hero.tres");
	const String object_text = "<SampleResource#" + String::num_int64(int64_t(uint64_t(r->get_instance_id()))) + ">";
	EXPECT_EQ(r->to_string(), "(res://text/hero.tres):" + object_text);
	r->set_name("Hero");
	EXPECT_EQ(r->to_string(), "Hero (res://text/hero.tres):" + object_text);
}

TEST(ResourceTest, GeneratedSceneIdsUseTheIdAlphabet) {
	for (int i = 0; i < 200; i++) {
		const String id = Resource::generate_scene_unique_id();
		ASSERT_EQ(id.length(), 5);
		for (int j = 0; j < id.length(); j++) {
			const char32_t c = id[j];
			EXPECT_TRUE((c >= 'a' && c <= 'y') || (c >= '0' && c <= '8')) << id.utf8().get_data();
		}
	}
}

TEST(ResourceTest, SceneIdWithForeignCharacterIsReplacedByAGeneratedOne) {
	Ref<SampleResource> r = SampleResource::make(0);
	{
		ErrorCapture capture;
		r->set_scene_unique_id("");
		r->set_scene_unique_id("Mesh_12");
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(r->get_scene_unique_id(), "Mesh_12");

	ErrorCapture capture;
	r->set_scene_unique_id("bad-id");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_valid\" is true.");
	EXPECT_EQ(capture.reports[0].message, "The scene unique ID must contain only letters, numbers, and underscores.");
	EXPECT_EQ(r->get_scene_unique_id().length(), 5);
	EXPECT_NE(r->get_scene_unique_id(), "bad-id");
}

TEST(ResourceTest, IdForPathIsNotKept) {
	Ref<SampleResource> r = SampleResource::make(0);
	r->set_id_for_path("res://a.tscn", "abc");
	EXPECT_EQ(r->get_id_for_path("res://a.tscn"), "");
}

TEST(ResourceTest, TranslationRemappedMembershipFollowsTheFlag) {
	Ref<SampleResource> r = SampleResource::make(0);
	EXPECT_FALSE(r->is_translation_remapped());
	r->set_translation_remapped(true);
	r->set_translation_remapped(true);
	EXPECT_TRUE(r->is_translation_remapped());
	r->set_translation_remapped(false);
	EXPECT_FALSE(r->is_translation_remapped());
	// Freed while linked: the destructor unlinks it (checked by the sanitizer).
	r->set_translation_remapped(true);
}

TEST(ResourceCopyFromTest, CopiesStoredPropertiesWithOneChangeNotification) {
	Ref<SampleResource> source = SampleResource::make(7, "res://copy/source.tres");
	source->set_name("Source");
	source->unstored = 5;
	source->list.push_back(1);

	Ref<SampleResource> target = SampleResource::make(0, "res://copy/target.tres");
	target->add_user_signal("changed");
	ChangeCounter counter;
	target->connect_changed(callable_mp(&counter, &ChangeCounter::on_changed));

	EXPECT_EQ(target->copy_from(Ref<Resource>(source.ptr())), OK);
	EXPECT_EQ(counter.count, 1);
	EXPECT_EQ(target->value, 7);
	EXPECT_EQ(target->get_name(), "Source");
	EXPECT_TRUE(target->list.is_shared_with(source->list));
	EXPECT_EQ(target->unstored, Variant());
	EXPECT_EQ(target->get_path(), "res://copy/target.tres");
	target->disconnect_changed(callable_mp(&counter, &ChangeCounter::on_changed));
}

TEST(ResourceCopyFromTest, RefusesNullAndOtherClasses) {
	Ref<SampleResource> target = SampleResource::make(3);
	{
		ErrorCapture capture;
		EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	ErrorCapture capture;
	Ref<Resource> plain(memnew(Resource));
	plain->set_name("plain");
	EXPECT_EQ(target->copy_from(plain), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(target->get_name(), "");
}

TEST(ResourceChangedTest, ConnectingTwiceConnectsOnceUnlessCounted) {
	Ref<SampleResource> r = SampleResource::make(0);
	r->add_user_signal("changed");
	ChangeCounter counter;
	const Callable callable = callable_mp(&counter, &ChangeCounter::on_changed);
	r->connect_changed(callable);
	{
		ErrorCapture capture;
		r->connect_changed(callable);
		EXPECT_EQ(capture.count(), 0u);
	}
	r->emit_changed();
	EXPECT_EQ(counter.count, 1);
	r->disconnect_changed(callable);
	r->disconnect_changed(callable);
	r->emit_changed();
	EXPECT_EQ(counter.count, 1);

	// Counted connections need as many disconnections.
	r->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	r->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	r->disconnect_changed(callable);
	r->emit_changed();
	EXPECT_EQ(counter.count, 2);
	r->disconnect_changed(callable);
	r->emit_changed();
	EXPECT_EQ(counter.count, 2);
}

TEST(ResourcePropertiesTest, ListsTheFourResourcePropertiesUnderTheirGroup) {
	Ref<Resource> r(memnew(Resource));
	List<PropertyInfo> list;
	r->get_property_list(&list);
	const struct {
		const char *name;
		uint32_t usage;
		const char *hint_string;
	} expected[] = {
	    {"Resource", PROPERTY_USAGE_CATEGORY, "Resource"},
	    {"Resource", PROPERTY_USAGE_GROUP, "resource_"},
	    {"resource_local_to_scene", PROPERTY_USAGE_DEFAULT, ""},
	    {"resource_path", PROPERTY_USAGE_EDITOR, ""},
	    {"resource_name", PROPERTY_USAGE_DEFAULT, ""},
	    {"resource_scene_unique_id", PROPERTY_USAGE_NONE, ""},
	};
	auto it = list.begin();
	while (it != list.end() && !(it->name == "Resource" && it->usage == PROPERTY_USAGE_CATEGORY)) {
		++it;
	}
	for (const auto &e : expected) {
		ASSERT_NE(it, list.end()) << e.name;
		EXPECT_EQ(it->name, e.name);
		EXPECT_EQ(it->usage, e.usage) << e.name;
		EXPECT_EQ(it->hint_string, e.hint_string) << e.name;
		++it;
	}
	r->set("resource_name", "Named");
	r->set("resource_local_to_scene", true);
	EXPECT_EQ(r->get_name(), "Named");
	EXPECT_TRUE(r->is_local_to_scene());
	EXPECT_EQ(r->get("resource_name"), Variant("Named"));
}

TEST(ResourceScriptInterfaceTest, MethodsSignalsAndEnumAreRegistered) {
	Ref<Resource> r(memnew(Resource));
	const char *const methods[] = {"set_path", "take_over_path", "get_path", "set_path_cache", "set_name", "get_name", "get_rid", "set_local_to_scene", "is_local_to_scene", "setup_local_to_scene", "reset_state", "set_id_for_path", "get_id_for_path", "is_built_in", "generate_scene_unique_id", "set_scene_unique_id", "get_scene_unique_id", "emit_changed", "duplicate", "duplicate_deep"};
	for (const char *m : methods) {
		EXPECT_TRUE(ClassDB::has_method("Resource", m, true)) << m;
	}
	EXPECT_TRUE(ClassDB::has_signal("Resource", "changed", true));
	EXPECT_TRUE(ClassDB::has_signal("Resource", "setup_local_to_scene_requested", true));
	List<StringName> modes;
	ClassDB::get_enum_constants("Resource", "DeepDuplicateMode", &modes);
	ASSERT_EQ(modes.size(), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("Resource", "DEEP_DUPLICATE_ALL"), 2);

	// A script's set_path never takes a held path over.
	Ref<Resource> holder(memnew(Resource));
	holder->set_path("res://script_path.tres");
	{
		ErrorCapture capture;
		call_ok(r.ptr(), "set_path", {"res://script_path.tres"});
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(holder->get_path(), "res://script_path.tres");
	call_ok(r.ptr(), "take_over_path", {"res://script_path.tres"});
	EXPECT_EQ(r->get_path(), "res://script_path.tres");
	EXPECT_EQ(holder->get_path(), "");

	const String id = call_ok(r.ptr(), "generate_scene_unique_id");
	EXPECT_EQ(id.length(), 5);
	EXPECT_EQ(call_ok(r.ptr(), "duplicate_deep", {}).get_type(), Variant::OBJECT);
}

TEST(ResourceScriptInterfaceTest, HooksAskTheScriptAfterTheirOwnWork) {
	Ref<Resource> r(memnew(Resource));
	StubScriptInstance *script = memnew(StubScriptInstance);
	script->answers.push_back({StringName("_reset_state"), Variant()});
	script->answers.push_back({StringName("_setup_local_to_scene"), Variant()});
	script->answers.push_back({StringName("_set_path_cache"), Variant()});
	r->set_script_instance(script);

	ChangeCounter counter;
	r->connect("setup_local_to_scene_requested", callable_mp(&counter, &ChangeCounter::on_changed));
	r->reset_state();
	r->setup_local_to_scene();
	r->set_path_cache("res://cached_only.tres");
	EXPECT_EQ(counter.count, 1);
	ASSERT_EQ(script->calls.size(), 3);
	EXPECT_EQ(script->calls[0], StringName("_reset_state"));
	EXPECT_EQ(script->calls[1], StringName("_setup_local_to_scene"));
	EXPECT_EQ(script->calls[2], StringName("_set_path_cache"));
	EXPECT_EQ(script->call_args[2][0], Variant("res://cached_only.tres"));
	EXPECT_EQ(r->get_path(), "res://cached_only.tres");
	EXPECT_FALSE(ResourceCache::has("res://cached_only.tres"));
	// Without a hook the resource has no RID.
	EXPECT_FALSE(r->get_rid().is_valid());
}

} // namespace
