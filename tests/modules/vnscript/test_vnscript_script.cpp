// The compiled-class resource: its tables, clearing and destruction, the
// function handles that follow recompilation, the value-against-type test,
// and the cache stages that hand scripts out by path.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_parser.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

using namespace vnscript_test;

class VNScriptResourceTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		language = VNScriptLanguage::get_singleton();
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}

	VNScriptLanguage *language = nullptr;
};

namespace {

VNScriptFunction *function_named(const Ref<VNScript> &p_script, const char *p_name) {
	VNScriptFunction *const *function = p_script->get_member_functions().getptr(StringName(p_name));
	return function != nullptr ? *function : nullptr;
}

// A script with one member function, one implicit initializer shared with
// the function table, an instance member, a static variable and a constant.
Ref<VNScript> make_filled_script(const char *p_qualified_name) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_fully_qualified_name(p_qualified_name);
	VNScriptFunction *init = memnew(VNScriptFunction(script.ptr(), "_init"));
	script->add_function(init);
	script->add_function(memnew(VNScriptFunction(script.ptr(), "run")));
	// Reached twice on purpose: clearing deletes it once.
	script->set_implicit_functions(init, memnew(VNScriptFunction(script.ptr(), "@implicit_ready")), nullptr);
	VNScript::MemberInfo member;
	member.data_type.kind = VNScriptDataType::SCRIPT;
	member.data_type.script_type = script.ptr();
	script->add_member("health", member, true);
	script->add_static_variable("count", VNScript::MemberInfo(), 3);
	script->set_constant("LIMIT", 10);
	return script;
}

} // namespace

TEST_F(VNScriptResourceTest, NewScriptHasItsOwnPathAndFixedAnswers) {
	const int scripts_before = language->get_script_count();
	{
		Ref<VNScript> script = Ref<VNScript>::instantiate();
		EXPECT_EQ(language->get_script_count(), scripts_before + 1);
		EXPECT_EQ(u8(script->get_script_path_field()), "vnscript://" + std::to_string(uint64_t(script->get_instance_id())) + ".vn");
		EXPECT_FALSE(script->is_path_valid());
		EXPECT_FALSE(script->is_valid());
		EXPECT_FALSE(script->can_instantiate());
		EXPECT_EQ(script->get_language(), language);
		EXPECT_EQ(script->placeholder_instance_create(nullptr), nullptr);
		EXPECT_EQ(script->get_member_line("anything"), -1);
		Variant untouched = 7;
		EXPECT_FALSE(script->get_property_default_value("anything", untouched));
		EXPECT_EQ(int64_t(untouched), 7);
		EXPECT_EQ(script->get_rpc_config().get_type(), Variant::DICTIONARY);
		EXPECT_TRUE(script->is_class("Script"));
		EXPECT_TRUE(ClassDB::is_parent_class("VNScript", "Script"));

		script->set_source_code("var a = \n");
		EXPECT_TRUE(script->has_source_code());
		// A source that does not parse: one report, and the script stays
		// invalid.
		{
			const VNScript::AnalyzeFunction installed = VNScript::analyze_function;
			VNScript::analyze_function = nullptr;
			ErrorCapture capture;
			EXPECT_EQ(script->reload(true), ERR_PARSE_ERROR);
			VNScript::analyze_function = installed;
			ASSERT_EQ(capture.reports.size(), 1u);
			EXPECT_EQ(capture.reports[0].function, "VNScript::reload");
			EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_SCRIPT));
		}
		EXPECT_FALSE(script->is_valid());
		// While it reloads the script stands in for its path in the cache,
		// so scripts naming it back would get this object.
		EXPECT_EQ(VNScriptCache::get_cached_script(script->get_script_path_field()), script);

		// An invalid script makes no objects; the call error says so.
		Callable::CallError call_error;
		EXPECT_EQ(script->callp("new", nullptr, 0, call_error), Variant());
		EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
		VNScriptCache::clear();
	}
	EXPECT_EQ(language->get_script_count(), scripts_before);
}

TEST_F(VNScriptResourceTest, ClearEmptiesTablesOnceAndNullsHandles) {
	const int functions_before = language->get_function_count();
	Ref<VNScript> script = make_filled_script("Filled");
	EXPECT_EQ(language->get_function_count(), functions_before + 3);
	VNScript::UpdatableFuncPtr handle(function_named(script, "run"));
	VNScript::UpdatableFuncPtr empty(nullptr);
	EXPECT_EQ(empty.get_script(), nullptr);
	EXPECT_EQ(handle.get_script(), script.ptr());
	EXPECT_EQ(script->get_updatable_function_pointer_count(), 1);

	script->clear();
	EXPECT_TRUE(script->is_clearing());
	EXPECT_TRUE(script->get_member_functions().is_empty());
	EXPECT_TRUE(script->get_member_indices().is_empty());
	EXPECT_TRUE(script->get_static_variables().is_empty());
	EXPECT_EQ(script->get_implicit_initializer(), nullptr);
	EXPECT_EQ(handle.get_function(), nullptr);
	// Every function was deleted, the shared initializer only once.
	EXPECT_EQ(language->get_function_count(), functions_before);

	// A second clear finds nothing to do, also with new content.
	script->set_constant("AGAIN", 1);
	script->clear();
	EXPECT_EQ(language->get_function_count(), functions_before);
}

TEST_F(VNScriptResourceTest, InnerClassStillHeldElsewhereBecomesAnOrphan) {
	Ref<VNScript> outer = Ref<VNScript>::instantiate();
	Ref<VNScript> kept = Ref<VNScript>::instantiate();
	kept->set_fully_qualified_name("res://a.vn::Kept");
	ObjectID dropped_id;
	{
		Ref<VNScript> dropped = Ref<VNScript>::instantiate();
		dropped->set_fully_qualified_name("res://a.vn::Dropped");
		dropped_id = dropped->get_instance_id();
		outer->add_subclass("Dropped", dropped);
	}
	outer->add_subclass("Kept", kept);
	EXPECT_EQ(kept->get_outer(), outer.ptr());

	outer->clear();
	EXPECT_EQ(kept->get_outer(), nullptr);
	EXPECT_TRUE(outer->get_subclasses().is_empty());
	EXPECT_EQ(ObjectDB::get_instance(dropped_id), nullptr);
	EXPECT_TRUE(language->get_orphan_subclass("res://a.vn::Dropped").is_null());
	EXPECT_EQ(language->get_orphan_subclass("res://a.vn::Kept"), kept);
	// Taken out by the first lookup.
	EXPECT_TRUE(language->get_orphan_subclass("res://a.vn::Kept").is_null());
}

TEST_F(VNScriptResourceTest, ReplacedFunctionPointersFollowRecompilation) {
	Ref<VNScript> outer = make_filled_script("Outer");
	Ref<VNScript> inner = make_filled_script("Outer::Inner");
	outer->add_subclass("Inner", inner);
	VNScriptFunction *old_run = function_named(outer, "run");
	VNScriptFunction *old_init = function_named(outer, "_init");
	VNScriptFunction *inner_run = function_named(inner, "run");

	VNScript::UpdatableFuncPtr run_handle(old_run);
	VNScript::UpdatableFuncPtr init_handle(old_init);
	VNScript::UpdatableFuncPtr inner_handle(inner_run);

	HashMap<VNScriptFunction *, VNScriptFunction *> replacements;
	replacements[old_run] = old_init;
	replacements[inner_run] = old_run;
	outer->replace_function_pointers(replacements);
	EXPECT_EQ(run_handle.get_function(), old_init);
	// Not in the map: a lambda of an earlier compilation.
	EXPECT_EQ(init_handle.get_function(), nullptr);
	EXPECT_EQ(inner_handle.get_function(), old_run);

	outer->replace_function_pointers(HashMap<VNScriptFunction *, VNScriptFunction *>());
	EXPECT_EQ(run_handle.get_function(), nullptr);
	EXPECT_EQ(inner_handle.get_function(), nullptr);
}

TEST_F(VNScriptResourceTest, HandlesOutlivingTheirScriptAndTheVerboseNote) {
	struct Case {
		bool verbose;
		size_t lines;
	};
	for (const Case &c : {Case{false, 0}, Case{true, 1}}) {
		VerboseOverride verbose(c.verbose);
		PrintLineCapture printed;
		VNScript::UpdatableFuncPtr *handle = nullptr;
		{
			Ref<VNScript> script = make_filled_script("res://lambdas.vn");
			handle = memnew(VNScript::UpdatableFuncPtr(function_named(script, "run")));
		}
		// The script is gone: the handle points to nothing and its own end
		// must not reach back into the freed script.
		EXPECT_EQ(handle->get_function(), nullptr);
		EXPECT_EQ(handle->get_script(), nullptr);
		memdelete(handle);
		size_t notes = 0;
		for (const PrintLineCapture::Line &line : printed.lines) {
			if (line.text.find("orphaned lambdas") != std::string::npos) {
				EXPECT_EQ(line.text, "VNScript: 1 orphaned lambdas becoming invalid at destruction of script 'res://lambdas.vn'.");
				notes++;
			}
		}
		EXPECT_EQ(notes, c.lines) << "verbose " << c.verbose;
	}
}

TEST_F(VNScriptResourceTest, ValuesAgainstDeclaredTypes) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();

	VNScriptDataType any;
	VNScriptDataType int_type;
	int_type.kind = VNScriptDataType::BUILTIN;
	int_type.builtin_type = Variant::INT;
	VNScriptDataType array_of_int;
	array_of_int.kind = VNScriptDataType::BUILTIN;
	array_of_int.builtin_type = Variant::ARRAY;
	array_of_int.container_element_types.push_back(int_type);
	VNScriptDataType dictionary_int_keys = array_of_int;
	dictionary_int_keys.builtin_type = Variant::DICTIONARY;
	VNScriptDataType ref_counted;
	ref_counted.kind = VNScriptDataType::NATIVE;
	ref_counted.native_type = "RefCounted";
	VNScriptDataType resource = ref_counted;
	resource.native_type = "Resource";
	VNScriptDataType script_type;
	script_type.kind = VNScriptDataType::VNSCRIPT;
	script_type.script_type = script.ptr();

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	Array typed_floats;
	typed_floats.set_typed(Variant::FLOAT, StringName(), Variant());
	Dictionary int_keys_untyped_values;
	int_keys_untyped_values.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary int_keys_int_values;
	int_keys_int_values.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Ref<RefCounted> object = Ref<RefCounted>::instantiate();

	struct Case {
		const char *name;
		const VNScriptDataType &type;
		Variant value;
		bool implicit;
		bool expected;
	};
	const Case cases[] = {
	    {"any takes a string", any, "text", false, true},
	    {"int takes an int", int_type, 4, false, true},
	    {"int refuses a float without conversion", int_type, 1.5, false, false},
	    {"int takes a float with conversion", int_type, 1.5, true, true},
	    {"int refuses a string even with conversion", int_type, "4", true, false},
	    {"typed array of int", array_of_int, typed_ints, false, true},
	    {"typed array of another type", array_of_int, typed_floats, false, false},
	    {"untyped array against an element type", array_of_int, Array(), false, false},
	    {"typed key, untyped value, key-only type", dictionary_int_keys, int_keys_untyped_values, false, true},
	    {"typed value against a type without one", dictionary_int_keys, int_keys_int_values, false, false},
	    {"untyped dictionary against element types", dictionary_int_keys, Dictionary(), false, false},
	    {"engine class takes nil", ref_counted, Variant(), false, true},
	    {"engine class refuses an int", ref_counted, 3, false, false},
	    {"engine class takes its own object", ref_counted, object, false, true},
	    {"engine class refuses a base-class object", resource, object, false, false},
	    {"script type takes nil", script_type, Variant(), false, true},
	    {"script type refuses an object without its script", script_type, object, false, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.type.is_type(c.value, c.implicit), c.expected) << c.name;
	}

	// A freed object no longer passes an engine-class type.
	Object *plain = memnew(Object);
	const Variant freed = plain;
	memdelete(plain);
	VNScriptDataType object_type = ref_counted;
	object_type.native_type = "Object";
	EXPECT_FALSE(object_type.is_type(freed));
	EXPECT_FALSE(script_type.is_type(freed));
}

TEST_F(VNScriptResourceTest, CacheHandsOutShallowThenFullScripts) {
	const String a_path = String::utf8(scratch_path("cache_a.vn").c_str());
	const String b_path = String::utf8(scratch_path("cache_b.vn").c_str());
	write_file(u8(a_path), std::string("extends NoSuchBase\nvar x = 1\n"));
	write_file(u8(b_path), std::string("var y = 2\n"));
	// Full loads run without an analyzer here.
	const VNScript::AnalyzeFunction installed = VNScript::analyze_function;
	VNScript::analyze_function = nullptr;

	Error err = OK;
	Ref<VNScript> shallow = VNScriptCache::get_shallow_script(a_path, err, b_path);
	ASSERT_TRUE(shallow.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(u8(shallow->get_source_code()), "extends NoSuchBase\nvar x = 1\n");
	EXPECT_TRUE(shallow->is_path_valid());
	EXPECT_EQ(shallow->get_script_path_field(), a_path);
	EXPECT_EQ(VNScriptCache::get_cached_script(a_path), shallow);
	EXPECT_EQ(VNScriptCache::get_shallow_script(a_path, err), shallow);

	// B names A; finishing B loads A fully, and that load's failure (an
	// unknown base class) is B's result. A stays the same object.
	VNScriptCache::get_shallow_script(b_path, err);
	EXPECT_EQ(VNScriptCache::finish_compiling(b_path), ERR_PARSE_ERROR);
	Ref<VNScript> full = VNScriptCache::get_full_script(a_path, err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(full, shallow);
	// The full load took the path over in the resource cache.
	EXPECT_EQ(full->get_path(), a_path);

	// A missing file caches nothing and says why.
	ErrorCapture capture;
	const String missing = String::utf8(scratch_path("missing.vn").c_str());
	EXPECT_TRUE(VNScriptCache::get_full_script(missing, err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(VNScriptCache::get_cached_script(missing).is_null());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Attempt to open script '" + u8(missing) + "' resulted in error 'File not found'.");

	// A renamed script keeps its cache entry under the new path.
	const String moved = String::utf8(scratch_path("cache_moved.vn").c_str());
	full->set_path(moved);
	EXPECT_TRUE(VNScriptCache::get_cached_script(a_path).is_null());
	EXPECT_EQ(VNScriptCache::get_cached_script(moved), full);

	// Clearing drops the cache's references: ours is the last one.
	VNScriptCache::clear();
	EXPECT_TRUE(VNScriptCache::get_cached_script(moved).is_null());
	EXPECT_EQ(full->get_reference_count(), 2);
	VNScript::analyze_function = installed;
}

TEST_F(VNScriptResourceTest, StaticScriptsNeedACompiledScript) {
	ErrorCapture capture;
	VNScriptCache::add_static_script(Ref<VNScript>());
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_fully_qualified_name("res://static.vn");
	VNScriptCache::add_static_script(script);
	EXPECT_FALSE(VNScriptCache::has_static_script("res://static.vn"));
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Trying to cache empty script as static.");
	EXPECT_EQ(capture.reports[1].message, "Trying to cache non-compiled script as static.");

	script->set_valid(true);
	VNScriptCache::add_static_script(script);
	EXPECT_TRUE(VNScriptCache::has_static_script("res://static.vn"));
	VNScriptCache::clear();
	EXPECT_FALSE(VNScriptCache::has_static_script("res://static.vn"));
}

TEST_F(VNScriptResourceTest, FinishEmptiesEveryScriptAndBothLists) {
	Ref<VNScript> script = make_filled_script("res://finish.vn");
	Ref<VNScript> other = make_filled_script("res://other.vn");
	{
		// A member typed with the other script would keep it alive in a cycle.
		VNScript::MemberInfo member;
		member.data_type.kind = VNScriptDataType::VNSCRIPT;
		member.data_type.script_type_ref = other;
		script->add_member("peer", member, true);
	}
	EXPECT_EQ(other->get_reference_count(), 2);

	language->finish();
	EXPECT_TRUE(script->is_clearing());
	EXPECT_TRUE(other->is_clearing());
	EXPECT_EQ(other->get_reference_count(), 1);
	EXPECT_EQ(language->get_script_count(), 0);
	EXPECT_EQ(language->get_function_count(), 0);
}

namespace {

VNScriptParserDataType object_type(const char *p_native, bool p_meta = false) {
	VNScriptParserDataType type;
	type.kind = VNScriptParserDataType::NATIVE;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_native;
	type.is_meta_type = p_meta;
	return type;
}

VNScriptParserDataType script_type_of(const Ref<VNScript> &p_script) {
	VNScriptParserDataType type = object_type("RefCounted");
	type.kind = VNScriptParserDataType::SCRIPT;
	type.set_script_type(Ref<Script>(p_script.ptr()));
	return type;
}

// Stands in for the compiler's class-structure step: names the class.
Error name_shallow_class(VNScript *p_script, const VNScriptParserClassNode *p_class, bool) {
	p_script->set_fully_qualified_name(p_class->fully_qualified_name);
	return OK;
}

} // namespace

TEST_F(VNScriptResourceTest, ParserTypesReferenceCompatibleValues) {
	Ref<VNScript> base = Ref<VNScript>::instantiate();
	Ref<VNScript> derived = Ref<VNScript>::instantiate();
	derived->set_base(base);
	const VNScriptParserDataType int_type = VNScriptParserDataType::make_builtin(Variant::INT);
	const VNScriptParserDataType float_type = VNScriptParserDataType::make_builtin(Variant::FLOAT);
	VNScriptParserDataType script_without_script = object_type("RefCounted");
	script_without_script.kind = VNScriptParserDataType::SCRIPT;

	struct Case {
		const char *name;
		VNScriptParserDataType expected;
		VNScriptParserDataType value;
		bool result;
	};
	const Case cases[] = {
	    {"int against float", int_type, float_type, false},
	    {"int against int", int_type, int_type, true},
	    {"any object takes a class", object_type(""), object_type("Resource"), true},
	    {"any object refuses a meta type", object_type(""), object_type("Resource", true), false},
	    {"base class takes a derived class", object_type("RefCounted"), object_type("Resource"), true},
	    {"derived class refuses a base class", object_type("Resource"), object_type("RefCounted"), false},
	    {"class refuses an untyped object", object_type("Resource"), object_type(""), false},
	    {"base script takes a derived script", script_type_of(base), script_type_of(derived), true},
	    {"derived script refuses its base", script_type_of(derived), script_type_of(base), false},
	    {"script refuses a value without one", script_type_of(base), script_without_script, false},
	    {"no script takes any script", script_without_script, script_type_of(derived), true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.expected.can_reference(c.value), c.result) << c.name;
	}
}

TEST_F(VNScriptResourceTest, ParserClassTypesCompareThroughTheCache) {
	const String path = String::utf8(scratch_path("class_type.vn").c_str());
	write_file(u8(path), std::string("var a = 1\n"));
	VNScriptCache::make_scripts_hook = &name_shallow_class;
	VNScriptParserClassNode class_node;
	class_node.fully_qualified_name = path;
	VNScriptParserDataType class_type = object_type("RefCounted");
	class_type.kind = VNScriptParserDataType::CLASS;
	class_type.class_type = &class_node;
	class_type.set_script_path(path);

	Error err = OK;
	Ref<VNScript> shallow = VNScriptCache::get_shallow_script(path, err);
	VNScriptCache::make_scripts_hook = nullptr;
	ASSERT_TRUE(shallow.is_valid());
	EXPECT_TRUE(class_type.can_reference(script_type_of(shallow)));
	EXPECT_FALSE(class_type.can_reference(script_type_of(Ref<VNScript>::instantiate())));

	// A class whose file cannot be read answers false and says why.
	const String missing = String::utf8(scratch_path("class_missing.vn").c_str());
	class_type.set_script_path(missing);
	ErrorCapture capture;
	EXPECT_FALSE(class_type.can_reference(script_type_of(shallow)));
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "Error while getting cache for script \"" + u8(missing) + "\".");
}
