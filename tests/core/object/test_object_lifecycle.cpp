// Object lifecycle: notification order through the class chain, the native
// extension and the script; cancelled and completed deletion; instance
// bindings; extension class records; the live-object report.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_object_lifecycle {

// Every receiver appends "<who> <what>" here.
std::vector<std::string> journal;

class ChainBase : public Object {
	VNCLASS(ChainBase, Object);

public:
	bool refuse_deletion = false;

protected:
	void _notification(int p_what) {
		journal.push_back("base " + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && refuse_deletion) {
			cancel_free();
		}
	}
};

class ChainMiddle : public ChainBase {
	VNCLASS(ChainMiddle, ChainBase);
	// No hook of its own: the chain passes through.
};

class ChainLeaf : public ChainMiddle {
	VNCLASS(ChainLeaf, ChainMiddle);

protected:
	void _notification(int p_what) { journal.push_back("leaf " + std::to_string(p_what)); }
};

class JournalScript : public InertScriptInstance {
public:
	static inline int alive = 0;
	void notification(int p_what, bool p_reversed) override {
		journal.push_back(std::string("script ") + std::to_string(p_what) + (p_reversed ? " reversed" : ""));
	}
	JournalScript() { alive++; }
	~JournalScript() override { alive--; }
};

struct ExtensionLog {
	std::vector<std::string> freed;
};

ExtensionLog extension_log;
int extension_instance_data = 7;

void extension_notification2(void *p_instance, int32_t p_what, bool p_reversed) {
	EXPECT_EQ(p_instance, &extension_instance_data);
	journal.push_back(std::string("extension ") + std::to_string(p_what) + (p_reversed ? " reversed" : ""));
}

void extension_notification_old(void *, int32_t p_what) {
	journal.push_back("old extension " + std::to_string(p_what));
}

void extension_free(void *p_class_userdata, void *p_instance) {
	extension_log.freed.push_back(std::string(static_cast<const char *>(p_class_userdata)) + (p_instance == &extension_instance_data ? " instance" : " other"));
}

class ObjectLifecycleTest : public ::testing::Test {
protected:
	ExtensionClassRecord record;

	void SetUp() override {
		journal.clear();
		extension_log.freed.clear();
		record.class_userdata = const_cast<char *>("ext-class");
		record.notification2 = extension_notification2;
		record.free_instance = extension_free;
	}
};

TEST_F(ObjectLifecycleTest, NotificationsRunBaseFirstThenExtensionThenScriptAndReversedTheOtherWay) {
	ChainLeaf *object = memnew(ChainLeaf);
	EXPECT_EQ(journal, (std::vector<std::string>{"base 0", "leaf 0"}));
	object->_set_extension(&record, &extension_instance_data);
	object->set_script_instance(memnew(JournalScript));

	journal.clear();
	object->notification(42);
	EXPECT_EQ(journal, (std::vector<std::string>{"base 42", "leaf 42", "extension 42", "script 42"}));

	journal.clear();
	object->notification(42, true);
	EXPECT_EQ(journal, (std::vector<std::string>{"script 42 reversed", "extension 42 reversed", "leaf 42", "base 42"}));

	// An extension with only the older callback gets no direction.
	record.notification2 = nullptr;
	record.notification = extension_notification_old;
	journal.clear();
	object->notification(5, true);
	EXPECT_EQ(journal, (std::vector<std::string>{"script 5 reversed", "old extension 5", "leaf 5", "base 5"}));
	record.notification2 = extension_notification2;
	record.notification = nullptr;

	journal.clear();
	memdelete(object);
	EXPECT_EQ(journal, (std::vector<std::string>{
	                       "script 1 reversed", "extension 1 reversed", "leaf 1", "base 1", // PREDELETE
	                       "script 3 reversed", "extension 3 reversed", "leaf 3", "base 3", // PREDELETE_FINAL
	                   }));
	EXPECT_EQ(JournalScript::alive, 0);
	EXPECT_EQ(extension_log.freed, (std::vector<std::string>{"ext-class instance"}));
}

TEST_F(ObjectLifecycleTest, CancelledDeletionKeepsScriptAndExtensionInstances) {
	ChainBase *object = memnew(ChainBase);
	object->_set_extension(&record, &extension_instance_data);
	object->set_script_instance(memnew(JournalScript));
	object->refuse_deletion = true;
	const ObjectID id = object->get_instance_id();

	journal.clear();
	EXPECT_FALSE(predelete_handler(object));
	EXPECT_EQ(journal, (std::vector<std::string>{"script 1 reversed", "extension 1 reversed", "base 1"}));
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	EXPECT_NE(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_extension(), &record);
	EXPECT_TRUE(extension_log.freed.empty());

	object->refuse_deletion = false;
	memdelete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(JournalScript::alive, 0);
	EXPECT_EQ(extension_log.freed.size(), 1u);
}

// The class name seen during the final notification is that of the class
// whose code runs, as the type record cache is gone.
TEST_F(ObjectLifecycleTest, ExtensionClassRecordNamesTheObjectUntilDeletion) {
	ChainBase::initialize_class();
	record.class_name = StringName("ExtSprite");
	record.parent_class_name = StringName("ChainBase");
	record.create_vntype();
	ASSERT_NE(record.vntype, nullptr);
	EXPECT_EQ(record.vntype->ancestry_names, (Vector<StringName>{StringName("ExtSprite"), StringName("ChainBase"), StringName("Object")}));
	{
		ErrorCapture capture;
		const VNType *first = record.vntype;
		record.create_vntype();
		EXPECT_EQ(record.vntype, first);
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"vntype\" is true."}));
	}

	ChainBase *object = memnew(ChainBase);
	object->_set_extension(&record, &extension_instance_data);
	EXPECT_EQ(object->get_class(), "ExtSprite");
	EXPECT_TRUE(object->is_class("ChainBase"));
	EXPECT_TRUE(object->is_class("ExtSprite"));
	EXPECT_FALSE(object->is_class("extsprite"));
	EXPECT_EQ(object->to_string(), "<ExtSprite#" + String::itos(int64_t(uint64_t(object->get_instance_id()))) + ">");

	// The library that made the class sees it; another sees the nearest
	// engine class it may know.
	int library = 0, other_library = 0;
	record.library = &library;
	EXPECT_EQ(object->get_class_name_for_extension(&library), StringName("ExtSprite"));
	ClassDB::register_class<ChainBase>();
	EXPECT_EQ(object->get_class_name_for_extension(&other_library), StringName("ChainBase"));
	memdelete(object);
}

void extension_to_string(void *, bool *r_is_valid, String *r_out) {
	*r_is_valid = true;
	*r_out = "from the extension";
}

TEST_F(ObjectLifecycleTest, TextFormAsksTheExtensionBeforeTheClass) {
	ChainBase object;
	const String class_text = "<ChainBase#" + String::itos(int64_t(uint64_t(object.get_instance_id()))) + ">";
	EXPECT_EQ(object.to_string(), class_text);
	record.to_string = extension_to_string;
	object._set_extension(&record, &extension_instance_data);
	EXPECT_EQ(object.to_string(), "from the extension");
	object._set_extension(nullptr, nullptr);
}

// --- Instance bindings ---

struct BindingLog {
	int created = 0;
	std::vector<std::string> freed;
};
BindingLog binding_log;
int binding_a = 1, binding_b = 2, binding_c = 3;
int token_a = 0, token_b = 0, token_c = 0;

void *create_binding(void *p_token, void *) {
	binding_log.created++;
	return p_token == &token_a ? &binding_a : p_token == &token_b ? &binding_b
	                                                              : &binding_c;
}

void free_binding(void *p_token, void *, void *p_binding) {
	const char *token = p_token == &token_a ? "a" : p_token == &token_b ? "b"
	                                                                    : "c";
	binding_log.freed.push_back(std::string(token) + "=" + std::to_string(*static_cast<int *>(p_binding)));
}

TEST(ObjectInstanceBindingTest, FoundBindingsAreReusedAndFreedOnceEach) {
	binding_log = BindingLog();
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = create_binding;
	callbacks.free_callback = free_binding;

	Object *object = memnew(Object);
	// Without callbacks a missing binding is only looked for.
	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), nullptr);
	EXPECT_FALSE(object->has_instance_binding(&token_a));

	EXPECT_EQ(object->get_instance_binding(&token_a, &callbacks), &binding_a);
	EXPECT_EQ(object->get_instance_binding(&token_b, &callbacks), &binding_b);
	EXPECT_EQ(object->get_instance_binding(&token_c, &callbacks), &binding_c);
	EXPECT_EQ(object->get_instance_binding(&token_b, &callbacks), &binding_b);
	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), &binding_a);
	EXPECT_EQ(binding_log.created, 3);

	// Freeing the middle one keeps the others findable.
	object->free_instance_binding(&token_b);
	object->free_instance_binding(&token_b);
	EXPECT_EQ(binding_log.freed, (std::vector<std::string>{"b=2"}));
	EXPECT_EQ(object->get_instance_binding(&token_c, nullptr), &binding_c);
	EXPECT_EQ(object->get_instance_binding(&token_b, nullptr), nullptr);

	memdelete(object);
	EXPECT_EQ(binding_log.freed, (std::vector<std::string>{"b=2", "a=1", "c=3"}));
}

int null_creations_left = 0;

void *create_binding_after_nulls(void *p_token, void *p_object) {
	if (null_creations_left > 0) {
		null_creations_left--;
		binding_log.created++;
		return nullptr;
	}
	return create_binding(p_token, p_object);
}

void free_binding_or_null(void *p_token, void *p_object, void *p_binding) {
	if (p_binding == nullptr) {
		binding_log.freed.push_back("null");
		return;
	}
	free_binding(p_token, p_object, p_binding);
}

// A token whose binding is still null keeps its one record: a later call
// with callbacks fills it, and lookups without callbacks then find it.
TEST(ObjectInstanceBindingTest, ANullBindingIsFilledInPlace) {
	binding_log = BindingLog();
	null_creations_left = 2;
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = create_binding_after_nulls;
	callbacks.free_callback = free_binding_or_null;

	Object *object = memnew(Object);
	EXPECT_EQ(object->get_instance_binding(&token_a, &callbacks), nullptr);
	EXPECT_EQ(object->get_instance_binding(&token_a, &callbacks), nullptr);
	EXPECT_EQ(object->get_instance_binding(&token_b, &callbacks), &binding_b);
	EXPECT_EQ(object->get_instance_binding(&token_a, &callbacks), &binding_a);
	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), &binding_a);
	EXPECT_EQ(binding_log.created, 4);
	object->free_instance_binding(&token_a);
	EXPECT_FALSE(object->has_instance_binding(&token_a));
	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), nullptr);
	memdelete(object);
	EXPECT_EQ(binding_log.freed, (std::vector<std::string>{"a=1", "b=2"}));
}

TEST(ObjectInstanceBindingTest, ASecondInstalledFirstBindingIsRefused) {
	binding_log = BindingLog();
	InstanceBindingCallbacks callbacks;
	callbacks.free_callback = free_binding;
	Object object;
	object.set_instance_binding(&token_a, &binding_a, &callbacks);
	{
		ErrorCapture capture;
		object.set_instance_binding(&token_b, &binding_b, &callbacks);
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true."}));
	}
	EXPECT_EQ(object.get_instance_binding(&token_a, nullptr), &binding_a);
	EXPECT_EQ(object.get_instance_binding(&token_b, nullptr), nullptr);
}

// --- The live-object report ---

class LeakedResource : public RefCounted {
	VNCLASS(LeakedResource, RefCounted);
};

// A printer that resolves ids itself, as loggers and bound getters may: the
// report must not hold the database lock while it prints, or this would
// never return.
TEST(ObjectDBReportTest, LiveObjectsArePrintedWithTheDatabaseUnlocked) {
	Ref<LeakedResource> resource = Ref<LeakedResource>::instantiate();
	Ref<LeakedResource> second_holder = resource;
	TestNode *node = memnew(TestNode);
	const ObjectID resource_id = resource->get_instance_id();
	const ObjectID node_id = node->get_instance_id();

	std::vector<std::string> lines;
	int resolved = 0;
	{
		struct Printer {
			PrintHandlerEntry entry;
			std::vector<std::string> *lines;
			int *resolved;
			ObjectID id;
		} printer;
		printer.lines = &lines;
		printer.resolved = &resolved;
		printer.id = resource_id;
		printer.entry.userdata = &printer;
		printer.entry.handler = [](void *p_ud, const String &p_text, bool, bool) {
			Printer *self = static_cast<Printer *>(p_ud);
			self->lines->push_back(u8(p_text));
			if (ObjectDB::get_instance(self->id) != nullptr) {
				(*self->resolved)++;
			}
		};
		const bool was_ready = output_routing_ready.exchange(true);
		add_print_handler(&printer.entry);
		ObjectDB::print_live_objects();
		remove_print_handler(&printer.entry);
		output_routing_ready = was_ready;
	}

	const std::string resource_line = "Leaked instance: LeakedResource:" + u8(String::num_uint64(uint64_t(resource_id))) + " - Reference count: 2";
	const std::string node_line = "Leaked instance: TestNode:" + u8(String::num_uint64(uint64_t(node_id)));
	EXPECT_EQ(std::count(lines.begin(), lines.end(), resource_line), 1);
	EXPECT_EQ(std::count(lines.begin(), lines.end(), node_line), 1);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.back(), "Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
	EXPECT_EQ(resolved, int(lines.size()));
	// The ref-counted mark is part of the printed id.
	EXPECT_TRUE(resource_id.is_ref_counted());
	memdelete(node);
}

TEST(ObjectDBReportTest, LiveIdsListEveryLiveObjectOnce) {
	Object *a = memnew(Object);
	Ref<LeakedResource> b = Ref<LeakedResource>::instantiate();
	const Vector<ObjectID> ids = ObjectDB::get_live_ids();
	EXPECT_EQ(ids.size(), ObjectDB::get_object_count());
	EXPECT_EQ(ids.count(a->get_instance_id()), 1);
	EXPECT_EQ(ids.count(b->get_instance_id()), 1);
	const ObjectID gone = a->get_instance_id();
	memdelete(a);
	EXPECT_EQ(ObjectDB::get_live_ids().count(gone), 0);
}

} // namespace test_object_lifecycle
