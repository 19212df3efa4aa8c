#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/time.h"
#include "core/string/translation_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_register_core_types {

const char *const foundation_classes[] = {
    "Time",
    "MainLoop",
    "Translation",
    "TranslationDomain",
    "OptimizedTranslation",
    "TranslationServer",
};

TEST(RegisterCoreTypesTest, FoundationClassesAreExposedAndMadeByName) {
	ASSERT_EQ(Time::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	for (const char *name : foundation_classes) {
		EXPECT_TRUE(ClassDB::class_exists(name)) << name;
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	EXPECT_TRUE(ClassDB::is_resource_extension("translation"));
	// A Time made by name is complete but leaves the registered one alone.
	{
		ErrorCapture capture;
		Object *time = ClassDB::instantiate("Time");
		ASSERT_NE(time, nullptr);
		EXPECT_EQ(time->get_class(), "Time");
		memdelete(time);
		EXPECT_EQ(capture.count(), 1u);
	}
	for (const char *name : {"MainLoop", "TranslationServer"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(object->get_class(), name);
		memdelete(object);
	}
	for (const char *name : {"Translation", "TranslationDomain", "OptimizedTranslation"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		Ref<RefCounted> holder(Object::cast_to<RefCounted>(object));
		EXPECT_EQ(holder->get_class(), name);
	}

	unregister_core_types();
}

TEST(RegisterCoreTypesTest, TimeIsPublishedAndEverythingMadeIsUndone) {
	ASSERT_EQ(Time::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	ASSERT_NE(Time::get_singleton(), nullptr);
	EXPECT_EQ(engine.get_singleton_object("Time"), Time::get_singleton());
	// No translation server exists yet, so none is published.
	EXPECT_FALSE(engine.has_singleton("TranslationServer"));
	EXPECT_TRUE(CoreConstants::has_global_constant("MIDI_MESSAGE_SYSTEM_RESET"));

	unregister_core_types();
	EXPECT_EQ(Time::get_singleton(), nullptr);
	EXPECT_FALSE(engine.has_singleton("Time"));
	EXPECT_EQ(CoreConstants::global_constant_count(), 0);
}

TEST(RegisterCoreTypesTest, ResourceClassesAndTheUidRegistryAreReady) {
	ASSERT_EQ(ResourceUID::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	ResourceUID *uid = ResourceUID::get_singleton();
	ASSERT_NE(uid, nullptr);
	EXPECT_EQ(engine.get_singleton_object("ResourceUID"), uid);
	for (const char *name : {"Resource", "ResourceFormatLoader"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		Ref<RefCounted> holder(Object::cast_to<RefCounted>(object));
		EXPECT_EQ(holder->get_class(), name);
	}
	// Scripts reach the registry by its methods; ids cross as integers.
	Callable::CallError ce;
	const Variant id = int64_t(42);
	const Variant path = "res://registered.tres";
	const Variant *add_args[] = {&id, &path};
	uid->callp("add_id", add_args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant *id_args[] = {&id};
	EXPECT_EQ(uid->callp("get_id_path", id_args, 1, ce), path);
	EXPECT_EQ(uid->callp("id_to_text", id_args, 1, ce), Variant(ResourceUID::id_to_text(42)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID"), -1);
	// Script languages fill profiling records of this registered layout.
	EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
	EXPECT_EQ(ClassDB::get_native_struct_code("ScriptLanguageExtensionProfilingInfo"), "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time");

	unregister_core_types();
	EXPECT_EQ(ResourceUID::get_singleton(), nullptr);
	EXPECT_FALSE(engine.has_singleton("ResourceUID"));
}

TEST(RegisterCoreTypesTest, AnExistingServerIsPublishedAndLeftToItsOwner) {
	Engine engine;
	TranslationServer server;
	Object other;
	// A name taken before start-up stays with its owner.
	engine.add_singleton(Engine::Singleton("Time", &other));
	register_core_types();
	EXPECT_EQ(engine.get_singleton_object("TranslationServer"), &server);
	EXPECT_EQ(engine.get_singleton_object("Time"), &other);

	unregister_core_types();
	EXPECT_FALSE(engine.has_singleton("TranslationServer"));
	EXPECT_EQ(engine.get_singleton_object("Time"), &other);
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
}

using CoreTypes::ClassKind;

int row_position(const char *p_name) {
	for (size_t i = 0; i < CoreTypes::class_row_count(); i++) {
		if (strcmp(CoreTypes::class_rows()[i].name, p_name) == 0) {
			return int(i) + 1;
		}
	}
	return -1;
}

// The order is part of start-up: parents first, loader bases before loaders.
TEST(RegisterCoreTypesTest, ClassTableKeepsItsOrderAndKinds) {
	ASSERT_EQ(CoreTypes::class_row_count(), 105u);
	int kinds[4] = {};
	for (size_t i = 0; i < CoreTypes::class_row_count(); i++) {
		const CoreTypes::ClassRow &row = CoreTypes::class_rows()[i];
		kinds[int(row.kind)]++;
		EXPECT_EQ(row_position(row.name), int(i) + 1) << "listed twice: " << row.name;
		if (row.parent != nullptr) {
			const int parent = row_position(row.parent);
			EXPECT_GT(parent, 0) << row.name;
			EXPECT_LT(parent, int(i) + 1) << row.name << " comes before its parent " << row.parent;
		}
	}
	EXPECT_EQ(kinds[int(ClassKind::CREATABLE)], 71);
	EXPECT_EQ(kinds[int(ClassKind::VIRTUAL)], 3);
	EXPECT_EQ(kinds[int(ClassKind::ABSTRACT)], 23);
	EXPECT_EQ(kinds[int(ClassKind::CUSTOM_INSTANCE)], 8);
	const struct {
		int position;
		const char *name;
	} fixed[] = {{1, "Object"}, {5, "Time"}, {7, "ResourceFormatSaver"}, {8, "Script"}, {48, "WorkerThreadPool"}, {59, "DTLSServer"}, {60, "MainLoop"}, {90, "EngineProfiler"}, {91, "IP"}, {105, "ProjectSettings"}};
	for (const auto &f : fixed) {
		EXPECT_EQ(row_position(f.name), f.position) << f.name;
	}
	EXPECT_EQ(CoreTypes::class_rows()[0].parent, nullptr);
}

TEST(RegisterCoreTypesTest, RegisteredClassesCarryTheirRowsKind) {
	Engine engine;
	register_core_types();
	int registered = 0;
	for (size_t i = 0; i < CoreTypes::class_row_count(); i++) {
		const CoreTypes::ClassRow &row = CoreTypes::class_rows()[i];
		if (row.register_class == nullptr) {
			continue;
		}
		SCOPED_TRACE(row.name);
		registered++;
		ASSERT_TRUE(ClassDB::class_exists(row.name));
		EXPECT_TRUE(ClassDB::is_class_exposed(row.name));
		EXPECT_EQ(ClassDB::get_api_type(row.name), ClassDB::API_CORE);
		EXPECT_EQ(ClassDB::get_parent_class(row.name), StringName(row.parent ? row.parent : ""));
		EXPECT_EQ(ClassDB::is_virtual(row.name), row.kind == ClassKind::VIRTUAL);
		EXPECT_EQ(ClassDB::can_instantiate(row.name), row.kind != ClassKind::ABSTRACT);
	}
	EXPECT_GE(registered, 37);
	{
		ErrorCapture capture;
		for (const char *name : {"Script", "WorkerThreadPool", "ResourceUID"}) {
			EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
		}
		ASSERT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.reports[0].message, "Class 'Script' or its base class cannot be instantiated.");
	}
	EXPECT_TRUE(ClassDB::is_resource_extension("res"));
	EXPECT_TRUE(ClassDB::is_resource_extension("translation"));
	const struct {
		const char *name;
		uint64_t size;
	} structs[] = {{"ObjectID", 8}, {"AudioFrame", 8}, {"ScriptLanguageExtensionProfilingInfo", 40}};
	for (const auto &native : structs) {
		EXPECT_EQ(ClassDB::get_native_struct_size(native.name), native.size) << native.name;
	}
	EXPECT_EQ(ClassDB::get_native_struct_code("ObjectID"), "uint64_t id = 0");
	unregister_core_types();
}

// The published names follow the singleton tables' order; a second run
// takes no name again and reports each one it finds taken.
TEST(RegisterCoreTypesTest, SingletonsArePublishedInTableOrderOnce) {
	Engine engine;
	TranslationServer server;
	register_core_types();
	List<Engine::Singleton> singletons;
	engine.get_singletons(&singletons);
	Vector<StringName> names;
	for (const Engine::Singleton &singleton : singletons) {
		names.push_back(singleton.name);
		EXPECT_EQ(singleton.class_name, StringName()) << String(singleton.name).utf8().get_data();
	}
	EXPECT_EQ(names, (Vector<StringName>{"Engine", "OS", "Time", "Geometry2D", "Geometry3D", "ResourceLoader", "ResourceSaver", "ClassDB", "Marshalls", "TranslationServer", "EngineDebugger", "VNExtensionManager", "ResourceUID", "WorkerThreadPool"}));
	{
		ErrorCapture capture;
		setup_core_singletons();
		EXPECT_EQ(capture.count(), 11u);
		setup_early_core_singletons();
		EXPECT_EQ(capture.count(), 14u);
		EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'Geometry2D' because it already exists.");
	}
	singletons.clear();
	engine.get_singletons(&singletons);
	EXPECT_EQ(singletons.size(), 14);
	unregister_core_types();
	singletons.clear();
	engine.get_singletons(&singletons);
	EXPECT_TRUE(singletons.is_empty());
}

// The core settings exist with their defaults before the project file is
// read, numbered right after the settings' own built-in ones.
TEST(RegisterCoreTypesTest, CoreSettingsHoldTheirDefaultsInOrder) {
	ProjectSettings settings;
	const int32_t constructor_last = settings.get_order("application/config/custom_user_dir_name");
	setup_core_settings();
	const struct {
		const char *key;
		Variant value;
	} expected[] = {
	    {"network/limits/tcp/connect_timeout_seconds", 30},
	    {"network/limits/unix/connect_timeout_seconds", 30},
	    {"network/limits/packet_peer_stream/max_buffer_po2", 16},
	    {"network/tls/certificate_bundle_override", String()},
	    {"threading/worker_pool/max_threads", -1},
	    {"threading/worker_pool/low_priority_thread_ratio", 0.3},
	};
	// After the built-in rows, one after another.
	int32_t order = settings.get_order(expected[0].key) - 1;
	EXPECT_GT(order, constructor_last);
	for (const auto &e : expected) {
		SCOPED_TRACE(e.key);
		ASSERT_TRUE(settings.has_setting(e.key));
		const Variant value = settings.get_setting(e.key);
		EXPECT_EQ(value.get_type(), e.value.get_type());
		EXPECT_EQ(value, e.value);
		EXPECT_EQ(settings.get_order(e.key), ++order);
	}
	// The 64-bit 0.3, not a float widened.
	EXPECT_EQ(double(settings.get_setting("threading/worker_pool/low_priority_thread_ratio")), 0.3);
	// A project value set earlier survives the definition.
	settings.set_setting("threading/worker_pool/max_threads", 4);
	setup_core_settings();
	EXPECT_EQ(int(settings.get_setting("threading/worker_pool/max_threads")), 4);
}

} // namespace test_register_core_types
