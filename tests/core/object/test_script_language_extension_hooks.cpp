// The descriptions a native extension's script-language hooks are picked by.

#include "core/object/script_language_extension.h"

#include "core/io/resource.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace test_script_language_extension_hooks {

MethodInfo hook(const char *p_name) {
	const int index = ScriptLanguageExtension::find_hook(p_name);
	EXPECT_GE(index, 0) << p_name;
	return ScriptLanguageExtension::get_hook_description(index);
}

TEST(ScriptLanguageHooksTest, OneRowPerOperationWithAnUnderscoredUniqueName) {
	ASSERT_EQ(ScriptLanguageExtension::get_hook_count(), 59);
	std::map<std::string, int> seen;
	for (int i = 0; i < ScriptLanguageExtension::get_hook_count(); i++) {
		const MethodInfo info = ScriptLanguageExtension::get_hook_description(i);
		const std::string name = info.name.utf8().get_data();
		EXPECT_TRUE(info.name.begins_with("_")) << name;
		EXPECT_TRUE(seen.emplace(name, i).second) << "twice: " << name;
		EXPECT_EQ(ScriptLanguageExtension::find_hook(info.name), i) << name;
		EXPECT_EQ(info.arguments.size(), info.arguments_metadata.size()) << name;
		EXPECT_EQ(info.id, 0) << name;
		EXPECT_TRUE(info.default_arguments.is_empty()) << name;
		for (const PropertyInfo &argument : info.arguments) {
			EXPECT_TRUE(argument.name.is_empty()) << name;
		}
	}
	EXPECT_EQ(String(ScriptLanguageExtension::get_hook_description(0).name), "_get_name");
	EXPECT_EQ(String(ScriptLanguageExtension::get_hook_description(58).name), "_get_global_class_name");
	EXPECT_EQ(ScriptLanguageExtension::find_hook("get_name"), -1);

	ErrorCapture capture;
	EXPECT_TRUE(ScriptLanguageExtension::get_hook_description(59).name.is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ScriptLanguageHooksTest, FlagsMarkTheOptionalAndTheNonConstHooks) {
	const std::set<std::string> optional = { "_get_doc_comment_delimiters", "_preferred_file_name_casing" };
	// Hooks 2, 5, 13, 23, 24, 29 to 33, 39 to 47 and 52 to 57.
	std::set<int> non_const = { 2, 5, 13, 23, 24 };
	for (int i = 29; i <= 33; i++) {
		non_const.insert(i);
	}
	for (int i = 39; i <= 47; i++) {
		non_const.insert(i);
	}
	for (int i = 52; i <= 57; i++) {
		non_const.insert(i);
	}
	for (int i = 0; i < ScriptLanguageExtension::get_hook_count(); i++) {
		const MethodInfo info = ScriptLanguageExtension::get_hook_description(i);
		const std::string name = info.name.utf8().get_data();
		const uint32_t expected = optional.count(name) ? 12u : (non_const.count(i + 1) ? 136u : 140u);
		EXPECT_EQ(info.flags, expected) << name;
	}
}

TEST(ScriptLanguageHooksTest, HashesOfSignaturesWithKnownValues) {
	struct Case {
		const char *name;
		uint32_t hash;
	};
	// void(), String() const, bool(), bool() const and void(bool): the
	// values these signatures hash to wherever they are described.
	const Case cases[] = {
		{ "_init", 0xBFDD6D64 },
		{ "_finish", 0xBFDD6D64 },
		{ "_get_name", 0x0C053DD0 },
		{ "_debug_get_error", 0x0C053DD0 },
		{ "_is_using_templates", 0x859196D4 },
		{ "_supports_builtin_mode", 0x0232A5E1 },
		{ "_profiling_set_save_native_calls", 0x9A2976C2 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(hook(c.name).get_compatibility_hash(), c.hash) << c.name;
	}
	MethodInfo as_const = hook("_is_using_templates");
	as_const.flags |= METHOD_FLAG_CONST;
	EXPECT_NE(as_const.get_compatibility_hash(), hook("_is_using_templates").get_compatibility_hash());
	// Metadata and hints do not enter the hash; an enum's class name does.
	MethodInfo stripped = hook("_find_function");
	stripped.return_val_metadata = 0;
	EXPECT_EQ(stripped.get_compatibility_hash(), hook("_find_function").get_compatibility_hash());
	MethodInfo plain_int = hook("_open_in_external_editor");
	plain_int.return_val.class_name = StringName();
	EXPECT_NE(plain_int.get_compatibility_hash(), hook("_open_in_external_editor").get_compatibility_hash());
}

TEST(ScriptLanguageHooksTest, ValueDescriptionsAndMetadata) {
	const MethodInfo parse = hook("_debug_parse_stack_level_expression");
	EXPECT_EQ(parse.arguments_metadata, (Vector<int>{ 3, 0, 3, 3 }));
	EXPECT_EQ(parse.arguments[1].type, Variant::STRING);

	const MethodInfo editor = hook("_open_in_external_editor");
	EXPECT_EQ(editor.return_val.type, Variant::INT);
	EXPECT_EQ(String(editor.return_val.class_name), "Error");
	EXPECT_EQ(editor.return_val.usage, 65542u);
	EXPECT_EQ(editor.return_val_metadata, 0);
	EXPECT_EQ(editor.arguments_metadata, (Vector<int>{ 0, 3, 3 }));
	EXPECT_EQ(editor.arguments[0].hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(String(editor.arguments[0].class_name), "Script");

	EXPECT_EQ(hook("_find_function").return_val_metadata, 3);
	EXPECT_EQ(hook("_get_public_constants").return_val.hint, PROPERTY_HINT_NONE);
	for (const char *name : { "_get_public_functions", "_get_public_annotations", "_get_built_in_templates", "_debug_get_current_stack_info" }) {
		const PropertyInfo result = hook(name).return_val;
		EXPECT_EQ(result.type, Variant::ARRAY) << name;
		EXPECT_EQ(result.hint, PROPERTY_HINT_ARRAY_TYPE) << name;
		EXPECT_EQ(result.hint_string, "Dictionary") << name;
	}

	const PropertyInfo casing = hook("_preferred_file_name_casing").return_val;
	EXPECT_EQ(String(casing.class_name), "ScriptLanguage.ScriptNameCasing");
	EXPECT_EQ(casing.usage, 65542u);
	const PropertyInfo value = hook("_add_global_constant").arguments[1];
	EXPECT_EQ(value.type, Variant::NIL);
	EXPECT_EQ(value.usage, 131078u);
	EXPECT_EQ(hook("_profiling_get_frame_data").arguments[0].hint_string, "ScriptLanguageExtensionProfilingInfo");
	EXPECT_EQ(hook("_debug_get_stack_level_instance").return_val.hint_string, "void");
	EXPECT_EQ(String(hook("_create_script").return_val.class_name), "Object");
	const MethodInfo nothing = hook("_frame");
	EXPECT_EQ(nothing.return_val.type, Variant::NIL);
	EXPECT_EQ(nothing.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

// Records the hash each hook is looked up by and implements none.
struct RecordingExtension {
	static inline std::map<std::string, uint32_t> asked;
	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		asked[String(*p_name).utf8().get_data()] = p_hash;
		return nullptr;
	}
};

TEST(ScriptLanguageHooksTest, TheLanguageLooksHooksUpByTheTablesHashes) {
	ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &RecordingExtension::by_hash;
	language->_set_extension(&extension, nullptr);
	RecordingExtension::asked.clear();

	String code = "x";
	List<ScriptLanguage::CodeCompletionOption> options;
	bool force = false;
	String hint;
	ScriptLanguage::SymbolLookupResult lookup;
	List<String> names;
	List<Variant> values;
	ScriptLanguageExtensionProfilingInfo records[1];
	const std::function<void(ScriptLanguageExtension *)> operations[] = {
		[](ScriptLanguageExtension *p) { p->get_name(); },
		[](ScriptLanguageExtension *p) { p->init(); },
		[](ScriptLanguageExtension *p) { p->is_control_flow_keyword("if"); },
		[](ScriptLanguageExtension *p) { p->get_doc_comment_delimiters(); },
		[](ScriptLanguageExtension *p) { p->make_template("a", "b", "c"); },
		[](ScriptLanguageExtension *p) { p->get_built_in_templates("Node"); },
		[](ScriptLanguageExtension *p) { p->is_using_templates(); },
		[](ScriptLanguageExtension *p) { p->validate("code"); },
		[](ScriptLanguageExtension *p) { p->create_script(); },
		[](ScriptLanguageExtension *p) { p->find_function("f", "code"); },
		[](ScriptLanguageExtension *p) { p->make_function("C", "f", PackedStringArray()); },
		[](ScriptLanguageExtension *p) { p->open_in_external_editor(Ref<Script>(), 1, 2); },
		[](ScriptLanguageExtension *p) { p->preferred_file_name_casing(); },
		[&](ScriptLanguageExtension *p) { p->complete_code("c", "p", nullptr, &options, force, hint); },
		[&](ScriptLanguageExtension *p) { p->lookup_code("c", "s", "p", nullptr, lookup); },
		[&](ScriptLanguageExtension *p) { p->auto_indent_code(code, 1, 2); },
		[](ScriptLanguageExtension *p) { p->add_global_constant("A", 1); },
		[](ScriptLanguageExtension *p) { p->remove_named_global_constant("A"); },
		[](ScriptLanguageExtension *p) { p->debug_get_stack_level_count(); },
		[](ScriptLanguageExtension *p) { p->debug_get_stack_level_instance(0); },
		[&](ScriptLanguageExtension *p) { p->debug_get_globals(&names, &values); },
		[](ScriptLanguageExtension *p) { p->debug_parse_stack_level_expression(0, "e"); },
		[](ScriptLanguageExtension *p) { p->debug_get_current_stack_info(); },
		[](ScriptLanguageExtension *p) { p->reload_scripts(Array(), false); },
		[](ScriptLanguageExtension *p) { p->reload_tool_script(Ref<Script>(), false); },
		[](ScriptLanguageExtension *p) { p->profiling_set_save_native_calls(true); },
		[&](ScriptLanguageExtension *p) { p->profiling_get_frame_data(records, 1); },
		[](ScriptLanguageExtension *p) { p->handles_global_class_type("T"); },
		[](ScriptLanguageExtension *p) { p->get_global_class_name("res://a"); },
	};
	{
		ErrorCapture capture; // the required hooks report that nobody implements them
		for (const auto &operation : operations) {
			operation(language);
		}
	}
	EXPECT_EQ(RecordingExtension::asked.size(), std::size(operations));
	for (const auto &[name, hash] : RecordingExtension::asked) {
		const int index = ScriptLanguageExtension::find_hook(String::utf8(name.c_str()));
		ASSERT_GE(index, 0) << name;
		EXPECT_EQ(hash, ScriptLanguageExtension::get_hook_description(index).get_compatibility_hash()) << name;
	}
	language->_set_extension(nullptr, nullptr);
	memdelete(language);
}

TEST(ScriptLanguageHooksTest, CompletionOptionsStartFromTheDocumentedDefaults) {
	const ScriptLanguage::CodeCompletionOption option;
	EXPECT_EQ(option.kind, 9);
	EXPECT_TRUE(option.display.is_empty());
	EXPECT_TRUE(option.insert_text.is_empty());
	EXPECT_EQ(option.font_color, Color(0, 0, 0, 1));
	EXPECT_TRUE(option.icon.is_null());
	EXPECT_EQ(option.default_value.get_type(), Variant::NIL);
	EXPECT_TRUE(option.matches.is_empty());
	EXPECT_EQ(option.location, 1024);
}

TEST(ScriptLanguageHooksTest, PropertyListStartsWithTheLanguageCategories) {
	ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
	List<PropertyInfo> properties;
	language->get_property_list(&properties);
	std::vector<std::string> categories;
	for (const PropertyInfo &property : properties) {
		if (property.usage == PROPERTY_USAGE_CATEGORY) {
			EXPECT_EQ(property.type, Variant::NIL);
			EXPECT_EQ(property.hint_string, property.name);
			categories.push_back(property.name.utf8().get_data());
		}
	}
	memdelete(language);
	const std::vector<std::string> expected = { "ScriptLanguage", "ScriptLanguageExtension" };
	ASSERT_GE(categories.size(), 2u);
	EXPECT_TRUE(std::search(categories.begin(), categories.end(), expected.begin(), expected.end()) != categories.end());
}

} // namespace test_script_language_extension_hooks
