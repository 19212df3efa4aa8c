#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_objects.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace test_ref_counted {

// Records the reference notifications and answers the release one as told.
class CountingScriptInstance : public StubScriptInstance {
public:
	int added = 0;
	int released = 0;
	bool allow_delete = true;

	void refcount_incremented() override { added++; }
	bool refcount_decremented() override {
		released++;
		return allow_delete;
	}
};

struct ExtensionCalls {
	int references = 0;
	int unreferences = 0;
};

class RefCountedHooksTest : public ::testing::Test {
protected:
	TestResource *raw = nullptr;
	CountingScriptInstance *script = nullptr;
	ExtensionCalls calls;
	ObjectExtension extension;

	void SetUp() override {
		TestResource::destroyed = 0;
		raw = memnew(TestResource);
		script = memnew(CountingScriptInstance);
		raw->set_script_instance(script);
		extension.reference = [](void *p_instance) { static_cast<ExtensionCalls *>(p_instance)->references++; };
		extension.unreference = [](void *p_instance) { static_cast<ExtensionCalls *>(p_instance)->unreferences++; };
		raw->_set_extension(&extension, &calls);
	}

	void expect_hooks(int p_added, int p_released) {
		EXPECT_EQ(script->added, p_added);
		EXPECT_EQ(script->released, p_released);
		EXPECT_EQ(calls.references, p_added);
		EXPECT_EQ(calls.unreferences, p_released);
	}
};

TEST_F(RefCountedHooksTest, HooksRunOnlyAtTheOneTwoBoundaryAndAtZero) {
	{
		// The first holder takes the born reference: 1 -> 2 -> 1.
		Ref<TestResource> first(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		expect_hooks(1, 1);
		Ref<TestResource> second = first;
		Ref<TestResource> third = first;
		EXPECT_EQ(raw->get_reference_count(), 3);
		expect_hooks(2, 1);
		third.unref();
		expect_hooks(2, 1);
		second.unref();
		EXPECT_EQ(raw->get_reference_count(), 1);
		expect_hooks(2, 2);
		EXPECT_EQ(TestResource::destroyed, 0);
	}
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST_F(RefCountedHooksTest, AScriptThatRefusesAtZeroKeepsTheObject) {
	script->allow_delete = false;
	ASSERT_TRUE(raw->init_ref());
	// Going to 1 the refusal changes nothing; at 0 it keeps the object.
	EXPECT_TRUE(raw->reference());
	EXPECT_FALSE(raw->unreference());
	EXPECT_FALSE(raw->unreference());
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_EQ(TestResource::destroyed, 0);

	// Dying: no new reference, and further releases neither wrap the count
	// nor report the object deletable a second time.
	EXPECT_FALSE(raw->reference());
	EXPECT_FALSE(raw->init_ref());
	EXPECT_FALSE(raw->unreference());
	EXPECT_EQ(raw->get_reference_count(), 0);
	expect_hooks(2, 3);
	memdelete(raw);
	EXPECT_EQ(TestResource::destroyed, 1);
}

// Two instance bindings: both hear every boundary crossing, and one that
// wants the object kept at zero keeps it, though the other is still asked.
TEST(RefCountedTest, InstanceBindingsHearBoundariesAndCanKeepTheObject) {
	struct Binding {
		std::vector<bool> heard;
		bool keep = false;
	};
	static Binding first;
	static Binding second;
	first = Binding();
	second = Binding();
	first.keep = true;
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = [](void *p_token, void *) -> void * { return p_token; };
	callbacks.reference_callback = [](void *, void *p_binding, bool p_reference) {
		Binding *binding = static_cast<Binding *>(p_binding);
		binding->heard.push_back(p_reference);
		return p_reference || !binding->keep;
	};
	RefCounted *object = memnew(RefCounted);
	ASSERT_EQ(object->get_instance_binding(&first, &callbacks), &first);
	ASSERT_EQ(object->get_instance_binding(&second, &callbacks), &second);
	ASSERT_TRUE(object->init_ref());
	EXPECT_TRUE(object->reference()); // 1 -> 2
	EXPECT_TRUE(object->reference()); // 2 -> 3: not a boundary
	EXPECT_FALSE(object->unreference()); // 3 -> 2
	EXPECT_FALSE(object->unreference()); // 2 -> 1
	EXPECT_FALSE(object->unreference()); // 1 -> 0, kept by the first binding
	// init_ref crosses the boundary up and back down while taking over the
	// reference the object was born with.
	const std::vector<bool> expected = { true, false, true, false, false };
	EXPECT_EQ(first.heard, expected);
	EXPECT_EQ(second.heard, expected);
	EXPECT_EQ(object->get_reference_count(), 0);
	memdelete(object);
}

TEST(RefCountedTest, ReleasesBeyondTheReferencesAreRefused) {
	TestResource::destroyed = 0;
	TestResource *raw = memnew(TestResource);
	ASSERT_TRUE(raw->init_ref());
	raw->keep_alive = true;
	int deletable = 0;
	for (int i = 0; i < 3; i++) {
		deletable += raw->unreference();
	}
	EXPECT_EQ(deletable, 1);
	EXPECT_EQ(raw->get_reference_count(), 0);
	raw->keep_alive = false;
	memdelete(raw);
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST(RefCountedTest, EveryHolderCountsOnceAndTheLastDeletes) {
	TestResource::destroyed = 0;
	TestResource *raw = memnew(TestResource);
	EXPECT_EQ(raw->get_reference_count(), 1);
	{
		// The first holder takes the born reference; later ones add one
		// each, a raw-pointer adoption included.
		Ref<TestResource> first(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		Ref<TestResource> copy = first;
		EXPECT_EQ(raw->get_reference_count(), 2);
		Ref<TestResource> adopted(raw);
		EXPECT_EQ(raw->get_reference_count(), 3);
		const Variant held = raw;
		EXPECT_EQ(raw->get_reference_count(), 4);
		copy.unref();
		adopted.unref();
		EXPECT_EQ(raw->get_reference_count(), 2);
		EXPECT_EQ(TestResource::destroyed, 0);
	}
	EXPECT_EQ(TestResource::destroyed, 1);
}

// Holders on several threads, the last release on whichever finishes last:
// the object is deleted exactly once per round.
TEST(RefCountedTest, ConcurrentHoldersDeleteOnce) {
	TestResource::destroyed = 0;
	constexpr int ROUNDS = 20;
	constexpr int THREADS = 4;
	for (int round = 0; round < ROUNDS; round++) {
		Ref<TestResource> shared = Ref<TestResource>::instantiate();
		std::vector<std::thread> threads;
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([held = shared]() mutable {
				for (int i = 0; i < 500; i++) {
					Ref<TestResource> copy = held;
					const Variant boxed = copy;
				}
				held.unref();
			});
		}
		shared.unref();
		for (std::thread &thread : threads) {
			thread.join();
		}
		EXPECT_EQ(TestResource::destroyed, round + 1);
	}
}

TEST(RefCountedTest, ScriptApiCountsThroughBoundMethods) {
	WeakRef::initialize_class();
	for (const char *name : {"init_ref", "reference", "unreference", "get_reference_count"}) {
		EXPECT_TRUE(ClassDB::has_method("RefCounted", name)) << name;
	}
	EXPECT_TRUE(ClassDB::has_method("WeakRef", "get_ref"));

	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	Callable::CallError ce;
	EXPECT_EQ(resource->callp("reference", nullptr, 0, ce), Variant(true));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(resource->callp("get_reference_count", nullptr, 0, ce), Variant(2));
	EXPECT_EQ(resource->callp("unreference", nullptr, 0, ce), Variant(false));
	EXPECT_EQ(resource->get_reference_count(), 1);
}

TEST(WeakRefTest, GetRefFollowsTheTargetsLife) {
	Ref<WeakRef> weak = Ref<WeakRef>::instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	TestNode *node = memnew(TestNode);
	weak->set_target_object(node);
	EXPECT_EQ(weak->get_ref().get_validated_object(), node);
	memdelete(node);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	TestResource::destroyed = 0;
	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	weak->set_target_ref(resource);
	{
		const Variant held = weak->get_ref();
		EXPECT_EQ(held.get_validated_object(), resource.ptr());
		EXPECT_EQ(resource->get_reference_count(), 2);
	}
	EXPECT_EQ(resource->get_reference_count(), 1);

	// A dying target gives an Object-typed null, not the object.
	TestResource *raw = resource.ptr();
	raw->keep_alive = true;
	resource.unref();
	EXPECT_EQ(TestResource::destroyed, 0);
	const Variant dying = weak->get_ref();
	EXPECT_EQ(dying.get_type(), Variant::OBJECT);
	EXPECT_EQ(dying.get_validated_object(), nullptr);
	EXPECT_EQ(raw->get_reference_count(), 0);
	raw->keep_alive = false;
	memdelete(raw);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->set_target_ref(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

} // namespace test_ref_counted
