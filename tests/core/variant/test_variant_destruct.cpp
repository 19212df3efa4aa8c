#include "core/variant/variant.h"

#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/variant/test_callable_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <new>
#include <set>

namespace test_variant_destruct {

// Raw storage holding one native value that only the table's destructor
// releases, as native callers hold them.
template <typename T>
struct NativeSlot {
	alignas(T) unsigned char bytes[sizeof(T)];

	explicit NativeSlot(const T &p_value) { new (bytes) T(p_value); }
	T &value() { return *std::launder(reinterpret_cast<T *>(bytes)); }
	void destroy(Variant::Type p_type) {
		Variant::PTRDestructor destructor = Variant::get_ptr_destructor(p_type);
		ASSERT_NE(destructor, nullptr);
		destructor(bytes);
	}
};

// Destroys a copy sharing the original's data: the original stays whole.
// Then the last reference is destroyed, which the leak checker watches.
template <typename T>
void expect_shared_copy_released(Variant::Type p_type, const T &p_sample) {
	SCOPED_TRACE(Variant::get_type_name(p_type).utf8().get_data());
	const Variant expected = p_sample;
	T original = p_sample;
	NativeSlot<T> copy(original);
	copy.destroy(p_type);
	EXPECT_TRUE(Variant(original).hash_compare(expected));

	NativeSlot<T> last(original);
	original = T();
	last.destroy(p_type);
}

class CountedCustom : public callable_test::PlainCustom {
	int *destroyed;

public:
	explicit CountedCustom(int *p_destroyed) :
			destroyed(p_destroyed) {}
	~CountedCustom() override { (*destroyed)++; }
};

TEST(VariantDestructTest, OnlyTypesHoldingSharedDataHaveADestructor) {
	const std::set<Variant::Type> with_destructor = {
	    Variant::STRING,
	    Variant::STRING_NAME,
	    Variant::NODE_PATH,
	    Variant::CALLABLE,
	    Variant::SIGNAL,
	    Variant::DICTIONARY,
	    Variant::ARRAY,
	    Variant::PACKED_BYTE_ARRAY,
	    Variant::PACKED_INT32_ARRAY,
	    Variant::PACKED_INT64_ARRAY,
	    Variant::PACKED_FLOAT32_ARRAY,
	    Variant::PACKED_FLOAT64_ARRAY,
	    Variant::PACKED_STRING_ARRAY,
	    Variant::PACKED_VECTOR2_ARRAY,
	    Variant::PACKED_VECTOR3_ARRAY,
	    Variant::PACKED_COLOR_ARRAY,
	    Variant::PACKED_VECTOR4_ARRAY,
	};
	ErrorCapture capture;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		EXPECT_EQ(Variant::get_ptr_destructor(type) != nullptr, with_destructor.count(type) == 1);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantDestructTest, CodesOutsideTheTableAreReportedAsIndexErrors) {
	for (int code : {int(Variant::VARIANT_MAX), -1}) {
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(code)), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "get_ptr_destructor");
		EXPECT_NE(capture.reports[0].error.find("p_type"), std::string::npos);
		EXPECT_NE(capture.reports[0].error.find("Variant::VARIANT_MAX"), std::string::npos);
	}
}

TEST(VariantDestructTest, DestroyingOneSharedCopyLeavesTheOthersIntact) {
	Dictionary dictionary;
	dictionary["k"] = Array({1, 2});
	expect_shared_copy_released(Variant::STRING, String("some text"));
	expect_shared_copy_released(Variant::STRING_NAME, StringName("destructed_name"));
	expect_shared_copy_released(Variant::NODE_PATH, NodePath("a/b:c"));
	expect_shared_copy_released(Variant::SIGNAL, Signal(ObjectID(uint64_t(5)), StringName("fired")));
	expect_shared_copy_released(Variant::DICTIONARY, dictionary);
	expect_shared_copy_released(Variant::ARRAY, Array({"x", 2.5}));
	expect_shared_copy_released(Variant::PACKED_BYTE_ARRAY, PackedByteArray({1, 2, 3}));
	expect_shared_copy_released(Variant::PACKED_INT32_ARRAY, PackedInt32Array({-1}));
	expect_shared_copy_released(Variant::PACKED_INT64_ARRAY, PackedInt64Array({1LL << 40}));
	expect_shared_copy_released(Variant::PACKED_FLOAT32_ARRAY, PackedFloat32Array({0.5f}));
	expect_shared_copy_released(Variant::PACKED_FLOAT64_ARRAY, PackedFloat64Array({0.25}));
	expect_shared_copy_released(Variant::PACKED_STRING_ARRAY, PackedStringArray({"one", "two"}));
	expect_shared_copy_released(Variant::PACKED_VECTOR2_ARRAY, PackedVector2Array({Vector2(1, 2)}));
	expect_shared_copy_released(Variant::PACKED_VECTOR3_ARRAY, PackedVector3Array({Vector3(1, 2, 3)}));
	expect_shared_copy_released(Variant::PACKED_COLOR_ARRAY, PackedColorArray({Color(1, 0, 0)}));
	expect_shared_copy_released(Variant::PACKED_VECTOR4_ARRAY, PackedVector4Array({Vector4(1, 2, 3, 4)}));
}

TEST(VariantDestructTest, DestroyedValuesAreLeftEmpty) {
	NativeSlot<String> text(String("abc"));
	text.destroy(Variant::STRING);
	EXPECT_TRUE(text.value().is_empty());

	NativeSlot<PackedStringArray> strings(PackedStringArray({"a"}));
	strings.destroy(Variant::PACKED_STRING_ARRAY);
	EXPECT_TRUE(strings.value().is_empty());

	NativeSlot<NodePath> path(NodePath("x/y"));
	path.destroy(Variant::NODE_PATH);
	EXPECT_TRUE(path.value().is_empty());

	// Empty values hold nothing; destroying them is harmless.
	NativeSlot<String> empty(String{});
	empty.destroy(Variant::STRING);
	EXPECT_TRUE(empty.value().is_empty());
}

TEST(VariantDestructTest, TheLastCopyOfACustomCallableDestroysItOnce) {
	int destroyed = 0;
	Callable original(memnew(CountedCustom(&destroyed)));
	NativeSlot<Callable> first(original);
	NativeSlot<Callable> second(original);
	original = Callable();
	first.destroy(Variant::CALLABLE);
	EXPECT_EQ(destroyed, 0);
	EXPECT_TRUE(second.value().is_custom());
	second.destroy(Variant::CALLABLE);
	EXPECT_EQ(destroyed, 1);
	EXPECT_TRUE(second.value().is_null());
}

TEST(VariantDestructTest, AMethodCallableOnlyReleasesItsName) {
	Object target;
	NativeSlot<Callable> callable(Callable(&target, StringName("method_only_here")));
	callable.destroy(Variant::CALLABLE);
	EXPECT_TRUE(callable.value().is_null());
	// The target is untouched; a new callable on it still works.
	EXPECT_EQ(Callable(&target, StringName("x")).get_object(), &target);
}

} // namespace test_variant_destruct
