#include "core/extension/vnextension.h"
#include "core/extension/vnextension_function_loader.h"
#include "core/object/class_db.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace test_vnextension_classes {

uint8_t quiet_entry(VNExtensionInterfaceGetProcAddress, void *, VNExtensionInitialization *r_initialization) {
	*r_initialization = {};
	return 1;
}

Object *create_object(void *, bool) {
	return ClassDB::instantiate_without_postinit("Object");
}

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorReport &r : p_capture.reports) {
		if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
			return true;
		}
	}
	return false;
}

// Calls the class entries of the table as a library would, for one library.
class ClassRegistrationTest : public ::testing::Test {
protected:
	Ref<VNExtension> library;
	Ref<VNExtension> other_library;

	typedef void (*RegisterClass5)(void *, const StringName *, const StringName *, const VNExtensionClassCreationRecord5 *);
	RegisterClass5 register_class5 = nullptr;
	RegisterClass5 register_class4 = nullptr;

	Ref<VNExtension> open() {
		Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
		Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
		loader->set_initialization_function(&quiet_entry);
		EXPECT_EQ(extension->open_library("libvantor://classes", Ref<VNExtensionLoader>(loader.ptr())), OK);
		return extension;
	}
	void SetUp() override {
		ClassDB::register_class<Object>();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		register_class5 = entry<RegisterClass5>("classdb_register_extension_class5");
		register_class4 = entry<RegisterClass5>("classdb_register_extension_class4");
		library = open();
		other_library = open();
	}
	void TearDown() override {
		for (const char *name : { "ExtChild", "ExtForeignChild", "ExtParent", "ExtOther", "E", "ExtHidden" }) {
			for (VNExtension *lib : { library.ptr(), other_library.ptr() }) {
				if (lib->has_extension_class(name)) {
					unregister(lib, name);
				}
			}
		}
		VNExtension::clear_interface_registry();
	}

	template <typename F>
	static F entry(const char *p_name) {
		return reinterpret_cast<F>(VNExtension::get_proc_address(p_name));
	}
	static VNExtensionClassCreationRecord5 concrete() {
		VNExtensionClassCreationRecord5 record = {};
		record.is_exposed = 1;
		record.create_instance = &create_object;
		return record;
	}
	void add(VNExtension *p_library, const char *p_name, const char *p_parent, const VNExtensionClassCreationRecord5 &p_record, RegisterClass5 p_register = nullptr) {
		const StringName name(p_name);
		const StringName parent(p_parent);
		(p_register ? p_register : register_class5)(p_library, &name, &parent, &p_record);
	}
	static void unregister(VNExtension *p_library, const char *p_name) {
		const StringName name(p_name);
		entry<void (*)(void *, const StringName *)>("classdb_unregister_extension_class")(p_library, &name);
	}
};

TEST_F(ClassRegistrationTest, ClassNamesMustBeNewIdentifiers) {
	const struct {
		const char *name;
		const char *parent;
		const char *refusal; // null: registered
	} cases[] = {
		{ "1Ext", "Object", "which is not a valid class identifier" },
		{ "Ext-Counter", "Object", "which is not a valid class identifier" },
		{ "Object", "Object", "which appears to be already registered" },
		{ "ExtOther", "NoSuchParent", "using non-existing parent class 'NoSuchParent'" },
		{ "E", "Object", nullptr },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		add(library.ptr(), c.name, c.parent, concrete());
		if (c.refusal) {
			EXPECT_TRUE(has_report(capture, c.refusal)) << c.name;
			EXPECT_FALSE(library->has_extension_class(c.name)) << c.name;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
			EXPECT_TRUE(ClassDB::class_exists(c.name));
		}
	}
}

TEST_F(ClassRegistrationTest, ParentsGoAfterTheirChildren) {
	add(library.ptr(), "ExtParent", "Object", concrete());
	add(library.ptr(), "ExtChild", "ExtParent", concrete());
	EXPECT_EQ(ClassDB::get_parent_class("ExtChild"), StringName("ExtParent"));
	{
		ErrorCapture capture;
		unregister(library.ptr(), "ExtParent");
		EXPECT_TRUE(has_report(capture, "Attempt to unregister class 'ExtParent' while other extension classes inherit from it."));
		EXPECT_TRUE(ClassDB::class_exists("ExtParent"));
	}
	unregister(library.ptr(), "ExtChild");
	unregister(library.ptr(), "ExtParent");
	EXPECT_EQ(library->get_extension_class_count(), 0);
	EXPECT_FALSE(ClassDB::class_exists("ExtParent"));
}

TEST_F(ClassRegistrationTest, AParentFromAnotherLibraryIsReportedButAccepted) {
	add(other_library.ptr(), "ExtParent", "Object", concrete());
	ErrorCapture capture;
	add(library.ptr(), "ExtForeignChild", "ExtParent", concrete());
	EXPECT_TRUE(has_report(capture, "Unimplemented yet"));
	EXPECT_TRUE(ClassDB::class_exists("ExtForeignChild"));
	// Another library's class takes no members from this one.
	const StringName cls("ExtParent");
	const StringName sig("pinged");
	entry<void (*)(void *, const StringName *, const StringName *, const VNExtensionPropertyRecord *, int64_t)>("classdb_register_extension_class_signal")(library.ptr(), &cls, &sig, nullptr, 0);
	EXPECT_TRUE(has_report(capture, "Attempt to register extension class signal 'pinged' for unexisting class 'ExtParent'."));
	EXPECT_FALSE(ClassDB::has_signal("ExtParent", "pinged"));
}

TEST_F(ClassRegistrationTest, MembersOnUnknownClassesAreRefusedByKind) {
	const StringName cls("Object");
	const StringName member("thing");
	const String text("thing");
	const StringName method_name("thing");
	VNExtensionClassMethodRecord method = {};
	method.name = &method_name;
	VNExtensionPropertyRecord property = { uint32_t(Variant::INT), &member, nullptr, 0, nullptr, 0 };

	ErrorCapture capture;
	entry<void (*)(void *, const StringName *, const VNExtensionClassMethodRecord *)>("classdb_register_extension_class_method")(library.ptr(), &cls, &method);
	entry<void (*)(void *, const StringName *, const StringName *, const StringName *, int64_t, uint8_t)>("classdb_register_extension_class_integer_constant")(library.ptr(), &cls, &member, &member, 1, 0);
	entry<void (*)(void *, const StringName *, const VNExtensionPropertyRecord *, const StringName *, const StringName *)>("classdb_register_extension_class_property")(library.ptr(), &cls, &property, &member, &member);
	entry<void (*)(void *, const StringName *, const String *, const String *)>("classdb_register_extension_class_property_group")(library.ptr(), &cls, &text, &text);
	entry<void (*)(void *, const StringName *, const String *, const String *)>("classdb_register_extension_class_property_subgroup")(library.ptr(), &cls, &text, &text);
	unregister(library.ptr(), "Object");
	EXPECT_EQ(capture.errors().size(), 6u);
	for (const char *message : {
				 "Attempt to register extension method 'thing' for unexisting class 'Object'.",
				 "Attempt to register extension constant 'thing' for unexisting class 'Object'.",
				 "Attempt to register extension class property 'thing' for unexisting class 'Object'.",
				 "Attempt to register extension class property group 'thing' for unexisting class 'Object'.",
				 "Attempt to register extension class property subgroup 'thing' for unexisting class 'Object'.",
				 "Attempt to unregister unexisting extension class 'Object'.",
		 }) {
		EXPECT_TRUE(has_report(capture, message)) << message;
	}
	EXPECT_TRUE(ClassDB::class_exists("Object"));
}

// Each refusal names the entry that refused and the check it failed.
TEST_F(ClassRegistrationTest, MemberRefusalsNameTheirEntryAndCheck) {
	add(other_library.ptr(), "ExtOther", "Object", concrete());
	const StringName cls("ExtOther");
	const StringName member("thing");
	const String text("thing");
	VNExtensionClassMethodRecord method = {};
	method.name = &member;
	VNExtensionPropertyRecord property = { uint32_t(Variant::INT), &member, nullptr, 0, nullptr, 0 };
	void *lib = library.ptr();

	const std::string has_check = "Condition \"!self->extension_classes.has(class_name)\" is true.";
	const struct {
		const char *entry;
		std::function<void()> call;
		std::string message;
	} cases[] = {
		{ "classdb_register_extension_class_method", [&] { entry<void (*)(void *, const StringName *, const VNExtensionClassMethodRecord *)>("classdb_register_extension_class_method")(lib, &cls, &method); }, "Attempt to register extension method 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_register_extension_class_integer_constant", [&] { entry<void (*)(void *, const StringName *, const StringName *, const StringName *, int64_t, uint8_t)>("classdb_register_extension_class_integer_constant")(lib, &cls, &member, &member, 1, 0); }, "Attempt to register extension constant 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_register_extension_class_property_indexed", [&] { entry<void (*)(void *, const StringName *, const VNExtensionPropertyRecord *, const StringName *, const StringName *, int64_t)>("classdb_register_extension_class_property_indexed")(lib, &cls, &property, &member, &member, 2); }, "Attempt to register extension class property 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_register_extension_class_property_group", [&] { entry<void (*)(void *, const StringName *, const String *, const String *)>("classdb_register_extension_class_property_group")(lib, &cls, &text, &text); }, "Attempt to register extension class property group 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_register_extension_class_property_subgroup", [&] { entry<void (*)(void *, const StringName *, const String *, const String *)>("classdb_register_extension_class_property_subgroup")(lib, &cls, &text, &text); }, "Attempt to register extension class property subgroup 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_register_extension_class_signal", [&] { entry<void (*)(void *, const StringName *, const StringName *, const VNExtensionPropertyRecord *, int64_t)>("classdb_register_extension_class_signal")(lib, &cls, &member, nullptr, 0); }, "Attempt to register extension class signal 'thing' for unexisting class 'ExtOther'." },
		{ "classdb_unregister_extension_class", [&] { unregister(library.ptr(), "ExtOther"); }, "Attempt to unregister unexisting extension class 'ExtOther'." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.entry;
		EXPECT_EQ(capture.reports[0].function, std::string("vnextension_") + c.entry);
		EXPECT_EQ(capture.reports[0].error, has_check) << c.entry;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.entry;
	}
	EXPECT_TRUE(ClassDB::class_exists("ExtOther"));
	EXPECT_FALSE(ClassDB::has_signal("ExtOther", "thing"));
}

TEST_F(ClassRegistrationTest, RefusalsOfClassesNameTheInternalRoutine) {
	const struct {
		const char *name;
		const char *parent;
		std::string error;
		std::string message;
	} cases[] = {
		{ "1Ext", "Object", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", "Attempt to register extension class '1Ext', which is not a valid class identifier." },
		{ "Object", "Object", "Condition \"ClassDB::class_exists(class_name)\" is true.", "Attempt to register extension class 'Object', which appears to be already registered." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		add(library.ptr(), c.name, c.parent, concrete());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].function, "_register_extension_class_internal") << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
	}
}

TEST_F(ClassRegistrationTest, AParentWithChildrenNamesTheChildListCheck) {
	add(library.ptr(), "ExtParent", "Object", concrete());
	add(library.ptr(), "ExtChild", "ExtParent", concrete());
	ErrorCapture capture;
	unregister(library.ptr(), "ExtParent");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "vnextension_classdb_unregister_extension_class");
	EXPECT_EQ(capture.reports[0].error, "Condition \"ext->vnextension.children.size()\" is true.");
	EXPECT_TRUE(library->has_extension_class("ExtParent"));
}

// An engine class that objects cannot be made of.
class ExtAbstractBase : public Object {
	VNCLASS(ExtAbstractBase, Object);
};

// A class the class database refused keeps the library's entry; the library
// may register it again, and the links between its classes stay sound.
TEST_F(ClassRegistrationTest, ARefusedClassCanBeRegisteredAgain) {
	ClassDB::register_abstract_class<ExtAbstractBase>();
	VNExtensionClassCreationRecord5 abstract = concrete();
	abstract.is_abstract = 1;
	add(library.ptr(), "ExtParent", "ExtAbstractBase", abstract);
	ASSERT_TRUE(ClassDB::class_exists("ExtParent"));
	{
		ErrorCapture capture;
		add(library.ptr(), "ExtChild", "ExtParent", concrete());
		EXPECT_TRUE(has_report(capture, "Extension class 'ExtChild' cannot extend native abstract class 'ExtAbstractBase'."));
		EXPECT_FALSE(ClassDB::class_exists("ExtChild"));
		EXPECT_TRUE(library->has_extension_class("ExtChild"));
	}
	add(library.ptr(), "ExtChild", "ExtParent", abstract);
	ASSERT_TRUE(ClassDB::class_exists("ExtChild"));

	ErrorCapture capture;
	unregister(library.ptr(), "ExtChild");
	unregister(library.ptr(), "ExtParent");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(ClassDB::class_exists("ExtParent"));
	EXPECT_EQ(library->get_extension_class_count(), 0);
}

TEST_F(ClassRegistrationTest, UnexposedClassesAreMadeByNameOnlyInTheOlderForm) {
	VNExtensionClassCreationRecord5 hidden = concrete();
	hidden.is_exposed = 0;
	for (const bool older : { true, false }) {
		add(library.ptr(), "ExtHidden", "Object", hidden, older ? register_class4 : register_class5);
		ErrorCapture capture;
		Object *object = ClassDB::instantiate("ExtHidden");
		EXPECT_EQ(object != nullptr, older);
		if (object) {
			memdelete(object);
		}
		unregister(library.ptr(), "ExtHidden");
	}
}

TEST_F(ClassRegistrationTest, IconPathsAreKeptOnlyWhenGiven) {
	const String icon("res://icons/e.svg");
	const String empty;
	VNExtensionClassCreationRecord5 record = concrete();
	record.icon_path = &icon;
	add(library.ptr(), "ExtParent", "Object", record);
	record.icon_path = &empty;
	add(library.ptr(), "ExtChild", "ExtParent", record);
	EXPECT_EQ(library->class_icon_paths.size(), 1u);
	EXPECT_EQ(library->class_icon_paths.get("ExtParent"), icon);
}

// --- Method binds ----------------------------------------------------------------------

struct CallLog {
	void *instance = reinterpret_cast<void *>(1);
	const void *ret = nullptr;
	int calls = 0;
};
CallLog call_log;

void log_call(void *, void *p_instance, const void *const *, int64_t, void *r_ret, VNExtensionCallError *) {
	call_log.instance = p_instance;
	*static_cast<Variant *>(r_ret) = 7;
	call_log.calls++;
}

void log_ptrcall(void *, void *p_instance, const void *const *, void *r_ret) {
	call_log.instance = p_instance;
	call_log.ret = r_ret;
	call_log.calls++;
	if (r_ret) {
		PackedInt32Array *out = static_cast<PackedInt32Array *>(r_ret);
		out->push_back(3);
	}
}

VNExtensionClassMethodRecord method_record(uint32_t p_flags, bool p_returns, const VNExtensionPropertyRecord *p_ret) {
	static const StringName name("m");
	VNExtensionClassMethodRecord record = {};
	record.name = &name;
	record.call = &log_call;
	record.ptrcall = &log_ptrcall;
	record.method_flags = p_flags;
	record.has_return_value = p_returns;
	record.return_value_info = const_cast<VNExtensionPropertyRecord *>(p_ret);
	return record;
}

TEST(ExtensionMethodBindTest, FlagsDecideConstStaticAndVararg) {
	const struct {
		uint32_t flags;
		bool is_const, is_static, vararg;
	} cases[] = {
		{ METHOD_FLAGS_DEFAULT, false, false, false },
		{ METHOD_FLAG_CONST | METHOD_FLAG_STATIC, true, true, false },
		{ METHOD_FLAG_VARARG, false, false, true },
	};
	for (const auto &c : cases) {
		const VNExtensionClassMethodRecord record = method_record(c.flags, false, nullptr);
		VNExtensionMethodBind bind(&record);
		EXPECT_EQ(bind.is_const(), c.is_const);
		EXPECT_EQ(bind.is_static(), c.is_static);
		EXPECT_EQ(bind.is_vararg(), c.vararg);
		EXPECT_EQ(bind.get_hint_flags(), c.flags);
		EXPECT_FALSE(bind.has_return());
		EXPECT_EQ(bind.argument_type_at(-1), Variant::NIL);
	}
}

TEST(ExtensionMethodBindTest, VarargMethodsOnlyTakeVariantCalls) {
	const VNExtensionClassMethodRecord record = method_record(METHOD_FLAG_VARARG, true, nullptr);
	VNExtensionPropertyRecord ret = { uint32_t(Variant::INT), nullptr, nullptr, 0, nullptr, 0 };
	VNExtensionClassMethodRecord returning = record;
	returning.return_value_info = &ret;
	VNExtensionMethodBind bind(&returning);
	call_log = CallLog();
	ErrorCapture capture;
	bind.ptrcall(nullptr, nullptr, nullptr);
	bind.validated_call(nullptr, nullptr, nullptr);
	EXPECT_EQ(call_log.calls, 0);
	EXPECT_TRUE(has_report(capture, "Vararg methods don't have ptrcall support."));
	EXPECT_TRUE(has_report(capture, "Vararg methods don't have validated call support."));
	Callable::CallError ce;
	EXPECT_EQ(bind.call(nullptr, nullptr, 0, ce), Variant(7));
	EXPECT_EQ(call_log.calls, 1);
}

TEST(ExtensionMethodBindTest, ValidatedResultsTakeTheReturnType) {
	VNExtensionPropertyRecord ret = { uint32_t(Variant::PACKED_INT32_ARRAY), nullptr, nullptr, 0, nullptr, 0 };
	const VNExtensionClassMethodRecord record = method_record(METHOD_FLAG_STATIC, true, &ret);
	VNExtensionMethodBind bind(&record);
	call_log = CallLog();
	Variant result("a string");
	bind.validated_call(nullptr, nullptr, &result);
	ASSERT_EQ(result.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(PackedInt32Array(result).size(), 1);
	EXPECT_EQ(call_log.instance, nullptr);
	// No destination: the library is told so.
	bind.validated_call(nullptr, nullptr, nullptr);
	EXPECT_EQ(call_log.ret, nullptr);
	EXPECT_EQ(call_log.calls, 2);
}

const void *first_argument = reinterpret_cast<const void *>(1);
void keep_first_argument(void *, void *, const void *const *p_args, void *) {
	first_argument = p_args[0];
}

// A Variant whose type code names no engine type reaches the library as a
// null argument, reported as a failed lookup.
TEST(ExtensionMethodBindTest, AnUnknownTypeCodeReachesTheLibraryAsNull) {
	VNExtensionPropertyRecord argument = { uint32_t(Variant::INT), nullptr, nullptr, 0, nullptr, 0 };
	VNExtensionClassMethodRecord record = method_record(METHOD_FLAG_STATIC, false, nullptr);
	record.argument_count = 1;
	record.arguments_info = &argument;
	record.ptrcall = &keep_first_argument;
	VNExtensionMethodBind bind(&record);

	alignas(Variant) uint8_t storage[sizeof(Variant)] = {};
	const int32_t unknown_type = 50;
	memcpy(storage, &unknown_type, sizeof(unknown_type)); // the type code leads the layout
	const Variant *args[] = { reinterpret_cast<const Variant *>(storage) };
	ErrorCapture capture;
	bind.validated_call(nullptr, args, nullptr);
	EXPECT_EQ(first_argument, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");

	const Variant known(int64_t(5));
	args[0] = &known;
	bind.validated_call(nullptr, args, nullptr);
	ASSERT_NE(first_argument, nullptr);
	EXPECT_EQ(*static_cast<const int64_t *>(first_argument), 5);
}

TEST(ExtensionMethodBindTest, DefaultArgumentsAreCopiedInOrder) {
	const Variant a(1), b("two"), c(3.5);
	const void *defaults[] = { &a, &b, &c };
	VNExtensionClassMethodRecord record = method_record(METHOD_FLAGS_DEFAULT, false, nullptr);
	record.default_argument_count = 3;
	record.default_arguments = defaults;
	VNExtensionMethodBind bind(&record);
	ASSERT_EQ(bind.get_default_argument_count(), 3);
	EXPECT_EQ(bind.get_default_arguments()[0], a);
	EXPECT_EQ(bind.get_default_arguments()[1], b);
	EXPECT_EQ(bind.get_default_arguments()[2], c);
}

} // namespace test_vnextension_classes
