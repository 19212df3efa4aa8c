#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"

#include "tests/test_utils.h"

#include "tests/core/extension/test_vnextension_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace test_vnextension_variant {

// Every entry here is reached by name through the table, as a library does.
class VariantEntriesTest : public InterfaceEntriesTest {};

// Raw storage a library hands over as a destination; filled with garbage so
// an entry that reads before constructing shows up under the sanitizers.
struct RawVariant {
	alignas(Variant) uint8_t bytes[sizeof(Variant)];
	RawVariant() { memset(bytes, 0xcd, sizeof(bytes)); }
	Variant *ptr() { return reinterpret_cast<Variant *>(bytes); }
	Variant take() {
		Variant out = *ptr();
		ptr()->~Variant();
		return out;
	}
};

static bool has_text(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorReport &r : p_capture.reports) {
		if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
			return true;
		}
	}
	return false;
}

typedef void (*CallEntry)(Variant *, const StringName *, const Variant **, int64_t, Variant *, VNExtensionCallError *);

TEST_F(VariantEntriesTest, CallsReportThroughTheRecordAndToleratePassingNone) {
	CallEntry call = entry<CallEntry>("variant_call");
	Variant text = String("a,b,c");
	const StringName split("split");
	const Variant comma = String(",");
	const Variant *args[] = {&comma};

	RawVariant ret;
	call(&text, &split, args, 1, ret.ptr(), nullptr);
	EXPECT_EQ(ret.take(), Variant(PackedStringArray({"a", "b", "c"})));

	struct Case {
		const char *method;
		int64_t count;
		int32_t error;
	} cases[] = {
	    {"split", 1, Callable::CallError::CALL_OK},
	    {"no_such_method", 0, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND},
	    // A count that would wrap when narrowed is refused, never read.
	    {"split", int64_t(1) << 32, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS},
	    {"split", -1, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS},
	};
	for (const Case &c : cases) {
		VNExtensionCallError error = {-1, -1, -1};
		const StringName method(c.method);
		RawVariant out;
		call(&text, &method, args, c.count, out.ptr(), &error);
		EXPECT_EQ(error.error, c.error) << c.method << " " << c.count;
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(out.take().get_type(), Variant::NIL);
		} else {
			out.take();
		}
	}

	typedef void (*StaticCall)(int32_t, const StringName *, const Variant **, int64_t, Variant *, VNExtensionCallError *);
	const StringName from_char("chr");
	const Variant code = 65;
	const Variant *code_args[] = {&code};
	VNExtensionCallError error = {-1, -1, -1};
	RawVariant made;
	entry<StaticCall>("variant_call_static")(Variant::STRING, &from_char, code_args, 1, made.ptr(), &error);
	EXPECT_EQ(error.error, 0);
	EXPECT_EQ(made.take(), Variant("A"));
}

TEST_F(VariantEntriesTest, EvaluateAndConstructWriteIntoFreshStorage) {
	typedef void (*Evaluate)(int32_t, const Variant *, const Variant *, Variant *, uint8_t *);
	Evaluate evaluate = entry<Evaluate>("variant_evaluate");
	const Variant two = 2, three = 3, text = "x";
	uint8_t valid = 7;
	RawVariant sum;
	evaluate(Variant::OP_ADD, &two, &three, sum.ptr(), &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(sum.take(), Variant(5));
	RawVariant bad;
	evaluate(Variant::OP_SUBTRACT, &two, &text, bad.ptr(), &valid);
	EXPECT_EQ(valid, 0);
	EXPECT_EQ(bad.take().get_type(), Variant::NIL);

	typedef void (*Construct)(int32_t, Variant *, const Variant **, int64_t, VNExtensionCallError *);
	const Variant x = 1.5, y = -2.0;
	const Variant *args[] = {&x, &y};
	VNExtensionCallError error = {-1, -1, -1};
	RawVariant v;
	entry<Construct>("variant_construct")(Variant::VECTOR2, v.ptr(), args, 2, &error);
	EXPECT_EQ(error.error, 0);
	EXPECT_EQ(v.take(), Variant(Vector2(1.5, -2.0)));
}

TEST_F(VariantEntriesTest, KeyedAndIndexedAccessSetFlagsForEveryOutcome) {
	typedef void (*GetIndexed)(const Variant *, int64_t, Variant *, uint8_t *, uint8_t *);
	typedef void (*SetIndexed)(Variant *, int64_t, const Variant *, uint8_t *, uint8_t *);
	typedef void (*GetKeyed)(const Variant *, const Variant *, Variant *, uint8_t *);
	typedef uint8_t (*HasKey)(const Variant *, const Variant *, uint8_t *);
	GetIndexed get_indexed = entry<GetIndexed>("variant_get_indexed");

	Array items;
	items.push_back(10);
	items.push_back(20);
	items.push_back(30);
	const Variant array = items;
	const Variant number = 4;
	struct Case {
		const Variant *self;
		int64_t index;
		uint8_t valid, oob;
		Variant value;
	} cases[] = {
	    {&array, 1, 1, 0, Variant(20)},
	    {&array, 5, 0, 1, Variant()},
	    {&number, 0, 0, 0, Variant()}, // no indexed access at all
	};
	for (const Case &c : cases) {
		uint8_t valid = 9, oob = 9;
		RawVariant out;
		get_indexed(c.self, c.index, out.ptr(), &valid, &oob);
		EXPECT_EQ(valid, c.valid) << c.index;
		EXPECT_EQ(oob, c.oob) << c.index;
		EXPECT_EQ(out.take(), c.value) << c.index;
	}

	Variant target = items.duplicate();
	const Variant value = 99;
	uint8_t valid = 0, oob = 1;
	entry<SetIndexed>("variant_set_indexed")(&target, 2, &value, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(oob, 0);
	EXPECT_EQ(Array(target)[2], Variant(99));

	Dictionary d;
	d["k"] = 7;
	const Variant dict = d, key = "k", missing = "m";
	RawVariant got;
	entry<GetKeyed>("variant_get_keyed")(&dict, &key, got.ptr(), &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(got.take(), Variant(7));
	HasKey has_key = entry<HasKey>("variant_has_key");
	EXPECT_EQ(has_key(&dict, &key, &valid), 1);
	EXPECT_EQ(has_key(&dict, &missing, &valid), 0);
	valid = 1;
	EXPECT_EQ(has_key(&number, &key, &valid), 0);
	EXPECT_EQ(valid, 0);
}

TEST_F(VariantEntriesTest, NamedAccessReachesMembers) {
	typedef void (*SetNamed)(Variant *, const StringName *, const Variant *, uint8_t *);
	typedef void (*GetNamed)(const Variant *, const StringName *, Variant *, uint8_t *);
	Variant v = Vector2(1, 2);
	const StringName y("y"), w("w");
	const Variant five = 5.0;
	uint8_t valid = 0;
	entry<SetNamed>("variant_set_named")(&v, &y, &five, &valid);
	EXPECT_EQ(valid, 1);
	RawVariant out;
	entry<GetNamed>("variant_get_named")(&v, &y, out.ptr(), &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(out.take(), Variant(5.0));
	RawVariant none;
	entry<GetNamed>("variant_get_named")(&v, &w, none.ptr(), &valid);
	EXPECT_EQ(valid, 0);
	none.take();

	typedef uint8_t (*HasMember)(int32_t, const StringName *);
	HasMember has_member = entry<HasMember>("variant_has_member");
	const StringName x("x");
	EXPECT_EQ(has_member(Variant::VECTOR2, &x), 1);
	EXPECT_EQ(has_member(Variant::VECTOR2, &w), 0);
	ErrorCapture capture;
	EXPECT_EQ(has_member(40, &x), 0);
	EXPECT_TRUE(has_text(capture, "p_type"));
}

TEST_F(VariantEntriesTest, IterationWalksAnArray) {
	typedef uint8_t (*IterInit)(const Variant *, Variant *, uint8_t *);
	typedef uint8_t (*IterNext)(const Variant *, Variant *, uint8_t *);
	typedef void (*IterGet)(const Variant *, Variant *, Variant *, uint8_t *);
	Array items;
	items.push_back("a");
	items.push_back("b");
	const Variant self = items;
	RawVariant iter;
	uint8_t valid = 0;
	std::string seen;
	for (uint8_t more = entry<IterInit>("variant_iter_init")(&self, iter.ptr(), &valid); more; more = entry<IterNext>("variant_iter_next")(&self, iter.ptr(), &valid)) {
		RawVariant element;
		entry<IterGet>("variant_iter_get")(&self, iter.ptr(), element.ptr(), &valid);
		seen += String(element.take()).utf8().get_data();
	}
	iter.take();
	EXPECT_EQ(seen, "ab");

	const Variant empty = Array();
	RawVariant none;
	EXPECT_EQ(entry<IterInit>("variant_iter_init")(&empty, none.ptr(), &valid), 0);
	none.take();
}

TEST_F(VariantEntriesTest, HashesStayUnsigned32BitAndNaNEqualsNaN) {
	typedef int64_t (*Hash)(const Variant *);
	typedef uint8_t (*Compare)(const Variant *, const Variant *);
	const Variant values[] = {Variant(), Variant(-1), Variant("text"), Variant(Vector3(1, 2, 3)), Variant(NAN)};
	for (const Variant &v : values) {
		const int64_t h = entry<Hash>("variant_hash")(&v);
		EXPECT_GE(h, 0);
		EXPECT_LE(h, int64_t(UINT32_MAX));
		EXPECT_EQ(h, int64_t(v.hash()));
	}
	const Variant nan_a = NAN, nan_b = NAN, one = 1.0;
	EXPECT_EQ(entry<Compare>("variant_hash_compare")(&nan_a, &nan_b), 1);
	EXPECT_EQ(entry<Compare>("variant_hash_compare")(&nan_a, &one), 0);
}

TEST_F(VariantEntriesTest, DuplicateIsDeepOnlyWhenAsked) {
	typedef void (*Duplicate)(const Variant *, Variant *, uint8_t);
	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	const Variant self = outer;
	for (uint8_t deep : {uint8_t(0), uint8_t(1)}) {
		RawVariant out;
		entry<Duplicate>("variant_duplicate")(&self, out.ptr(), deep);
		Array copy = out.take();
		Array copied_inner = copy[0];
		copied_inner.push_back(2);
		EXPECT_EQ(inner.size(), deep ? 1 : 2) << int(deep);
		inner.resize(1);
	}
}

TEST_F(VariantEntriesTest, QueriesAnswerFromTheTypeTables) {
	typedef void (*TypeName)(int32_t, String *);
	typedef uint8_t (*CanConvert)(int32_t, int32_t);
	typedef void (*Constant)(int32_t, const StringName *, Variant *);
	alignas(String) uint8_t name_storage[sizeof(String)];
	entry<TypeName>("variant_get_type_name")(Variant::VECTOR2I, reinterpret_cast<String *>(name_storage));
	EXPECT_EQ(*reinterpret_cast<String *>(name_storage), "Vector2i");
	reinterpret_cast<String *>(name_storage)->~String();

	EXPECT_EQ(entry<CanConvert>("variant_can_convert")(Variant::INT, Variant::FLOAT), Variant::can_convert(Variant::INT, Variant::FLOAT) ? 1 : 0);
	EXPECT_EQ(entry<CanConvert>("variant_can_convert_strict")(Variant::STRING, Variant::INT), Variant::can_convert_strict(Variant::STRING, Variant::INT) ? 1 : 0);

	const StringName one("ONE"), zero("ZERO"), unknown("NO_SUCH_CONSTANT");
	struct Case {
		const StringName *name;
		Variant expected;
	} cases[] = {{&one, Variant(Vector3(1, 1, 1))}, {&zero, Variant(Vector3())}, {&unknown, Variant(-1)}};
	for (const Case &c : cases) {
		RawVariant out;
		entry<Constant>("variant_get_constant_value")(Variant::VECTOR3, c.name, out.ptr());
		EXPECT_EQ(out.take(), c.expected) << String(*c.name).utf8().get_data();
	}

	typedef uint8_t (*HasMethod)(const Variant *, const StringName *);
	const Variant text = "abc";
	const StringName length("length"), nothing("nothing");
	EXPECT_EQ(entry<HasMethod>("variant_has_method")(&text, &length), 1);
	EXPECT_EQ(entry<HasMethod>("variant_has_method")(&text, &nothing), 0);
}

TEST_F(VariantEntriesTest, ObjectIdOutlivesTheObject) {
	typedef uint64_t (*InstanceId)(const Variant *);
	Object *object = memnew(Object);
	const uint64_t id = uint64_t(object->get_instance_id());
	const Variant held = object;
	memdelete(object);
	EXPECT_EQ(entry<InstanceId>("variant_get_object_instance_id")(&held), id);
	const Variant number = 3;
	EXPECT_EQ(entry<InstanceId>("variant_get_object_instance_id")(&number), 0u);
}

TEST_F(VariantEntriesTest, PointerLookupsHandOutWorkingFunctions) {
	typedef VNExtensionInterfaceFunctionPtr (*ByType)(int32_t);
	typedef VNExtensionInterfaceFunctionPtr (*ByTypeAndName)(int32_t, const StringName *);

	// Operator: int + int through the raw evaluator.
	auto op_lookup = entry<VNExtensionInterfaceFunctionPtr (*)(int32_t, int32_t, int32_t)>("variant_get_ptr_operator_evaluator");
	auto add = reinterpret_cast<Variant::PtrOperatorFunc>(op_lookup(Variant::OP_ADD, Variant::INT, Variant::INT));
	ASSERT_NE(add, nullptr);
	int64_t a = 40, b = 2, sum = 0;
	add(&a, &b, &sum);
	EXPECT_EQ(sum, 42);

	// Constructor 0 of every type is its default.
	auto ctor = reinterpret_cast<Variant::PTRConstructor>(entry<VNExtensionInterfaceFunctionPtr (*)(int32_t, int32_t)>("variant_get_ptr_constructor")(Variant::VECTOR2, 0));
	ASSERT_NE(ctor, nullptr);
	Vector2 made(5, 5);
	ctor(&made, nullptr);
	EXPECT_EQ(made, Vector2());

	// Member getter and setter.
	const StringName x("x");
	auto setter = reinterpret_cast<Variant::PTRSetter>(entry<ByTypeAndName>("variant_get_ptr_setter")(Variant::VECTOR2, &x));
	auto getter = reinterpret_cast<Variant::PTRGetter>(entry<ByTypeAndName>("variant_get_ptr_getter")(Variant::VECTOR2, &x));
	ASSERT_NE(setter, nullptr);
	ASSERT_NE(getter, nullptr);
	double in = 3.5, out = 0;
	setter(&made, &in);
	getter(&made, &out);
	EXPECT_EQ(out, 3.5);

	// Element and key access tables: present exactly where the type has them.
	struct Case {
		const char *name;
		int32_t type;
		bool present;
	} cases[] = {
	    {"variant_get_ptr_indexed_setter", Variant::ARRAY, true},
	    {"variant_get_ptr_indexed_getter", Variant::PACKED_BYTE_ARRAY, true},
	    {"variant_get_ptr_indexed_getter", Variant::INT, false},
	    {"variant_get_ptr_keyed_setter", Variant::DICTIONARY, true},
	    {"variant_get_ptr_keyed_getter", Variant::DICTIONARY, true},
	    {"variant_get_ptr_keyed_checker", Variant::DICTIONARY, true},
	    {"variant_get_ptr_keyed_checker", Variant::VECTOR2, false},
	    {"variant_get_ptr_destructor", Variant::STRING, true},
	    {"variant_get_ptr_destructor", Variant::INT, false},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(entry<ByType>(c.name)(c.type) != nullptr, c.present) << c.name << " " << c.type;
		EXPECT_EQ(capture.count(), 0u) << c.name;
	}
	for (const char *name : {"variant_get_ptr_destructor", "variant_get_ptr_indexed_setter", "variant_get_ptr_keyed_getter"}) {
		ErrorCapture capture;
		EXPECT_EQ(entry<ByType>(name)(Variant::VARIANT_MAX), nullptr) << name;
		EXPECT_TRUE(has_text(capture, "p_type")) << name;
	}
}

TEST_F(VariantEntriesTest, BuiltinMethodLookupChecksTheHashOnEveryCall) {
	typedef VNExtensionInterfaceFunctionPtr (*Lookup)(int32_t, const StringName *, int64_t);
	Lookup lookup = entry<Lookup>("variant_get_ptr_builtin_method");
	const StringName length("length");
	const uint32_t hash = Variant::get_builtin_method_hash(Variant::STRING, length);
	auto method = reinterpret_cast<Variant::PTRBuiltInMethod>(lookup(Variant::STRING, &length, hash));
	ASSERT_NE(method, nullptr);
	String text("four");
	int64_t result = 0;
	method(&text, nullptr, &result, 0);
	EXPECT_EQ(result, 4);

	// Only the low 32 bits of the hash take part.
	EXPECT_NE(lookup(Variant::STRING, &length, int64_t(hash) | (int64_t(1) << 40)), nullptr);

	for (int attempt = 0; attempt < 2; attempt++) {
		ErrorCapture capture;
		EXPECT_EQ(lookup(Variant::STRING, &length, int64_t(hash) + 1), nullptr);
		EXPECT_TRUE(has_text(capture, "Error getting method length, missing or hash mismatch.")) << attempt;
	}
}

TEST_F(VariantEntriesTest, UtilityFunctionMismatchIsReportedOnlyOnce) {
	typedef VNExtensionInterfaceFunctionPtr (*Lookup)(const StringName *, int64_t);
	Lookup lookup = entry<Lookup>("variant_get_ptr_utility_function");
	const StringName absi("absi");
	const uint32_t hash = Variant::get_utility_function_hash(absi);
	size_t reports = 0;
	for (int attempt = 0; attempt < 2; attempt++) {
		ErrorCapture capture;
		EXPECT_EQ(lookup(&absi, int64_t(hash) + 1), nullptr);
		// The high half counts: a hash equal only in its low 32 bits is wrong.
		EXPECT_EQ(lookup(&absi, int64_t(hash) | (int64_t(1) << 33)), nullptr);
		reports += capture.count();
		if (attempt == 1) {
			EXPECT_EQ(capture.count(), 0u);
		}
	}
	EXPECT_LE(reports, 1u);

	auto call = reinterpret_cast<Variant::PTRUtilityFunction>(lookup(&absi, hash));
	ASSERT_NE(call, nullptr);
	int64_t in = -7, out = 0;
	const void *args[] = {&in};
	call(&out, args, 1);
	EXPECT_EQ(out, 7);
}

// --- Per-type converters and internal getters ------------------------------------------

class ConverterTest : public VariantEntriesTest {
protected:
	static VNExtensionVariantFromTypeConstructorFunc from_type(int32_t p_type) {
		return entry<VNExtensionVariantFromTypeConstructorFunc (*)(int32_t)>("get_variant_from_type_constructor")(p_type);
	}
	static VNExtensionTypeFromVariantConstructorFunc to_type(int32_t p_type) {
		return entry<VNExtensionTypeFromVariantConstructorFunc (*)(int32_t)>("get_variant_to_type_constructor")(p_type);
	}
	static VNExtensionVariantInternalGetter internal_getter(int32_t p_type) {
		return entry<VNExtensionVariantInternalGetter (*)(int32_t)>("variant_get_ptr_internal_getter")(p_type);
	}
	template <typename T>
	static T convert(const Variant &p_source) {
		alignas(T) uint8_t storage[sizeof(T)];
		memset(storage, 0xcd, sizeof(storage));
		to_type(VariantTypeCode<T>::TYPE)(storage, const_cast<Variant *>(&p_source));
		T *value = reinterpret_cast<T *>(storage);
		T out = *value;
		value->~T();
		return out;
	}
};

TEST_F(ConverterTest, LookupsRefuseNilAndCodesPastTheLast) {
	struct Case {
		const char *entry;
		const char *text;
	} cases[] = {
	    {"get_variant_from_type_constructor", "Getting Variant conversion function with invalid type"},
	    {"get_variant_to_type_constructor", "Getting Variant conversion function with invalid type"},
	    {"variant_get_ptr_internal_getter", "Getting Variant get internal pointer function with invalid type."},
	};
	for (const Case &c : cases) {
		auto lookup = entry<VNExtensionInterfaceFunctionPtr (*)(int32_t)>(c.entry);
		for (int32_t type : {0, 39, -1}) {
			ErrorCapture capture;
			EXPECT_EQ(lookup(type), nullptr) << c.entry << " " << type;
			EXPECT_TRUE(has_text(capture, c.text)) << c.entry << " " << type;
		}
		for (int32_t type = 1; type < Variant::VARIANT_MAX; type++) {
			EXPECT_NE(lookup(type), nullptr) << c.entry << " " << type;
		}
	}
}

TEST_F(ConverterTest, ToTypeConvertersFollowTheVariantConversions) {
	EXPECT_EQ(convert<int64_t>(Variant(3.9)), 3);
	EXPECT_EQ(convert<int64_t>(Variant(-3.9)), -3);
	EXPECT_EQ(convert<int64_t>(Variant(Vector2(4, 4))), 0);
	EXPECT_EQ(convert<int64_t>(Variant("12")), 12);
	EXPECT_EQ(convert<double>(Variant("")), 0.0);
	EXPECT_EQ(convert<double>(Variant("2.5")), 2.5);
	EXPECT_EQ(convert<double>(Variant(true)), 1.0);
	EXPECT_EQ(convert<bool>(Variant(Vector2())), false);
	EXPECT_EQ(convert<bool>(Variant("x")), true);
	EXPECT_EQ(convert<Vector2i>(Variant(Vector3i(16777217, 1, 0))), Vector2i(16777216, 1));
	EXPECT_EQ(convert<Transform2D>(Variant()), Transform2D());
	EXPECT_EQ(convert<Quaternion>(Variant(Color(1, 0, 0))), Quaternion());
	EXPECT_EQ(convert<Vector3>(Variant(Vector2i(1, 2))), Vector3(1, 2, 0));
	EXPECT_EQ(convert<StringName>(Variant("name")), StringName("name"));
	EXPECT_EQ(convert<StringName>(Variant(5)), StringName());
	EXPECT_EQ(convert<String>(Variant(Vector2i(1, 2))), Variant(Vector2i(1, 2)).stringify());
	EXPECT_EQ(convert<PackedInt32Array>(Variant(PackedByteArray({1, 2}))), PackedInt32Array({1, 2}));
}

TEST_F(ConverterTest, FromTypeConvertersBuildCompleteVariants) {
	const Transform3D xform(Basis(Vector3(0, 1, 0), 0.5), Vector3(1, 2, 3));
	RawVariant v;
	from_type(Variant::TRANSFORM3D)(v.ptr(), const_cast<Transform3D *>(&xform));
	EXPECT_EQ(v.ptr()->get_type(), Variant::TRANSFORM3D);
	void *inside = internal_getter(Variant::TRANSFORM3D)(v.ptr());
	EXPECT_EQ(inside, internal_getter(Variant::TRANSFORM3D)(v.ptr()));
	EXPECT_EQ(*static_cast<Transform3D *>(inside), xform);
	EXPECT_EQ(v.take(), Variant(xform));

	// A packed array is shared until written: the source stays as it was.
	PackedByteArray source({1, 2, 3});
	RawVariant packed;
	from_type(Variant::PACKED_BYTE_ARRAY)(packed.ptr(), &source);
	PackedByteArray *held = static_cast<PackedByteArray *>(internal_getter(Variant::PACKED_BYTE_ARRAY)(packed.ptr()));
	EXPECT_EQ(held->ptr(), source.ptr());
	held->set(0, 9);
	EXPECT_EQ(source[0], 1);
	EXPECT_EQ(packed.take(), Variant(PackedByteArray({9, 2, 3})));

	int64_t number = -5;
	RawVariant n;
	from_type(Variant::INT)(n.ptr(), &number);
	*static_cast<int64_t *>(internal_getter(Variant::INT)(n.ptr())) = 6;
	EXPECT_EQ(n.take(), Variant(6));
}

TEST_F(ConverterTest, ObjectConvertersKeepNullAndReferenceCounts) {
	Object *none = nullptr;
	RawVariant empty;
	from_type(Variant::OBJECT)(empty.ptr(), &none);
	EXPECT_EQ(empty.ptr()->get_type(), Variant::OBJECT);
	Object *back = reinterpret_cast<Object *>(uintptr_t(1));
	to_type(Variant::OBJECT)(&back, empty.ptr());
	EXPECT_EQ(back, nullptr);
	empty.take();

	Ref<RefCounted> counted(memnew(RefCounted));
	Object *raw = counted.ptr();
	RawVariant held;
	from_type(Variant::OBJECT)(held.ptr(), &raw);
	EXPECT_EQ(counted->get_reference_count(), 2);
	EXPECT_EQ(*static_cast<Object **>(internal_getter(Variant::OBJECT)(held.ptr())), raw);
	to_type(Variant::OBJECT)(&back, held.ptr());
	EXPECT_EQ(back, raw);
	held.take();
	EXPECT_EQ(counted->get_reference_count(), 1);

	// Any other type gives null.
	const Variant number = 1;
	to_type(Variant::OBJECT)(&back, const_cast<Variant *>(&number));
	EXPECT_EQ(back, nullptr);
}

} // namespace test_vnextension_variant
