#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/test_variant_setget_env.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_variant_setget {

// One property of its own, "speed", read and written through the hooks.
class KeyedNode : public Object {
	VNCLASS(KeyedNode, Object);

public:
	Variant speed = 1;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = speed;
			return true;
		}
		return false;
	}
	bool _set(const StringName &p_name, const Variant &p_value) override {
		if (p_name == StringName("speed")) {
			speed = p_value;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		p_list->push_back(PropertyInfo(Variant::INT, "speed"));
	}
};

class VariantSetGetTest : public VariantTablesTest {};

std::vector<std::string> property_names(const Variant &p_value, std::vector<Variant::Type> *r_types = nullptr) {
	List<PropertyInfo> list;
	p_value.get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		if (info.usage & PROPERTY_USAGE_CATEGORY) {
			continue; // an object's class headings
		}
		names.push_back(info.name.utf8().get_data());
		// An object's "script" entry names the resource type it takes.
		const bool script_entry = info.name == "script";
		EXPECT_EQ(info.usage, script_entry ? uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE) : uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(info.hint, script_entry ? PROPERTY_HINT_RESOURCE_TYPE : PROPERTY_HINT_NONE);
		if (r_types) {
			r_types->push_back(info.type);
		}
	}
	return names;
}

Variant named(const Variant &p_base, const char *p_name, bool *r_valid = nullptr) {
	bool valid = false;
	Variant ret = p_base.get_named(StringName(p_name), valid);
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}

bool set_named(Variant &r_base, const char *p_name, const Variant &p_value) {
	bool valid = false;
	r_base.set_named(StringName(p_name), p_value, valid);
	return valid;
}

// --- Registry ---------------------------------------------------------------------

// The member lists in registration order, as property lists show them.
TEST_F(VariantSetGetTest, PropertyListsShowEveryMemberInRegistrationOrder) {
	struct Case {
		Variant value;
		std::vector<std::string> names;
	};
	const Case cases[] = {
		{ Vector2(), { "x", "y" } },
		{ Vector2i(), { "x", "y" } },
		{ Vector3(), { "x", "y", "z" } },
		{ Vector3i(), { "x", "y", "z" } },
		{ Vector4(), { "x", "y", "z", "w" } },
		{ Vector4i(), { "x", "y", "z", "w" } },
		{ Rect2(), { "position", "size", "end" } },
		{ Rect2i(), { "position", "size", "end" } },
		{ AABB(), { "position", "size", "end" } },
		{ Transform2D(), { "x", "y", "origin" } },
		{ Plane(), { "x", "y", "z", "d", "normal" } },
		{ Quaternion(), { "x", "y", "z", "w" } },
		{ Basis(), { "x", "y", "z" } },
		{ Transform3D(), { "basis", "origin" } },
		{ Projection(), { "x", "y", "z", "w" } },
		{ Color(), { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" } },
		{ Variant(), {} },
		{ 5, {} },
		{ String("text"), {} },
		{ Array(), {} },
		{ PackedByteArray(), {} },
	};
	size_t total = 0;
	for (const Case &c : cases) {
		EXPECT_EQ(property_names(c.value), c.names) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
		total += c.names.size();
	}
	EXPECT_EQ(total, 62u);
}

TEST_F(VariantSetGetTest, MemberLookupsByTypeAndName) {
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, "x"));
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, "z"));
	EXPECT_FALSE(Variant::has_member(Variant::DICTIONARY, "x"));
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "r8"), Variant::INT);
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "h"), Variant::FLOAT);
	EXPECT_EQ(Variant::get_member_type(Variant::TRANSFORM3D, "basis"), Variant::BASIS);
	EXPECT_EQ(Variant::get_member_type(Variant::PLANE, "normal"), Variant::VECTOR3);
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "nothing"), Variant::NIL);
	EXPECT_NE(Variant::get_member_validated_getter(Variant::RECT2, "end"), nullptr);
	EXPECT_EQ(Variant::get_member_validated_getter(Variant::RECT2, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_setter(Variant::INT, "x"), nullptr);
}

TEST_F(VariantSetGetTest, LookupsWithABadTypeReportTheIndex) {
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_member(Variant::Type(39), "x"));
	EXPECT_EQ(Variant::get_member_type(Variant::Type(40), "x"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_ptr_getter(Variant::Type(-1), "x"), nullptr);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "has_member");
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.reports[1].error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
}

// --- Named members ------------------------------------------------------------------

TEST_F(VariantSetGetTest, FloatAndIntMembersConvertNumbersAndRefuseTheRest) {
	Variant v = Vector2(1, 2);
	EXPECT_TRUE(set_named(v, "x", 3));
	EXPECT_EQ(named(v, "x"), Variant(3.0));
	EXPECT_EQ(named(v, "x").get_type(), Variant::FLOAT);
	EXPECT_FALSE(set_named(v, "x", "7"));
	EXPECT_FALSE(set_named(v, "x", true));
	EXPECT_FALSE(set_named(v, "nothing", 1));
	EXPECT_EQ(v, Variant(Vector2(3, 2)));

	struct Case {
		Variant value;
		int64_t stored;
	};
	const Case cases[] = { { 2.9, 2 }, { -2.9, -2 }, { (int64_t(1) << 32) + 5, 5 }, { 3e9, 2147483647 }, { NAN, 0 } };
	for (const Case &c : cases) {
		Variant vi = Vector2i();
		EXPECT_TRUE(set_named(vi, "y", c.value));
		EXPECT_EQ(named(vi, "y"), Variant(c.stored)) << c.value.stringify().utf8().get_data();
	}
}

TEST_F(VariantSetGetTest, MathMembersTakeExactlyTheirType) {
	Variant rect = Rect2(1, 1, 2, 2);
	EXPECT_FALSE(set_named(rect, "position", Vector2i(5, 5)));
	EXPECT_EQ(named(rect, "end"), Variant(Vector2(3, 3)));
	EXPECT_TRUE(set_named(rect, "end", Vector2(0, 0)));
	EXPECT_EQ(rect, Variant(Rect2(1, 1, -1, -1)));

	Variant basis = Basis();
	EXPECT_EQ(named(basis, "x"), Variant(Vector3(1, 0, 0)));
	EXPECT_TRUE(set_named(basis, "x", Vector3(1, 2, 3)));
	EXPECT_EQ(basis, Variant(Basis(1, 0, 0, 2, 1, 0, 3, 0, 1)));

	Variant plane = Plane(1, 2, 3, 4);
	EXPECT_EQ(named(plane, "y"), Variant(2.0));
	EXPECT_TRUE(set_named(plane, "normal", Vector3(7, 8, 9)));
	EXPECT_EQ(named(plane, "z"), Variant(9.0));
	EXPECT_EQ(named(plane, "d"), Variant(4.0));

	Variant transform = Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 3));
	EXPECT_EQ(named(transform, "basis"), Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)));
	EXPECT_TRUE(set_named(transform, "origin", Vector3(4, 5, 6)));
	EXPECT_FALSE(set_named(transform, "origin", Vector3i(4, 5, 6)));
	EXPECT_EQ(named(Projection(), "w"), Variant(Vector4(0, 0, 0, 1)));
	EXPECT_EQ(named(Transform2D(1, 2, 3, 4, 5, 6), "origin"), Variant(Vector2(5, 6)));
}

TEST_F(VariantSetGetTest, Color8BitMembersRoundHalfAwayAndClamp) {
	struct Read {
		float r;
		int64_t r8;
	};
	const Read reads[] = { { 0.5f, 128 }, { 1.5f, 255 }, { -0.2f, 0 }, { NAN, 0 } };
	for (const Read &c : reads) {
		EXPECT_EQ(named(Color(c.r, 0, 0), "r8"), Variant(c.r8)) << c.r;
	}
	struct Write {
		Variant value;
		float r;
	};
	const Write writes[] = { { 300, 1.0f }, { -5, 0.0f }, { 3.7, 3.0f / 255.0f } };
	for (const Write &c : writes) {
		Variant color = Color(0.5f, 0.5f, 0.5f);
		EXPECT_TRUE(set_named(color, "r8", c.value));
		EXPECT_EQ(named(color, "r"), Variant(double(c.r)));
	}
}

TEST_F(VariantSetGetTest, ColorHsvMembers) {
	EXPECT_EQ(named(Color(0.3f, 0.3f, 0.3f), "h"), Variant(0.0));
	EXPECT_EQ(named(Color(0, 0, 0), "s"), Variant(0.0));
	EXPECT_EQ(named(Color(0.2f, 0.4f, 0.1f), "v"), Variant(double(0.4f)));
	EXPECT_EQ(named(Color(0, 1, 0), "h"), Variant(double(1.0f / 3.0f)));
	EXPECT_EQ(named(Color(0, 0, 1), "h"), Variant(double(4.0f / 6.0f)));

	Variant grey = Color(0.5f, 0.5f, 0.5f);
	EXPECT_TRUE(set_named(grey, "h", 0.7));
	EXPECT_EQ(grey, Variant(Color(0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(set_named(grey, "s", 1));
	EXPECT_EQ(grey, Variant(Color(0.5f, 0, 0)));
	Variant black = Color(0, 0, 0);
	EXPECT_TRUE(set_named(black, "v", 0.5));
	EXPECT_EQ(black, Variant(Color(0.5f, 0.5f, 0.5f)));

	Variant one = Color(0.2f, 0.6f, 0.4f, 0.25f);
	Variant zero = one;
	EXPECT_TRUE(set_named(one, "h", 1.0));
	EXPECT_TRUE(set_named(zero, "h", 0.0));
	EXPECT_EQ(one, zero);
}

TEST_F(VariantSetGetTest, OkHslWritesClampEveryChannelAndAlpha) {
	Variant color = Color(0.2f, 0.6f, 0.4f, 2.0f);
	EXPECT_TRUE(set_named(color, "ok_hsl_l", 1));
	EXPECT_EQ(color, Variant(Color(1, 1, 1, 1)));
	color = Color(0.2f, 0.6f, 0.4f, -1.0f);
	EXPECT_TRUE(set_named(color, "ok_hsl_l", 0));
	EXPECT_EQ(color, Variant(Color(0, 0, 0, 0)));
	const double h = named(Color(0.2f, 0.6f, 0.4f), "ok_hsl_h");
	EXPECT_GE(h, 0.0);
	EXPECT_LE(h, 1.0);
}

// The validated and pointer forms of a member agree with the general ones.
TEST_F(VariantSetGetTest, ValidatedAndPointerMemberFormsMatchTheGeneralForms) {
	Variant color = Color(0.1f, 0.2f, 0.3f, 0.4f);
	Variant r8 = int64_t(0);
	Variant::get_member_validated_getter(Variant::COLOR, "g8")(&color, &r8);
	EXPECT_EQ(r8, named(color, "g8"));
	const Variant value = int64_t(200);
	Variant::get_member_validated_setter(Variant::COLOR, "g8")(&color, &value);
	EXPECT_EQ(named(color, "g8"), value);

	Vector3i raw(1, 2, 3);
	int64_t wide = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR3I, "z")(&raw, &wide);
	EXPECT_EQ(wide, 3);
	const int64_t big = (int64_t(1) << 32) - 1;
	Variant::get_member_ptr_setter(Variant::VECTOR3I, "z")(&raw, &big);
	EXPECT_EQ(raw.z, -1);

	Vector2 vec(1, 2);
	const double narrow = 0.1;
	Variant::get_member_ptr_setter(Variant::VECTOR2, "y")(&vec, &narrow);
	EXPECT_EQ(vec.y, 0.1f);
	double widened = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2, "y")(&vec, &widened);
	EXPECT_EQ(widened, double(0.1f));

	Transform3D transform;
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Variant::get_member_ptr_setter(Variant::TRANSFORM3D, "basis")(&transform, &basis);
	EXPECT_EQ(transform.basis, basis);
	Variant result;
	const Variant base = transform;
	named(base, "basis");
	EXPECT_EQ(named(base, "basis").get_type(), Variant::BASIS);
}

// --- Named access on containers, objects and method names ------------------------------

TEST_F(VariantSetGetTest, DictionaryNamesAreStringNameKeys) {
	Dictionary dictionary;
	Variant v = dictionary;
	EXPECT_TRUE(set_named(v, "speed", 4));
	EXPECT_EQ(dictionary.get_valid(StringName("speed")), Variant(4));
	bool valid = true;
	EXPECT_EQ(named(v, "size", &valid), Variant());
	EXPECT_FALSE(valid);

	dictionary.make_read_only();
	ErrorCapture capture;
	EXPECT_FALSE(set_named(v, "other", 1));
	EXPECT_EQ(dictionary.size(), 1);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(VariantSetGetTest, ObjectNamesAreProperties) {
	KeyedNode *node = memnew(KeyedNode);
	Variant v = node;
	EXPECT_TRUE(set_named(v, "speed", 9));
	bool valid = false;
	EXPECT_EQ(named(v, "speed", &valid), Variant(9));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(set_named(v, "missing", 1));
	memdelete(node);

	EXPECT_FALSE(set_named(v, "speed", 1));
	valid = true;
	EXPECT_EQ(named(v, "speed", &valid), Variant("Instance base is null."));
	EXPECT_FALSE(valid);
}

struct MethodProbe {
	static bool has(Variant::Type p_type, const StringName &p_method) {
		return p_type != Variant::DICTIONARY && (p_method == StringName("length") || p_method == StringName("size"));
	}
	static Callable make(const Variant &, const StringName &p_method) {
		return Callable(ObjectID(uint64_t(7)), p_method);
	}
};

TEST_F(VariantSetGetTest, BuiltinMethodNamesReadAsCallablesOnlyWithoutAMember) {
	variant_set_builtin_method_callables(MethodProbe::has, MethodProbe::make);
	bool valid = false;
	const Variant callable = named(Vector2(3, 4), "length", &valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(callable.get_type(), Variant::CALLABLE);
	EXPECT_EQ(VariantInternal::get<Callable>(callable).get_method(), StringName("length"));

	const Variant array = Array();
	EXPECT_EQ(array.get("size", &valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant(Dictionary()).get("size", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(named(5, "nothing", &valid), Variant());
	EXPECT_FALSE(valid);
	variant_set_builtin_method_callables(nullptr, nullptr);

	EXPECT_EQ(named(Vector2(3, 4), "length", &valid), Variant());
	EXPECT_FALSE(valid);
	variant_enable_builtin_method_callables(true);
}

TEST_F(VariantSetGetTest, UnregisteredMembersAreGoneUntilRegisteredAgain) {
	unregister_variant_accessors();
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, "x"));
	EXPECT_EQ(Variant::get_member_validated_setter(Variant::VECTOR2, "x"), nullptr);
	Variant v = Vector2(1, 2);
	EXPECT_FALSE(set_named(v, "x", 5));
	bool valid = true;
	EXPECT_EQ(v.get(0, &valid), Variant(1.0)); // indexed access stays
	EXPECT_TRUE(valid);
	register_variant_accessors();
	EXPECT_TRUE(set_named(v, "x", 5));
}

// --- Generic access by any key ------------------------------------------------------------

TEST_F(VariantSetGetTest, GenericKeysChooseNamedIndexedOrKeyedAccess) {
	const Variant array = Array({ "a", "b", "c" });
	struct Case {
		Variant base;
		Variant key;
		Variant expected;
		bool valid;
	};
	const Case cases[] = {
		{ array, 1.9, "b", true },
		{ array, -0.5, "a", true },
		{ array, 3, Variant(), false },
		{ array, -1, "c", true },
		{ Vector2(5, 6), "x", 5.0, true },
		{ Vector2(5, 6), StringName("y"), 6.0, true },
		{ Vector2(5, 6), 0, 5.0, true },
		{ Vector2(5, 6), 2, Variant(), false },
		{ Vector2(5, 6), true, Variant(), false },
		{ 7, 0, Variant(), false },
		{ Dictionary(), "absent", Variant(), false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(c.base.get(c.key, &valid), c.expected) << c.key.stringify().utf8().get_data();
		EXPECT_EQ(valid, c.valid) << c.key.stringify().utf8().get_data();
	}
}

TEST_F(VariantSetGetTest, GenericSetReportsThroughValidOnly) {
	Variant v = Vector2(1, 2);
	bool valid = true;
	v.set(true, 5, &valid);
	EXPECT_FALSE(valid);
	v.set("y", 5, &valid);
	EXPECT_TRUE(valid);
	v.set(1.0, "no", &valid);
	EXPECT_FALSE(valid);
	v.set(9, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(v, Variant(Vector2(1, 5)));

	Dictionary dictionary;
	Variant d = dictionary;
	d.set(0, "zero", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dictionary.get_valid(0), Variant("zero"));
	dictionary.make_read_only();
	ErrorCapture capture;
	d.set("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(dictionary.size(), 1);
}

TEST_F(VariantSetGetTest, PropertyListsOfDictionariesAndObjects) {
	Dictionary dictionary;
	dictionary[String("a")] = 1;
	dictionary[2] = String("two");
	dictionary[StringName("c")] = Vector2();
	std::vector<Variant::Type> types;
	EXPECT_EQ(property_names(dictionary, &types), (std::vector<std::string>{ "a", "c" }));
	EXPECT_EQ(types, (std::vector<Variant::Type>{ Variant::INT, Variant::VECTOR2 }));

	std::vector<Variant::Type> vector_types;
	property_names(Vector2(), &vector_types);
	EXPECT_EQ(vector_types, (std::vector<Variant::Type>{ Variant::FLOAT, Variant::FLOAT }));

	KeyedNode *node = memnew(KeyedNode);
	const Variant v = node;
	EXPECT_EQ(property_names(v)[0], "speed");
	memdelete(node);

	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::BOOL, "kept"));
	ErrorCapture capture;
	v.get_property_list(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, "kept");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_property_list");
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
}

// --- Keyed access ------------------------------------------------------------------------------

TEST_F(VariantSetGetTest, DictionaryKeyedAccess) {
	Dictionary dictionary;
	Variant v = dictionary;
	bool valid = true;
	EXPECT_EQ(v.get_keyed(Vector2(1, 1), valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_FALSE(v.has_key(Vector2(1, 1), valid));
	EXPECT_TRUE(valid);
	v.set_keyed(Vector2(1, 1), "here", valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(v.has_key(Vector2(1, 1), valid));

	dictionary.make_read_only();
	ErrorCapture capture;
	v.set_keyed(3, 3, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(dictionary.size(), 1);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(v.get_keyed(Vector2(1, 1), valid), Variant("here"));
	EXPECT_TRUE(valid);

	Variant raw;
	const Variant key = Vector2(1, 1);
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dictionary, &key, &raw);
	EXPECT_EQ(raw, Variant("here"));
	EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dictionary, &key));
}

TEST_F(VariantSetGetTest, ObjectKeyedAccessNamesProperties) {
	KeyedNode *node = memnew(KeyedNode);
	Variant v = node;
	bool valid = false;
	EXPECT_TRUE(v.has_key(StringName("speed"), valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(v.has_key(0, valid));
	EXPECT_TRUE(valid);
	v.set_keyed(String("speed"), 12, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(v.get_keyed(String("speed"), valid), v.get_keyed(StringName("speed"), valid));
	EXPECT_EQ(v.get(0, &valid), Variant());
	EXPECT_FALSE(valid);

	Object *raw = node;
	const Variant key = StringName("speed");
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&raw, &key, &out);
	EXPECT_EQ(out, Variant(12));
	memdelete(node);

	EXPECT_EQ(v.get_keyed("speed", valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_FALSE(v.has_key("speed", valid));
	EXPECT_FALSE(valid);

	ErrorCapture capture;
	Object *null_object = nullptr;
	EXPECT_FALSE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&null_object, &key));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "ptr_has");
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
}

TEST_F(VariantSetGetTest, KeyedAccessOnOtherTypes) {
	bool valid = true;
	EXPECT_EQ(Variant(5).get_keyed(0, valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_member_ptr_keyed_getter(Variant::INT), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_member_validated_keyed_setter(Variant::Type(39)), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (VARIANT_MAX = 39).");
}

} // namespace test_variant_setget
