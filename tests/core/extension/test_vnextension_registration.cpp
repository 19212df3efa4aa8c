#include "core/config/engine.h"
#include "core/extension/vnextension.h"
#include "core/extension/vnextension_function_loader.h"
#include "core/extension/vnextension_manager.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

// Classes registered through the three older creation records: each is
// widened to the newest form, its older callbacks kept beside it.
namespace test_vnextension_registration {

uint8_t quiet_entry(VNExtensionInterfaceGetProcAddress, void *, VNExtensionInitialization *r_initialization) {
	*r_initialization = {};
	return 1;
}

// What the callbacks of one registered class saw.
struct Log {
	int created = 0;
	int freed = 0;
	int notified = -1;
	int reversed = -1;         // -1: the older form, which has no flag
	int list_freed_count = -1; // -1: not freed, -2: freed without a count
};
Log log;
const char *const class_name_text = "ExtOld";
// Filled per test: names are made only once the name table is ready.
ExtensionPropertyInfo properties[1];

Object *create_legacy(void *) {
	log.created++;
	Object *object = ClassDB::instantiate_without_postinit("Object");
	ClassDB::set_object_extension_instance(object, class_name_text, &log);
	return object;
}
void free_instance(void *, void *p_instance) {
	static_cast<Log *>(p_instance)->freed++;
}
void notify_legacy(void *p_instance, int32_t p_what) {
	static_cast<Log *>(p_instance)->notified = p_what;
}
void notify(void *p_instance, int32_t p_what, bool p_reversed) {
	static_cast<Log *>(p_instance)->notified = p_what;
	static_cast<Log *>(p_instance)->reversed = p_reversed;
}
const ExtensionPropertyInfo *list_properties(void *, uint32_t *r_count) {
	*r_count = 1;
	return properties;
}
void free_list_legacy(void *p_instance, const ExtensionPropertyInfo *) {
	static_cast<Log *>(p_instance)->list_freed_count = -2;
}
void free_list(void *p_instance, const ExtensionPropertyInfo *, uint32_t p_count) {
	static_cast<Log *>(p_instance)->list_freed_count = int(p_count);
}

// The fields every version shares, set on any of the three records.
template <typename T>
T record_with_shared_fields() {
	T record = {};
	record.get_property_list = &list_properties;
	record.create_instance = &create_legacy;
	record.free_instance = &free_instance;
	return record;
}

class OlderCreationRecordTest : public ::testing::Test {
protected:
	Ref<VNExtension> library;
	const StringName class_name = class_name_text;
	const StringName property_name = "speed";

	void SetUp() override {
		properties[0] = {uint32_t(Variant::FLOAT), const_cast<StringName *>(&property_name), nullptr, 0, nullptr, 6};
		ClassDB::register_class<Object>();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		library = Ref<VNExtension>::instantiate();
		Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
		loader->set_initialization_function(&quiet_entry);
		ASSERT_EQ(library->open_library("libvantor://older", Ref<VNExtensionLoader>(loader.ptr())), OK);
		log = Log();
	}
	void TearDown() override {
		if (library->has_extension_class(class_name)) {
			reinterpret_cast<void (*)(void *, const StringName *)>(VNExtension::get_proc_address("classdb_unregister_extension_class"))(library.ptr(), &class_name);
		}
		VNExtension::clear_interface_registry();
	}

	template <typename T>
	void add(const char *p_entry, const T &p_record) {
		const StringName parent("Object");
		auto fn = reinterpret_cast<void (*)(void *, const StringName *, const StringName *, const T *)>(VNExtension::get_proc_address(p_entry));
		ASSERT_NE(fn, nullptr) << p_entry;
		fn(library.ptr(), &class_name, &parent, &p_record);
		ASSERT_TRUE(ClassDB::class_exists(class_name)) << p_entry;
	}

	// Creates one object by name, notifies it, lists its properties,
	// then frees it.
	void exercise(const char *p_what) {
		Object *object = ClassDB::instantiate(class_name);
		ASSERT_NE(object, nullptr) << p_what;
		EXPECT_EQ(log.created, 1) << p_what;
		log.notified = -1;
		log.reversed = -1;
		object->notification(4242, true);
		EXPECT_EQ(log.notified, 4242) << p_what;
		List<PropertyInfo> list;
		object->get_property_list(&list);
		bool listed = false;
		for (const PropertyInfo &p : list) {
			listed = listed || p.name == "speed";
		}
		EXPECT_TRUE(listed) << p_what;
		memdelete(object);
		EXPECT_EQ(log.freed, 1) << p_what;
	}
};

TEST_F(OlderCreationRecordTest, VersionOneKeepsItsOlderCallbacksAndIsExposed) {
	VNExtensionClassCreationRecord record = record_with_shared_fields<VNExtensionClassCreationRecord>();
	record.notification = &notify_legacy;
	record.free_property_list = &free_list_legacy;
	add("classdb_register_extension_class", record);
	EXPECT_TRUE(ClassDB::is_class_exposed(class_name));
	exercise("v1");
	EXPECT_EQ(log.reversed, -1);
	EXPECT_EQ(log.list_freed_count, -2);
}

TEST_F(OlderCreationRecordTest, VersionTwoAndThreeUseTheNewerNotificationAndTheirOwnFreeForm) {
	VNExtensionClassCreationRecord2 two = record_with_shared_fields<VNExtensionClassCreationRecord2>();
	two.is_exposed = 1;
	two.notification = &notify;
	two.free_property_list = &free_list_legacy;
	add("classdb_register_extension_class2", two);
	exercise("v2");
	EXPECT_EQ(log.reversed, 1);
	EXPECT_EQ(log.list_freed_count, -2);
	TearDown();
	SetUp();

	VNExtensionClassCreationRecord3 three = record_with_shared_fields<VNExtensionClassCreationRecord3>();
	three.is_exposed = 1;
	three.is_runtime = 1;
	three.notification = &notify;
	three.free_property_list = &free_list;
	add("classdb_register_extension_class3", three);
	exercise("v3");
	EXPECT_EQ(log.reversed, 1);
	EXPECT_EQ(log.list_freed_count, 1);
}

TEST_F(OlderCreationRecordTest, UnexposedClassesOfVersionsTwoAndThreeAreStillMadeByName) {
	for (const int version : {2, 3}) {
		if (version == 2) {
			VNExtensionClassCreationRecord2 record = record_with_shared_fields<VNExtensionClassCreationRecord2>();
			add("classdb_register_extension_class2", record);
		} else {
			VNExtensionClassCreationRecord3 record = record_with_shared_fields<VNExtensionClassCreationRecord3>();
			add("classdb_register_extension_class3", record);
		}
		EXPECT_FALSE(ClassDB::is_class_exposed(class_name)) << version;
		Object *object = ClassDB::instantiate(class_name);
		EXPECT_NE(object, nullptr) << version;
		if (object) {
			memdelete(object);
		}
		TearDown();
		SetUp();
	}
}

TEST_F(OlderCreationRecordTest, OlderRecordsAreRefusedLikeTheNewestOne) {
	const StringName bad("1Old");
	const StringName parent("Object");
	const VNExtensionClassCreationRecord record = record_with_shared_fields<VNExtensionClassCreationRecord>();
	ErrorCapture capture;
	reinterpret_cast<void (*)(void *, const StringName *, const StringName *, const VNExtensionClassCreationRecord *)>(VNExtension::get_proc_address("classdb_register_extension_class"))(library.ptr(), &bad, &parent, &record);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.reports[0].message.find("Attempt to register extension class '1Old', which is not a valid class identifier."), std::string::npos);
	EXPECT_FALSE(ClassDB::class_exists(bad));
}

// The core registration makes the manager, publishes it and lets
// configuration files load as resources; it leaves a manager it did not
// make to its owner.
TEST(ExtensionStartUpTest, CoreRegistrationMakesThePublishedManagerOnlyWhenNoneExists) {
	for (const bool own_manager : {false, true}) {
		ASSERT_EQ(VNExtensionManager::get_singleton(), nullptr);
		VNExtensionManager *mine = own_manager ? memnew(VNExtensionManager) : nullptr;
		Engine engine;
		register_core_types();
		VNExtensionManager *manager = VNExtensionManager::get_singleton();
		ASSERT_NE(manager, nullptr);
		if (own_manager) {
			EXPECT_EQ(manager, mine);
		}
		EXPECT_EQ(engine.get_singleton_object("VNExtensionManager"), manager);
		EXPECT_EQ(manager->get_level(), -1);
		EXPECT_EQ(ResourceLoader::get_resource_type("res://lib/counter.VNEXTENSION"), "VNExtension");
		List<String> recognized;
		ResourceLoader::get_recognized_extensions_for_type("VNExtension", &recognized);
		bool recognised = false;
		for (const String &extension : recognized) {
			recognised = recognised || extension == "vnextension";
		}
		EXPECT_TRUE(recognised);

		unregister_core_types();
		EXPECT_FALSE(engine.has_singleton("VNExtensionManager"));
		EXPECT_EQ(ResourceLoader::get_resource_type("res://lib/counter.vnextension"), "");
		EXPECT_EQ(VNExtensionManager::get_singleton(), mine);
		if (mine) {
			memdelete(mine);
		}
	}
}

} // namespace test_vnextension_registration
