#include "core/io/resource.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

Ref<SampleResource> copy_of(const Ref<Resource> &p_copy) {
	return Ref<SampleResource>(Variant(p_copy));
}

Resource *resource_in(const Variant &p_value) {
	return Object::cast_to<Resource>(p_value.get_validated_object());
}

// A source holding one built-in and one file sub-resource, a script-marked
// one, the same built-in one again inside its containers, and the forced
// and forbidden properties.
struct Source {
	Ref<SampleResource> root = SampleResource::make(1);
	Ref<SampleResource> internal = SampleResource::make(2);
	Ref<SampleResource> external = SampleResource::make(3, "res://dup/external.tres");
	Ref<SampleScriptResource> script = SampleScriptResource::make();
	Ref<SampleResource> never = SampleResource::make(4);
	Ref<SampleResource> always = SampleResource::make(5, "res://dup/always.tres");

	Source() {
		root->sub = internal;
		root->never = never;
		root->always = always;
		root->list.push_back(internal);
		root->list.push_back(external);
		root->list.push_back(script);
		root->dict[Variant(internal)] = external;
		root->packed.push_back(9);
	}
};

struct ModeCase {
	const char *label;
	bool use_deep_mode; // duplicate_deep(mode) instead of duplicate(deep)
	bool deep;
	int mode;
	bool containers_copied;
	bool internal_copied;
	bool external_copied;
};

class ResourceDuplicationModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ResourceDuplicationModeTest, SubResourcesFollowTheMode) {
	const ModeCase &c = GetParam();
	Source s;
	const Ref<SampleResource> copy = copy_of(c.use_deep_mode ? s.root->duplicate_deep(c.mode) : s.root->duplicate(c.deep));
	ASSERT_TRUE(copy.is_valid());
	ASSERT_NE(copy, s.root);
	EXPECT_EQ(copy->value, 1);

	EXPECT_EQ(!copy->list.is_shared_with(s.root->list), c.containers_copied);
	ASSERT_EQ(copy->list.size(), 3);
	EXPECT_EQ(resource_in(copy->sub) != s.internal.ptr(), c.internal_copied);
	EXPECT_EQ(resource_in(copy->list[1]) != s.external.ptr(), c.external_copied);
	// Scripts and forbidden properties are never copied by the modes;
	// forced ones always are.
	EXPECT_EQ(resource_in(copy->list[2]), s.script.ptr());
	EXPECT_EQ(resource_in(copy->never), s.never.ptr());
	EXPECT_NE(resource_in(copy->always), s.always.ptr());
	EXPECT_EQ(copy_of(Ref<Resource>(resource_in(copy->always)))->value, 5);

	if (c.containers_copied) {
		// One copy per resource: the property and the containers agree.
		EXPECT_EQ(resource_in(copy->list[0]), resource_in(copy->sub));
		ASSERT_EQ(copy->dict.size(), 1);
		const Variant key = copy->dict.keys()[0];
		EXPECT_EQ(resource_in(key), resource_in(copy->sub));
		EXPECT_EQ(resource_in(copy->dict[key]), resource_in(copy->list[1]));
		copy->packed.set(0, 10);
		EXPECT_EQ(s.root->packed[0], 9);
	}
}

INSTANTIATE_TEST_SUITE_P(Modes, ResourceDuplicationModeTest,
                         ::testing::Values(
                             ModeCase{"shallow", false, false, 0, false, false, false},
                             ModeCase{"deep", false, true, 0, true, true, false},
                             ModeCase{"none", true, true, Resource::DEEP_DUPLICATE_NONE, true, false, false},
                             ModeCase{"internal", true, true, Resource::DEEP_DUPLICATE_INTERNAL, true, true, false},
                             ModeCase{"all", true, true, Resource::DEEP_DUPLICATE_ALL, true, true, true}),
                         [](const ::testing::TestParamInfo<ModeCase> &p_info) { return std::string(p_info.param.label); });

TEST(ResourceDuplicationTest, CopyKeepsNameAndSceneFlagButNotPathOrSceneId) {
	Ref<SampleResource> r = SampleResource::make(1, "res://dup/named.tres");
	r->set_name("Named");
	r->set_local_to_scene(true);
	r->set_scene_unique_id("abc_1");
	const Ref<SampleResource> copy = copy_of(r->duplicate());
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_name(), "Named");
	EXPECT_TRUE(copy->is_local_to_scene());
	EXPECT_EQ(copy->get_path(), "");
	EXPECT_EQ(copy->get_scene_unique_id(), "");
}

TEST(ResourceDuplicationTest, SelfReferenceMapsToTheCopy) {
	Ref<SampleResource> r = SampleResource::make(1);
	r->sub = r;
	r->list.push_back(r);
	const Ref<SampleResource> copy = copy_of(r->duplicate(true));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(resource_in(copy->sub), copy.ptr());
	EXPECT_EQ(resource_in(copy->list[0]), copy.ptr());
	// Break the cycles so both can be freed.
	copy->sub = Variant();
	copy->list.clear();
	r->sub = Variant();
	r->list.clear();
}

TEST(ResourceDuplicationTest, TypedContainersStayTyped) {
	Ref<SampleResource> r = SampleResource::make(1);
	r->list.set_typed(Variant::INT, StringName(), Variant());
	r->list.push_back(4);
	r->dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	r->dict["a"] = 1;
	const Ref<SampleResource> copy = copy_of(r->duplicate(true));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->list.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(copy->dict.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(copy->dict.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(copy->list, r->list);
	EXPECT_EQ(copy->dict, r->dict);
}

TEST(ResourceDuplicationTest, SelfContainingArrayEndsWithOneReport) {
	Ref<SampleResource> r = SampleResource::make(1);
	r->list.push_back(r->list);
	ErrorCapture capture;
	const Ref<SampleResource> copy = copy_of(r->duplicate(true));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Max recursion reached");
	r->list.clear();
}

TEST(ResourceDuplicationTest, InvalidModesGiveNothing) {
	Ref<SampleResource> r = SampleResource::make(1);
	for (int mode : {-1, 3, 7}) {
		ErrorCapture capture;
		EXPECT_TRUE(r->duplicate_deep(mode).is_null()) << mode;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].error.find("p_deep_subresources_mode"), std::string::npos);
		EXPECT_NE(capture.reports[0].error.find("RESOURCE_DEEP_DUPLICATE_MAX"), std::string::npos);
	}
}

TEST(ResourceDuplicationTest, UninstantiableClassGivesNothingAndSubResourceBecomesNull) {
	Ref<SampleUninstantiableResource> odd(memnew(SampleUninstantiableResource));
	{
		ErrorCapture capture;
		EXPECT_TRUE(odd->duplicate().is_null());
		// The class database says why, then the copy gives up.
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].message, "Class 'SampleUninstantiableResource' isn't exposed.");
		EXPECT_EQ(capture.reports[1].error, "Condition \"r.is_null()\" is true. Returning: Ref<Resource>()");
	}
	Ref<SampleResource> r = SampleResource::make(1);
	r->sub = odd;
	ErrorCapture capture;
	const Ref<SampleResource> copy = copy_of(r->duplicate(true));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(copy->sub.get_type(), Variant::OBJECT);
	EXPECT_EQ(resource_in(copy->sub), nullptr);
}

// --- Variant duplication ---

TEST(ResourceVariantDuplicationTest, RootResourceIsAlwaysCopied) {
	Ref<SampleResource> r = SampleResource::make(6);
	r->sub = SampleResource::make(7);
	const struct {
		bool deep;
		bool sub_copied;
	} cases[] = {{false, false}, {true, false}};
	for (const auto &c : cases) {
		const Variant copy = Variant(r).duplicate(c.deep);
		Resource *copied = resource_in(copy);
		ASSERT_NE(copied, nullptr);
		EXPECT_NE(copied, r.ptr());
		const Ref<SampleResource> typed = copy_of(Ref<Resource>(copied));
		EXPECT_EQ(typed->value, 6);
		// Deep with no sub-resource mode copies containers only.
		EXPECT_EQ(resource_in(typed->sub) != resource_in(r->sub), c.sub_copied);
	}
}

TEST(ResourceVariantDuplicationTest, NestedResourcesFollowTheContainerMode) {
	Ref<SampleResource> shared = SampleResource::make(1);
	Array source;
	source.push_back(shared);
	source.push_back(shared);

	const Array plain = Variant(source).duplicate(true);
	EXPECT_EQ(resource_in(plain[0]), shared.ptr());

	const Array all = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	ASSERT_EQ(all.size(), 2);
	EXPECT_NE(resource_in(all[0]), shared.ptr());
	EXPECT_EQ(resource_in(all[0]), resource_in(all[1]));

	// The pass ended with the first duplication: a second one copies anew.
	const Array again = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	EXPECT_NE(resource_in(again[0]), resource_in(all[0]));
}

TEST(ResourceVariantDuplicationTest, TopLevelResourcesInOneContainerShareOnePass) {
	Ref<SampleResource> common = SampleResource::make(9);
	Ref<SampleResource> a = SampleResource::make(1);
	Ref<SampleResource> b = SampleResource::make(2);
	a->sub = common;
	b->sub = common;
	Dictionary source;
	source["a"] = a;
	source["b"] = b;
	const Dictionary copy = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	const Ref<SampleResource> ca = copy_of(Ref<Resource>(resource_in(copy["a"])));
	const Ref<SampleResource> cb = copy_of(Ref<Resource>(resource_in(copy["b"])));
	ASSERT_TRUE(ca.is_valid() && cb.is_valid());
	EXPECT_NE(resource_in(ca->sub), common.ptr());
	EXPECT_EQ(resource_in(ca->sub), resource_in(cb->sub));
}

TEST(ResourceVariantDuplicationTest, InvalidModeAtTheRootGivesAnEmptyObject) {
	Ref<SampleResource> r = SampleResource::make(1);
	Array holder;
	holder.push_back(r);
	ErrorCapture capture;
	const Variant copy = Variant(r).recursive_duplicate(true, 5, 0);
	EXPECT_EQ(copy.get_type(), Variant::OBJECT);
	EXPECT_EQ(copy.get_validated_object(), nullptr);
	EXPECT_EQ(capture.count(), 1u);
}

// --- Scene copies ---

TEST(ResourceSceneTest, DuplicateForSceneCopiesLocalSubResourcesAndRecordsTheScene) {
	// The scene is only recorded, never entered.
	int scene_stand_in = 0;
	Node *scene = reinterpret_cast<Node *>(&scene_stand_in);
	Ref<SampleResource> root = SampleResource::make(1);
	Ref<SampleResource> local = SampleResource::make(2, "res://dup/local.tres");
	local->set_local_to_scene(true);
	Ref<SampleResource> shared = SampleResource::make(3);
	root->sub = local;
	root->list.push_back(shared);

	Resource::RemapTable table;
	const Ref<SampleResource> copy = copy_of(root->duplicate_for_scene(scene, table));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_local_scene(), scene);
	Resource *local_copy = resource_in(copy->sub);
	ASSERT_NE(local_copy, nullptr);
	EXPECT_NE(local_copy, local.ptr());
	EXPECT_EQ(local_copy->get_local_scene(), scene);
	EXPECT_EQ(resource_in(copy->list[0]), shared.ptr());
	EXPECT_TRUE(table.has(local.ptr()));
}

TEST(ResourceSceneTest, LocalSceneWithAModeIsRefused) {
	int scene_stand_in = 0;
	Resource::DuplicationParams params;
	params.deep = true;
	params.subres_mode = Resource::DEEP_DUPLICATE_ALL;
	params.local_scene = reinterpret_cast<Node *>(&scene_stand_in);
	Ref<SampleResource> r = SampleResource::make(1);
	ErrorCapture capture;
	EXPECT_TRUE(r->_duplicate(params).is_null());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Duplication for local-to-scene can't specify a deep duplicate mode.");
}

TEST(ResourceSceneTest, ConfigureForSceneAdoptsLocalSubResourcesDeepestFirst) {
	int scene_stand_in = 0;
	Node *scene = reinterpret_cast<Node *>(&scene_stand_in);
	Ref<SampleResource> root = SampleResource::make(1);
	Ref<SampleResource> outer = SampleResource::make(2);
	Ref<SampleResource> inner = SampleResource::make(3);
	Ref<SampleResource> plain = SampleResource::make(4);
	outer->set_local_to_scene(true);
	inner->set_local_to_scene(true);
	root->dict[Variant(outer)] = plain;
	outer->sub = inner;
	inner->sub = outer; // a cycle of local resources ends

	Resource::RemapTable table;
	root->configure_for_scene(scene, table);
	EXPECT_EQ(root->get_local_scene(), scene);
	EXPECT_EQ(outer->get_local_scene(), scene);
	EXPECT_EQ(inner->get_local_scene(), scene);
	EXPECT_EQ(plain->get_local_scene(), nullptr);
	ASSERT_EQ(table.size(), 2u);
	auto it = table.begin();
	EXPECT_EQ(it->key, inner.ptr());
	EXPECT_EQ(it->value.copy.ptr(), inner.ptr());
	++it;
	EXPECT_EQ(it->key, outer.ptr());
	inner->sub = Variant();
}

} // namespace
