#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface_entries.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace test_vnextension_objects {

std::vector<std::string> binding_log;

void *create_binding(void *p_token, void *) {
	binding_log.push_back(std::string("create ") + static_cast<const char *>(p_token));
	return p_token;
}
void free_binding(void *p_token, void *, void *) {
	binding_log.push_back(std::string("free ") + static_cast<const char *>(p_token));
}

class ObjectEntriesTest : public ::testing::Test {
protected:
	VNExtensionInstanceBindingCallbacks callbacks;
	void SetUp() override {
		ClassDB::register_class<Object>();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		callbacks.create_callback = &create_binding;
		callbacks.free_callback = &free_binding;
		binding_log.clear();
	}
	void TearDown() override { VNExtension::clear_interface_registry(); }

	template <typename F>
	static F entry(const char *p_name) {
		return reinterpret_cast<F>(VNExtension::get_proc_address(p_name));
	}
};

// A library fills the record by position: create, free, reference.
TEST(ObjectEntriesLayoutTest, BindingCallbacksAreThreePointersInOrder) {
	EXPECT_EQ(offsetof(VNExtensionInstanceBindingCallbacks, create_callback), 0u);
	EXPECT_EQ(offsetof(VNExtensionInstanceBindingCallbacks, free_callback), sizeof(void *));
	EXPECT_EQ(offsetof(VNExtensionInstanceBindingCallbacks, reference_callback), 2 * sizeof(void *));
	EXPECT_EQ(sizeof(VNExtensionInstanceBindingCallbacks), 3 * sizeof(void *));
}

TEST_F(ObjectEntriesTest, BindingsAreMadeOncePerTokenAndFreedInPlace) {
	auto get = entry<void *(*)(Object *, void *, const VNExtensionInstanceBindingCallbacks *)>("object_get_instance_binding");
	auto free_binding_entry = entry<void (*)(Object *, void *)>("object_free_instance_binding");
	char a[] = "A", b[] = "B", c[] = "C";
	Object *object = memnew(Object);
	EXPECT_EQ(get(object, a, nullptr), nullptr);
	for (char *token : { a, a, b, c }) {
		EXPECT_EQ(get(object, token, &callbacks), token);
	}
	free_binding_entry(object, b);
	free_binding_entry(object, b);
	EXPECT_EQ(get(object, a, nullptr), a);
	EXPECT_EQ(get(object, c, nullptr), c);
	EXPECT_EQ(get(object, b, nullptr), nullptr);
	memdelete(object);
	EXPECT_EQ(binding_log, (std::vector<std::string>{ "create A", "create B", "create C", "free B", "free A", "free C" }));
}

TEST_F(ObjectEntriesTest, ABindingSetAfterAllWereFreedIsCountedAndFreed) {
	auto get = entry<void *(*)(Object *, void *, const VNExtensionInstanceBindingCallbacks *)>("object_get_instance_binding");
	auto set = entry<void (*)(Object *, void *, void *, const VNExtensionInstanceBindingCallbacks *)>("object_set_instance_binding");
	auto free_binding_entry = entry<void (*)(Object *, void *)>("object_free_instance_binding");
	char a[] = "A", b[] = "B";
	Object *object = memnew(Object);
	get(object, a, &callbacks);
	free_binding_entry(object, a);
	// The array is left empty; the next binding goes into its first slot.
	set(object, b, b, &callbacks);
	EXPECT_EQ(get(object, b, nullptr), b);
	memdelete(object);
	EXPECT_EQ(binding_log, (std::vector<std::string>{ "create A", "free A", "free B" }));

	Object *fresh = memnew(Object);
	set(fresh, a, a, &callbacks);
	EXPECT_EQ(get(fresh, a, nullptr), a);
	ErrorCapture capture;
	set(fresh, b, b, &callbacks);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(get(fresh, b, nullptr), nullptr);
	memdelete(fresh);
}

TEST_F(ObjectEntriesTest, MethodBindCallsReportThroughTheRecord) {
	auto call = entry<void (*)(MethodBind *, Object *, const Variant **, int64_t, Variant *, VNExtensionCallError *)>("object_method_bind_call");
	RefCounted *object = memnew(RefCounted);
	Ref<RefCounted> keep(object);
	MethodBind *get_count = ClassDB::get_method("RefCounted", "get_reference_count");
	ASSERT_NE(get_count, nullptr);
	alignas(Variant) uint8_t storage[sizeof(Variant)];
	Variant *result = reinterpret_cast<Variant *>(storage);
	VNExtensionCallError error = { 9, 9, 9 };
	call(get_count, object, nullptr, 0, result, &error);
	EXPECT_EQ(error.error, 0);
	EXPECT_EQ(*result, Variant(1));
	result->~Variant();
	// A count past 32 bits is not cut down to a small one.
	call(get_count, object, nullptr, int64_t(1) << 32, result, &error);
	EXPECT_EQ(error.error, int32_t(Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS));
	EXPECT_EQ(result->get_type(), Variant::NIL);
	result->~Variant();
}

TEST_F(ObjectEntriesTest, ReferenceHandlesOwnOneReference) {
	auto set = entry<void (*)(Ref<RefCounted> *, Object *)>("ref_set_object");
	auto get = entry<Object *(*)(const Ref<RefCounted> *)>("ref_get_object");
	auto from_id = entry<Object *(*)(uint64_t)>("object_get_instance_from_id");
	Ref<RefCounted> handle;
	RefCounted *fresh = memnew(RefCounted);
	const ObjectID id = fresh->get_instance_id();
	set(&handle, fresh);
	EXPECT_EQ(fresh->get_reference_count(), 1);
	EXPECT_EQ(get(&handle), fresh);
	EXPECT_EQ(from_id(uint64_t(id)), fresh);
	set(&handle, nullptr);
	EXPECT_EQ(from_id(uint64_t(id)), nullptr);
	EXPECT_EQ(get(nullptr), nullptr);

	Object *plain = memnew(Object);
	handle = Ref<RefCounted>::instantiate();
	set(&handle, plain);
	EXPECT_TRUE(handle.is_null());
	memdelete(plain);
	ErrorCapture capture;
	set(nullptr, nullptr);
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_vnextension_objects
