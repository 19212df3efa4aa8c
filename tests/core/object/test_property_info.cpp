#include "core/object/property_info.h"

#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

namespace test_property_info {

Dictionary dict(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<Variant, Variant> &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

void expect_same(const PropertyInfo &p_got, const PropertyInfo &p_want) {
	EXPECT_EQ(p_got.type, p_want.type);
	EXPECT_EQ(p_got.name, p_want.name);
	EXPECT_EQ(p_got.class_name, p_want.class_name);
	EXPECT_EQ(p_got.hint, p_want.hint);
	EXPECT_EQ(p_got.hint_string, p_want.hint_string);
	EXPECT_EQ(p_got.usage, p_want.usage);
}

// Keys in order, with the value type each key carries.
void expect_keys(const Dictionary &p_dict, std::initializer_list<std::pair<const char *, Variant::Type>> p_keys) {
	const LocalVector<Variant> keys = p_dict.get_key_list();
	ASSERT_EQ(int(keys.size()), int(p_keys.size()));
	int i = 0;
	for (const std::pair<const char *, Variant::Type> &key : p_keys) {
		EXPECT_EQ(keys[i], Variant(key.first)) << i;
		EXPECT_EQ(p_dict[key.first].get_type(), key.second) << key.first;
		i++;
	}
}

TEST(PropertyInfoTest, DictionaryFormHasKeysInOrderWithTheirTypes) {
	const PropertyInfo info(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE, "Body");
	const Dictionary d = info;
	expect_keys(d, {{"name", Variant::STRING}, {"class_name", Variant::STRING_NAME}, {"type", Variant::INT}, {"hint", Variant::INT}, {"hint_string", Variant::STRING}, {"usage", Variant::INT}});
	EXPECT_EQ(String(d["name"]), "speed");
	EXPECT_EQ(StringName(d["class_name"]), StringName("Body"));
	EXPECT_EQ(int(d["type"]), int(Variant::INT));
	EXPECT_EQ(int(d["hint"]), int(PROPERTY_HINT_RANGE));
	EXPECT_EQ(String(d["hint_string"]), "0,10");
	EXPECT_EQ(int(d["usage"]), int(PROPERTY_USAGE_STORAGE));
}

TEST(PropertyInfoTest, RoundTripKeepsEveryField) {
	const PropertyInfo cases[] = {
	    PropertyInfo(),
	    PropertyInfo(Variant::FLOAT, "ratio", PROPERTY_HINT_RANGE, "0,1,0.01", PROPERTY_USAGE_EDITOR),
	    PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"),
	    PropertyInfo(Variant::NIL, "any", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT | PROPERTY_USAGE_NEVER_DUPLICATE),
	    PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_ENUM, "A,B", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Node.Mode"),
	};
	for (const PropertyInfo &info : cases) {
		SCOPED_TRACE(info.name.utf8().get_data());
		expect_same(PropertyInfo::from_dict(info), info);
	}
}

TEST(PropertyInfoTest, FromDictConvertsValuesAndKeepsDefaultsForMissingKeys) {
	const PropertyInfo defaults;
	struct Case {
		const char *what;
		Dictionary input;
		PropertyInfo want;
	};
	const auto with = [&](auto p_change) {
		PropertyInfo info = defaults;
		p_change(info);
		return info;
	};
	const Case cases[] = {
	    {"empty", Dictionary(), defaults},
	    {"type as text", dict({{"type", "4"}}), with([](PropertyInfo &r) { r.type = Variant::STRING; })},
	    {"type as float truncates", dict({{"type", 2.9}}), with([](PropertyInfo &r) { r.type = Variant::INT; })},
	    {"type as bool", dict({{"type", true}}), with([](PropertyInfo &r) { r.type = Variant::BOOL; })},
	    {"type of another kind", dict({{"type", Array()}}), defaults},
	    {"class name as int", dict({{"class_name", 5}}), defaults},
	    {"class name as String", dict({{"class_name", "Node"}}), with([](PropertyInfo &r) { r.class_name = "Node"; })},
	    {"name and hint string as text forms", dict({{"name", 12}, {"hint_string", 1.5}}), with([](PropertyInfo &r) {
		     r.name = "12";
		     r.hint_string = "1.5";
	     })},
	    {"hint and usage", dict({{"hint", "2"}, {"usage", int64_t(PROPERTY_USAGE_ARRAY)}}), with([](PropertyInfo &r) {
		     r.hint = PROPERTY_HINT_ENUM;
		     r.usage = PROPERTY_USAGE_ARRAY;
	     })},
	    {"usage zero is kept", dict({{"usage", 0}}), with([](PropertyInfo &r) { r.usage = PROPERTY_USAGE_NONE; })},
	    {"other keys ignored", dict({{"kind", 3}, {"Type", 4}}), defaults},
	};
	EXPECT_EQ(defaults.type, Variant::NIL);
	EXPECT_EQ(defaults.usage, 6u);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		expect_same(PropertyInfo::from_dict(c.input), c.want);
	}
}

MethodInfo sample_method() {
	MethodInfo method("move", PropertyInfo(Variant::VECTOR2, "by"), PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
	method.return_val = PropertyInfo(Variant::BOOL, "");
	method.default_arguments.push_back(Variant());
	method.default_arguments.push_back("x");
	method.flags = METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL;
	method.id = 42;
	return method;
}

TEST(MethodInfoTest, DictionaryFormHasTypedArgsAndUntypedDefaults) {
	const Dictionary d = sample_method();
	expect_keys(d, {{"name", Variant::STRING}, {"args", Variant::ARRAY}, {"default_args", Variant::ARRAY}, {"flags", Variant::INT}, {"id", Variant::INT}, {"return", Variant::DICTIONARY}});
	const Array args = d["args"];
	EXPECT_TRUE(args.is_typed());
	EXPECT_EQ(args.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(args.get_typed_class_name(), StringName());
	ASSERT_EQ(args.size(), 2);
	EXPECT_EQ(String(Dictionary(args[1])["name"]), "target");
	const Array defaults = d["default_args"];
	EXPECT_FALSE(defaults.is_typed());
	EXPECT_EQ(defaults.size(), 2);
	EXPECT_EQ(int(d["id"]), 42);
	EXPECT_EQ(int(Dictionary(d["return"])["type"]), int(Variant::BOOL));
}

TEST(MethodInfoTest, RoundTripKeepsAllButTheId) {
	const MethodInfo method = sample_method();
	const MethodInfo back = MethodInfo::from_dict(method);
	EXPECT_EQ(back.name, method.name);
	EXPECT_EQ(back.flags, method.flags);
	EXPECT_EQ(back.id, 0);
	expect_same(back.return_val, method.return_val);
	ASSERT_EQ(back.arguments.size(), method.arguments.size());
	for (int i = 0; i < method.arguments.size(); i++) {
		expect_same(back.arguments[i], method.arguments[i]);
	}
	ASSERT_EQ(back.default_arguments.size(), method.default_arguments.size());
	for (int i = 0; i < method.default_arguments.size(); i++) {
		EXPECT_EQ(back.default_arguments[i], method.default_arguments[i]);
	}
	EXPECT_EQ(back.get_compatibility_hash(), method.get_compatibility_hash());
}

TEST(MethodInfoTest, FromDictUsesDefaultsAndConvertsOddValues) {
	const MethodInfo empty = MethodInfo::from_dict(Dictionary());
	EXPECT_EQ(empty.name, "");
	EXPECT_EQ(empty.flags, uint32_t(METHOD_FLAG_NORMAL));
	EXPECT_EQ(empty.return_val.type, Variant::NIL);
	EXPECT_EQ(empty.return_val.usage, 6u);
	EXPECT_TRUE(empty.arguments.is_empty());
	EXPECT_TRUE(empty.default_arguments.is_empty());

	// Packed arrays convert to Array; an element that is no Dictionary is an
	// empty description, a return that is none keeps the defaults.
	PackedStringArray packed;
	packed.push_back("a");
	packed.push_back("b");
	const MethodInfo odd = MethodInfo::from_dict(dict({{"name", 7}, {"args", packed}, {"default_args", Array{1, dict({{"type", 4}})}}, {"return", "text"}, {"flags", "16"}, {"id", 9}}));
	EXPECT_EQ(odd.name, "7");
	ASSERT_EQ(odd.arguments.size(), 2);
	expect_same(odd.arguments[0], PropertyInfo());
	expect_same(odd.return_val, PropertyInfo());
	ASSERT_EQ(odd.default_arguments.size(), 2);
	EXPECT_EQ(odd.default_arguments[0], Variant(1));
	EXPECT_EQ(odd.default_arguments[1].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(odd.flags, uint32_t(METHOD_FLAG_VARARG));
	EXPECT_EQ(odd.id, 0);
}

TEST(PropertyInfoTest, ListsConvertToArraysTypedToDictionaryInOrder) {
	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::INT, "a"));
	properties.push_back(PropertyInfo(Variant::STRING, "b"));
	List<MethodInfo> methods;
	methods.push_back(MethodInfo("f"));
	methods.push_back(sample_method());

	const Array converted[] = {convert_property_list(properties), convert_method_list(methods), convert_property_list(List<PropertyInfo>())};
	const char *names[][2] = {{"a", "b"}, {"f", "move"}, {}};
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(converted[i].get_typed_builtin(), uint32_t(Variant::DICTIONARY));
		EXPECT_EQ(converted[i].get_typed_class_name(), StringName());
		ASSERT_EQ(converted[i].size(), i < 2 ? 2 : 0);
		for (int j = 0; j < converted[i].size(); j++) {
			EXPECT_EQ(String(Dictionary(converted[i][j])["name"]), names[i][j]);
		}
	}
	expect_same(PropertyInfo::from_dict(converted[0][1]), PropertyInfo(Variant::STRING, "b"));
}

} // namespace test_property_info
