#include "core/config/engine.h"
#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_legacy_hashes.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/register_core_types.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include "tests/core/extension/test_vnextension_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace test_vnextension_classdb {

// Remembers whether the post-initialisation notice reached it.
class PostinitWitness : public Object {
	VNCLASS(PostinitWitness, Object);

public:
	bool postinitialized = false;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized = true;
		}
	}
};

class ClassDBEntriesTest : public InterfaceEntriesTest {
protected:
	void SetUp() override {
		// Registered here too, so the suite does not lean on an earlier one.
		ClassDB::register_class<Object>();
		ClassDB::register_class<PostinitWitness>();
		ClassDB::register_class<DBChild>();
		ClassDB::register_class<DBGrandchild>();
		InterfaceEntriesTest::SetUp();
	}
};

TEST_F(ClassDBEntriesTest, MethodBindsAreFoundByNameAndHash) {
	typedef MethodBind *(*GetBind)(const StringName *, const StringName *, int64_t);
	GetBind get_bind = entry<GetBind>("classdb_get_method_bind");
	const StringName base("DBBase"), grandchild("DBGrandchild"), speed("get_speed"), missing("no_such_method");
	MethodBind *current = ClassDB::get_method(base, speed);
	ASSERT_NE(current, nullptr);
	const int64_t hash = current->get_hash();

	EXPECT_EQ(get_bind(&base, &speed, hash), current);
	// Inherited methods are found under the derived class's name.
	EXPECT_EQ(get_bind(&grandchild, &speed, hash), current);

	struct Case {
		const StringName *method;
		int64_t hash;
		const char *report;
	} cases[] = {
	    {&speed, hash + 1, "Method 'DBBase.get_speed' has changed and no compatibility fallback has been provided. Please open an issue."},
	    // The upper half takes part: this is not the bind's hash.
	    {&speed, hash | (int64_t(1) << 40), "Method 'DBBase.get_speed' has changed"},
	    {&missing, hash, "Parameter \"mb\" is null."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(get_bind(&base, c.method, c.hash), nullptr) << c.report;
		ASSERT_EQ(capture.count(), 1u) << c.report;
		const std::string text = capture.reports[0].message.empty() ? capture.reports[0].error : capture.reports[0].message;
		EXPECT_NE(text.find(c.report), std::string::npos) << text;
	}
}

TEST_F(ClassDBEntriesTest, ClassTagsAndConstruction) {
	typedef void *(*GetTag)(const StringName *);
	GetTag get_tag = entry<GetTag>("classdb_get_class_tag");
	const StringName object("Object"), child("DBChild"), unknown("NoSuchClass");
	EXPECT_NE(get_tag(&object), nullptr);
	EXPECT_NE(get_tag(&child), get_tag(&object));
	{
		ErrorCapture capture;
		EXPECT_EQ(get_tag(&unknown), nullptr);
		EXPECT_EQ(capture.count(), 0u);
	}

	typedef Object *(*Construct)(const StringName *);
	for (const char *name : {"classdb_construct_object", "classdb_construct_object2"}) {
		Object *made = entry<Construct>(name)(&child);
		ASSERT_NE(made, nullptr) << name;
		EXPECT_EQ(made->get_class_name(), child);
		memdelete(made);
		ErrorCapture capture;
		EXPECT_EQ(entry<Construct>(name)(&unknown), nullptr);
		EXPECT_GE(capture.count(), 1u) << name;
	}
}

TEST_F(ClassDBEntriesTest, OnlyTheFirstConstructorSendsThePostInitialisationNotice) {
	const StringName witness("PostinitWitness");
	const struct {
		const char *entry;
		bool postinitialized;
	} cases[] = {{"classdb_construct_object", true}, {"classdb_construct_object2", false}};
	for (const auto &c : cases) {
		Object *made = entry<Object *(*)(const StringName *)>(c.entry)(&witness);
		PostinitWitness *object = Object::cast_to<PostinitWitness>(made);
		ASSERT_NE(object, nullptr) << c.entry;
		EXPECT_EQ(object->postinitialized, c.postinitialized) << c.entry;
		memdelete(object);
	}
}

TEST_F(ClassDBEntriesTest, EditorEntriesAcceptAnything) {
	ErrorCapture capture;
	entry<void (*)(const StringName *)>("editor_add_plugin")(nullptr);
	entry<void (*)(const StringName *)>("editor_remove_plugin")(nullptr);
	entry<void (*)(const char *)>("editor_help_load_xml_from_utf8_chars")(nullptr);
	entry<void (*)(const char *, int64_t)>("editor_help_load_xml_from_utf8_chars_and_len")(nullptr, -1);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ClassDBEntriesTest, WritablePixelsAreUnsharedFirst) {
	Vector<uint8_t> pixels;
	pixels.resize(4);
	pixels.fill(7);
	Ref<Image> image = Image::create_from_data(2, 2, false, Image::FORMAT_L8, pixels);
	Ref<Image> copy = Image::create_from_data(2, 2, false, Image::FORMAT_L8, image->get_data());
	auto ptr = entry<const uint8_t *(*)(Image *)>("image_ptr");
	auto ptrw = entry<uint8_t *(*)(Image *)>("image_ptrw");
	EXPECT_EQ(ptr(image.ptr()), ptr(copy.ptr()));
	uint8_t *write = ptrw(image.ptr());
	EXPECT_NE(write, ptr(copy.ptr()));
	write[0] = 1;
	EXPECT_EQ(ptr(copy.ptr())[0], 7);
	EXPECT_EQ(ptr(image.ptr())[0], 1);
}

// --- Legacy hashes -----------------------------------------------------------------------

class LegacyHashesTest : public ::testing::Test {
protected:
	void SetUp() override { VNExtensionLegacyHashes::populate(); }
	void TearDown() override { VNExtensionLegacyHashes::clear(); }
};

TEST_F(LegacyHashesTest, OldHashesLeadToThePresentOnes) {
	struct Case {
		const char *cls;
		const char *method;
		uint32_t legacy;
		bool found;
		uint32_t current;
	} cases[] = {
	    {"AnimationPlayer", "play", 2221377757u, true, 3118260607u},
	    {"AnimationPlayer", "play", 3697947785u, true, 3118260607u},
	    {"PopupMenu", "add_shortcut", 2482211467u, true, 3451850107u},
	    {"PopupMenu", "add_shortcut", 2168272394u, true, 1642193386u},
	    {"AStar2D", "connect_points", 3785370599u, true, 3710494224u},
	    {"AStar2D", "disconnect_points", 3785370599u, true, 3710494224u},
	    {"AStar2D", "add_point", 3785370599u, false, 0}, // the method is part of the key
	    {"AESContext", "start", 3122411423u, false, 0},  // a present hash is not a legacy one
	    {"Node", "add_child", 3070154285u, true, 3863233950u},
	    {"Node2D", "add_child", 3070154285u, false, 0}, // parents are not consulted
	    {"NoSuchClass", "start", 3167574919u, false, 0},
	    {"", "start", 3167574919u, false, 0},
	    {"AESContext", "", 3167574919u, false, 0},
	};
	for (int pass = 0; pass < 2; pass++) {
		for (const Case &c : cases) {
			uint32_t current = 12345;
			EXPECT_EQ(VNExtensionLegacyHashes::find_current_hash(StringName(c.cls), StringName(c.method), c.legacy, &current), c.found) << c.cls << "." << c.method;
			EXPECT_EQ(current, c.found ? c.current : 12345u) << c.cls << "." << c.method;
		}
		// A second fill leaves the same table.
		const int classes = VNExtensionLegacyHashes::get_class_count();
		VNExtensionLegacyHashes::populate();
		EXPECT_EQ(VNExtensionLegacyHashes::get_class_count(), classes);
	}

	VNExtensionLegacyHashes::clear();
	uint32_t current = 0;
	EXPECT_FALSE(VNExtensionLegacyHashes::find_current_hash(StringName("AnimationPlayer"), StringName("play"), 2221377757u, &current));
}

// A library built against an older engine asks for the engine's own classes
// by their old hashes; with the core up, the table leads it to today's binds.
TEST(LegacyHashesEngineTest, OldHashesFindTheEnginesOwnBinds) {
	TestOS os;
	::Engine engine;
	register_core_types();
	VNExtension::clear_interface_registry();
	VNExtension::setup_interface_registry();
	typedef MethodBind *(*GetBind)(const StringName *, const StringName *, int64_t);
	GetBind get_bind = reinterpret_cast<GetBind>(VNExtension::get_proc_address("classdb_get_method_bind"));
	ASSERT_NE(get_bind, nullptr);
	const struct {
		const char *cls;
		const char *method;
		uint32_t legacy;
	} rows[] = {
	    {"AESContext", "start", 3167574919u},
	    {"AStar2D", "set_point_disabled", 4023243586u},
	    {"AStar2D", "connect_points", 3785370599u},
	    {"AStar2D", "disconnect_points", 3785370599u},
	    {"DirAccess", "list_dir_begin", 2018049411u},
	    {"DirAccess", "list_dir_begin", 2610976713u},
	};
	ErrorCapture errors;
	for (const auto &row : rows) {
		const StringName cls(row.cls);
		const StringName method(row.method);
		MethodBind *current = ClassDB::get_method(cls, method);
		ASSERT_NE(current, nullptr) << row.cls << "." << row.method;
		EXPECT_EQ(get_bind(&cls, &method, row.legacy), current) << row.cls << "." << row.method;
	}
	EXPECT_EQ(errors.count(), 0u);
	VNExtension::clear_interface_registry();
	unregister_core_types();
}

} // namespace test_vnextension_classdb
