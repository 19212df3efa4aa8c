// The undo and redo history: committing, undoing and redoing operations,
// merging, nesting, the history limit, references whose lifetime the
// history takes over, hooks, and the reports of misuse.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/undo_redo.h"

#include "tests/core/object/test_object_call.h"
#include "tests/core/object/test_objects.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test_undo_redo {

using test_object_call::call_ok;

class UndoTarget : public Object {
	VNCLASS(UndoTarget, Object);

public:
	int64_t value = 0;
	int ticks = 0;
	std::vector<int64_t> log;
	// For operations that act on the history while it runs them.
	UndoRedo *history = nullptr;
	std::vector<bool> history_results;

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void record(int64_t p_entry) { log.push_back(p_entry); }
	void tick() { ticks++; }
	void needs_two(int64_t, int64_t) {}
	void undo_history() { history_results.push_back(history->undo()); }
	void note_committing() { history_results.push_back(history->is_committing_action()); }
	void clear_history() {
		history->clear_history();
		history->create_action("inner");
		history_results.push_back(history->get_history_count() >= 0);
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value"), &UndoTarget::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &UndoTarget::get_value);
		ClassDB::bind_method(D_METHOD("record"), &UndoTarget::record);
		ClassDB::bind_method(D_METHOD("tick"), &UndoTarget::tick);
		ClassDB::bind_method(D_METHOD("needs_two"), &UndoTarget::needs_two);
		ClassDB::bind_method(D_METHOD("undo_history"), &UndoTarget::undo_history);
		ClassDB::bind_method(D_METHOD("note_committing"), &UndoTarget::note_committing);
		ClassDB::bind_method(D_METHOD("clear_history"), &UndoTarget::clear_history);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// A callable that claims to be valid while its object is gone.
class StaleCallable : public CallableCustom {
	ObjectID object;

	static bool same(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool before(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "stale"; }
	CompareEqualFunc get_compare_equal_func() const override { return same; }
	CompareLessFunc get_compare_less_func() const override { return before; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return object; }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	}

	explicit StaleCallable(ObjectID p_object)
	    : object(p_object) {}
};

static std::vector<int64_t> free_calls;
static void free_record(int64_t p_entry) {
	free_calls.push_back(p_entry);
}

class UndoRedoTest : public ::testing::Test {
protected:
	TestOS os;
	UndoRedo *ur = nullptr;
	UndoTarget *target = nullptr;
	UndoTarget *watcher = nullptr;

	void SetUp() override {
		os.take_clock(10'000'000);
		ur = memnew(UndoRedo);
		target = memnew(UndoTarget);
		watcher = memnew(UndoTarget);
		ur->connect("version_changed", Callable(watcher, "tick"));
		TestNode::destroyed = 0;
		TestResource::destroyed = 0;
	}
	void TearDown() override {
		if (ur) {
			memdelete(ur);
		}
		if (target) {
			memdelete(target);
		}
		memdelete(watcher);
	}

	Callable rec(int64_t p_entry) { return Callable(target, "record").bind(p_entry); }
	void advance_msec(uint64_t p_msec) { os.controlled_ticks_usec += p_msec * 1000; }

	// One action that records p_do when done and p_undo when undone.
	void act(const String &p_name, int64_t p_do, int64_t p_undo, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE) {
		ur->create_action(p_name, p_mode);
		ur->add_do_method(rec(p_do));
		ur->add_undo_method(rec(p_undo));
		ur->commit_action();
	}
	// The action of a property change of the target.
	void change_value(const String &p_name, int64_t p_to, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE) {
		ur->create_action(p_name, p_mode);
		ur->add_do_property(target, "value", p_to);
		ur->add_undo_property(target, "value", target->value);
		ur->commit_action();
	}
	std::vector<int64_t> take_log() {
		std::vector<int64_t> log;
		log.swap(target->log);
		return log;
	}
};

TEST_F(UndoRedoTest, ScriptInterfaceIsRegisteredAndDrivesTheHistory) {
	ClassDB::register_class<UndoRedo>();
	EXPECT_EQ(ClassDB::get_parent_class("UndoRedo"), "Object");
	List<MethodInfo> methods;
	ClassDB::get_method_list("UndoRedo", &methods, true);
	const char *const names[] = {"create_action", "commit_action", "is_committing_action", "add_do_method", "add_undo_method",
	                             "add_do_property", "add_undo_property", "add_do_reference", "add_undo_reference", "start_force_keep_in_merge_ends",
	                             "end_force_keep_in_merge_ends", "get_history_count", "get_current_action", "get_action_name", "clear_history",
	                             "get_current_action_name", "has_undo", "has_redo", "get_version", "set_max_steps", "get_max_steps", "redo", "undo"};
	ASSERT_EQ(methods.size(), int(std::size(names)));
	auto method = methods.begin();
	for (const char *name : names) {
		EXPECT_EQ(method->name, name);
		++method;
	}
	const struct {
		const char *method;
		int defaults;
	} defaults[] = {{"create_action", 2}, {"commit_action", 1}, {"clear_history", 1}, {"undo", 0}};
	for (const auto &d : defaults) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("UndoRedo", d.method, &info)) << d.method;
		EXPECT_EQ(info.default_arguments.size(), d.defaults) << d.method;
	}

	PropertyInfo steps;
	ASSERT_TRUE(ClassDB::get_property_info("UndoRedo", "max_steps", &steps));
	EXPECT_EQ(steps.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(steps.hint_string, "0,50,1,or_greater");
	EXPECT_EQ(steps.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
	const char *const modes[] = {"MERGE_DISABLE", "MERGE_ENDS", "MERGE_ALL"};
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", modes[i]), i);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("UndoRedo", modes[i]), "MergeMode");
	}

	// Driven by name, as a script does.
	Object *made = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->get_class(), "UndoRedo");
	EXPECT_TRUE(made->is_class("Object"));
	List<PropertyInfo> properties;
	made->get_property_list(&properties);
	ASSERT_GE(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, "UndoRedo");
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(properties.front()->next()->get().name, "max_steps");
	call_ok(made, "create_action", {"Set"});
	call_ok(made, "add_do_property", {Variant(target), StringName("value"), 7});
	call_ok(made, "add_undo_property", {Variant(target), StringName("value"), 1});
	call_ok(made, "commit_action");
	EXPECT_EQ(target->value, 7);
	EXPECT_EQ(call_ok(made, "get_current_action_name"), Variant("Set"));
	made->set("max_steps", 4);
	EXPECT_EQ(call_ok(made, "get_max_steps"), Variant(4));
	EXPECT_EQ(call_ok(made, "undo"), Variant(true));
	EXPECT_EQ(target->value, 1);
	EXPECT_EQ(call_ok(made, "get_version"), Variant(1));
	memdelete(made);
}

TEST_F(UndoRedoTest, CommitUndoAndRedoRunTheOperationsAndMoveTheVersion) {
	EXPECT_FALSE(ur->undo());
	EXPECT_FALSE(ur->redo());
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action_name(), "");
	EXPECT_EQ(watcher->ticks, 0);

	ur->create_action("Move");
	ur->add_do_property(target, "value", 5);
	ur->add_do_method(rec(1));
	ur->add_undo_method(rec(-1));
	ur->add_undo_property(target, "value", 0);
	EXPECT_EQ(target->value, 0) << "nothing runs before the commit";
	ur->commit_action();
	EXPECT_EQ(target->value, 5);
	EXPECT_EQ(take_log(), std::vector<int64_t>({1}));
	act("Log", 2, -2);
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(ur->get_current_action(), 1);
	EXPECT_EQ(ur->get_action_name(0), "Move");
	EXPECT_EQ(ur->get_current_action_name(), "Log");
	EXPECT_EQ(ur->get_version(), 3u);
	EXPECT_FALSE(ur->redo());
	EXPECT_EQ(ur->get_version(), 3u);

	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->undo());
	EXPECT_FALSE(ur->undo());
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(take_log(), std::vector<int64_t>({2, -2, -1}));
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_FALSE(ur->has_undo());
	EXPECT_TRUE(ur->has_redo());

	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(target->value, 5);
	EXPECT_EQ(take_log(), std::vector<int64_t>({1}));
	EXPECT_TRUE(ur->has_undo());
	EXPECT_TRUE(ur->has_redo());
	// Each commit, undo and redo emitted once.
	EXPECT_EQ(watcher->ticks, 5);
}

TEST_F(UndoRedoTest, MergeByEndsWithinTheWindowKeepsTheOuterStates) {
	const struct {
		uint64_t gap_msec;
		int actions;
	} cases[] = {{500, 1}, {799, 1}, {800, 2}, {2000, 2}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.gap_msec);
		ur->clear_history();
		target->value = 1;
		change_value("Drag", 2, UndoRedo::MERGE_ENDS);
		advance_msec(c.gap_msec);
		change_value("Drag", 3, UndoRedo::MERGE_ENDS);
		EXPECT_EQ(target->value, 3);
		EXPECT_EQ(ur->get_history_count(), c.actions);
		ur->undo();
		EXPECT_EQ(target->value, c.actions == 1 ? 1 : 2);
		ur->redo();
		EXPECT_EQ(target->value, 3);
	}
	// Another name, MERGE_DISABLE or another undo order never merges.
	ur->clear_history();
	change_value("Drag", 4, UndoRedo::MERGE_ENDS);
	change_value("Other", 5, UndoRedo::MERGE_ENDS);
	change_value("Other", 6, UndoRedo::MERGE_DISABLE);
	ur->create_action("Other", UndoRedo::MERGE_ENDS, true);
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 4);
	// After an undo the undone action is gone first: the merge joins the
	// last done one.
	ur->undo();
	change_value("Other", 7, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(ur->get_history_count(), 3);
	ur->undo();
	EXPECT_EQ(target->value, 5);
}

TEST_F(UndoRedoTest, MergeAllRunsOnlyTheNewDoOperationsAndUndoesBothParts) {
	act("Paint", 1, -1, UndoRedo::MERGE_ALL);
	act("Paint", 2, -2, UndoRedo::MERGE_ALL);
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, 2}));
	EXPECT_EQ(ur->get_history_count(), 1);
	ur->undo();
	EXPECT_EQ(take_log(), std::vector<int64_t>({-1, -2}));
	ur->redo();
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, 2}));
}

TEST_F(UndoRedoTest, MergedCommitKeepsTheVersionButStillSignalsAndSkipsTheCommitHook) {
	std::vector<std::string> commits;
	ur->set_commit_notify_callback([](void *p_ud, const String &p_name) { static_cast<std::vector<std::string> *>(p_ud)->push_back(u8(p_name)); }, &commits);
	act("Paint", 1, -1, UndoRedo::MERGE_ALL);
	EXPECT_EQ(ur->get_version(), 2u);
	act("Paint", 2, -2, UndoRedo::MERGE_ALL);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(watcher->ticks, 2);
	EXPECT_EQ(commits, std::vector<std::string>({"Paint"}));
}

TEST_F(UndoRedoTest, ReversedUndoOrderRunsLastAddedFirstAlsoAfterAMerge) {
	ur->create_action("Rows", UndoRedo::MERGE_ALL, true);
	ur->add_undo_method(rec(-1));
	ur->add_undo_method(rec(-2));
	ur->commit_action();
	ur->create_action("Rows", UndoRedo::MERGE_ALL, true);
	ur->add_undo_method(rec(-3));
	ur->commit_action();
	ur->undo();
	EXPECT_EQ(take_log(), std::vector<int64_t>({-3, -2, -1}));
}

TEST_F(UndoRedoTest, NestedActionsFormOneActionPerformedByTheOuterCommit) {
	ur->create_action("Outer");
	ur->add_do_method(rec(1));
	ur->create_action("Inner", UndoRedo::MERGE_ALL);
	ur->add_do_method(rec(2));
	ur->add_undo_method(rec(-2));
	ur->commit_action();
	EXPECT_TRUE(target->log.empty());
	ur->add_undo_method(rec(-1));
	ur->commit_action();
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, 2}));
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action_name(), "Outer");
	ur->undo();
	EXPECT_EQ(take_log(), std::vector<int64_t>({-2, -1}));
}

struct HookLog {
	std::vector<std::string> entries;
};

TEST_F(UndoRedoTest, CommitWithoutExecutionRecordsAndStillCallsTheHooks) {
	HookLog hooks;
	ur->set_method_notify_callback([](void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args, int p_argcount) {
		std::string entry = u8(p_base->get_class()) + "." + u8(p_name) + "(";
		for (int i = 0; i < p_argcount; i++) {
			entry += u8(String(*p_args[i])) + ",";
		}
		static_cast<HookLog *>(p_ud)->entries.push_back(entry + ")");
	},
	                               &hooks);
	ur->set_property_notify_callback([](void *p_ud, Object *, const StringName &p_property, const Variant &p_value) {
		static_cast<HookLog *>(p_ud)->entries.push_back(u8(p_property) + "=" + u8(String(p_value)));
	},
	                                 &hooks);

	ur->create_action("Recorded");
	ur->add_do_method(Callable(target, "record").bind(4, 5));
	ur->add_do_method(Callable(target, "tick"));
	ur->add_do_property(target, "value", 9);
	ur->commit_action(false);
	EXPECT_TRUE(target->log.empty());
	EXPECT_EQ(target->ticks, 0);
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(hooks.entries, std::vector<std::string>({"UndoTarget.record(4,5,)", "UndoTarget.tick()", "value=9"}));
}

TEST_F(UndoRedoTest, HistoryLimitDropsTheOldestAndKeepsTheCurrentPosition) {
	TestNode *removed = memnew(TestNode);
	const ObjectID removed_id = removed->get_instance_id();
	ur->set_max_steps(2);
	ur->create_action("Delete");
	ur->add_do_method(rec(1));
	ur->add_undo_method(rec(-1));
	ur->add_undo_reference(removed);
	ur->commit_action();
	act("Second", 2, -2);
	EXPECT_NE(ObjectDB::get_instance(removed_id), nullptr);
	act("Third", 3, -3);
	EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr) << "the dropped action's undo reference is released";
	EXPECT_EQ(TestNode::destroyed, 1);
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(ur->get_current_action(), 1);
	EXPECT_EQ(ur->get_action_name(0), "Second");
	take_log();
	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->undo());
	EXPECT_FALSE(ur->undo());
	EXPECT_EQ(take_log(), std::vector<int64_t>({-3, -2}));
}

TEST_F(UndoRedoTest, NewActionAfterUndoReleasesTheUndoneDoReferences) {
	TestNode *made_node = memnew(TestNode);
	const ObjectID node_id = made_node->get_instance_id();
	Ref<TestResource> made_resource = Ref<TestResource>::instantiate();
	ur->create_action("Add");
	ur->add_do_reference(made_node);
	ur->add_do_reference(made_resource.ptr());
	ur->add_undo_method(rec(-1));
	ur->commit_action();
	EXPECT_EQ(made_resource->get_reference_count(), 2);
	ur->undo();
	EXPECT_NE(ObjectDB::get_instance(node_id), nullptr) << "still redoable";
	act("Other", 2, -2);
	EXPECT_EQ(ObjectDB::get_instance(node_id), nullptr);
	EXPECT_EQ(made_resource->get_reference_count(), 1);
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_action_name(0), "Other");
}

TEST_F(UndoRedoTest, ReferenceCountedTargetsStayAliveWhileTheHistoryHoldsThem) {
	const ObjectID id = [&] {
		Ref<TestResource> resource = Ref<TestResource>::instantiate();
		ur->create_action("Hold");
		ur->add_do_property(resource.ptr(), "script", Variant());
		ur->add_undo_property(resource.ptr(), "script", Variant());
		ur->commit_action();
		return resource->get_instance_id();
	}();
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(TestResource::destroyed, 0);
	ur->clear_history();
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST_F(UndoRedoTest, OperationsOnFreedObjectsAreSkippedSilently) {
	UndoTarget *other = memnew(UndoTarget);
	ur->create_action("Two targets");
	ur->add_do_property(other, "value", 3);
	ur->add_do_method(Callable(other, "tick"));
	ur->add_do_method(rec(1));
	ur->add_undo_method(Callable(other, "tick"));
	ur->add_undo_method(rec(-1));
	ur->commit_action();
	memdelete(other);
	ErrorCapture capture;
	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, -1, 1}));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(UndoRedoTest, FailingMethodIsReportedAndTheRestStillRuns) {
	ur->create_action("Bad");
	ur->add_do_method(Callable(target, "needs_two"));
	ur->add_do_method(rec(1));
	ErrorCapture capture;
	ur->commit_action();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_process_operation_list");
	EXPECT_EQ(capture.reports[0].error, "Error calling UndoRedo method operation 'needs_two': 'UndoTarget::needs_two': Method expected 2 argument(s), but called with 0.");
	EXPECT_EQ(take_log(), std::vector<int64_t>({1}));
}

TEST_F(UndoRedoTest, CallableWithoutObjectIsRecordedAndRun) {
	free_calls.clear();
	ur->create_action("Static");
	ur->add_do_method(callable_mp_static(&free_record).bind(1));
	ur->add_undo_method(callable_mp_static(&free_record).bind(-1));
	ur->commit_action();
	ur->undo();
	EXPECT_EQ(free_calls, std::vector<int64_t>({1, -1}));
}

TEST_F(UndoRedoTest, ForceKeepWindowKeepsOperationsThroughAMergeByEnds) {
	act("Drag", 1, -1, UndoRedo::MERGE_ENDS);
	ur->create_action("Drag", UndoRedo::MERGE_ENDS);
	ur->add_do_method(rec(2));
	ur->add_undo_method(rec(-2)); // refused: the first action's undo stays
	ur->start_force_keep_in_merge_ends();
	ur->add_do_method(rec(20));
	ur->add_undo_method(rec(-20));
	ur->end_force_keep_in_merge_ends();
	ur->commit_action();
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, 2, 20}));
	ur->create_action("Drag", UndoRedo::MERGE_ENDS);
	ur->add_do_method(rec(3));
	ur->commit_action();
	// The kept do-operation survived the second merge; the plain one did not.
	EXPECT_EQ(take_log(), std::vector<int64_t>({20, 3}));
	ur->undo();
	EXPECT_EQ(take_log(), std::vector<int64_t>({-1, -20}));
}

TEST_F(UndoRedoTest, MergeByEndsReleasesTheReferencesOfTheReplacedDoOperations) {
	TestNode *preview = memnew(TestNode);
	ur->create_action("Drag", UndoRedo::MERGE_ENDS);
	ur->add_do_reference(preview);
	ur->commit_action();
	EXPECT_EQ(TestNode::destroyed, 0);
	act("Drag", 1, -1, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(TestNode::destroyed, 1);
}

TEST_F(UndoRedoTest, OperationsCannotChangeTheHistoryWhileItRunsThem) {
	target->history = ur;
	act("First", 1, -1);
	ur->create_action("Self undo");
	ur->add_do_method(Callable(target, "undo_history"));
	ur->add_do_method(Callable(target, "clear_history"));
	ur->add_do_method(rec(2));
	ErrorCapture capture;
	ur->commit_action();
	EXPECT_EQ(target->history_results, std::vector<bool>({false, true}));
	EXPECT_EQ(capture.errors(), std::vector<std::string>({"Condition \"processing_depth > 0\" is true. Returning: false",
	                                                      "Condition \"processing_depth > 0\" is true.", "Condition \"processing_depth > 0\" is true."}));
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(take_log(), std::vector<int64_t>({1, 2}));
	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(take_log(), std::vector<int64_t>({-1}));
}

struct MisuseCase {
	const char *function;
	const char *error;
	std::function<void(UndoRedo *)> call;
};

// Each call must make exactly its one report, under its function's name.
static void expect_one_report_each(UndoRedo *p_history, const std::vector<MisuseCase> &p_cases) {
	for (const MisuseCase &c : p_cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture capture;
		c.call(p_history);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, c.function);
		EXPECT_EQ(capture.reports[0].error, c.error);
	}
}

TEST_F(UndoRedoTest, CommittingIsReportedOnlyWhileTheCommitRuns) {
	target->history = ur;
	ur->create_action("Note");
	ur->add_do_method(Callable(target, "note_committing"));
	EXPECT_FALSE(ur->is_committing_action());
	ur->commit_action();
	ur->undo();
	ur->redo();
	EXPECT_EQ(target->history_results, std::vector<bool>({true, false}));
}

TEST_F(UndoRedoTest, MisuseIsReportedUnderTheMethodThatRefused) {
	UndoTarget *gone = memnew(UndoTarget);
	const Callable stale(gone, "tick");
	memdelete(gone);

	expect_one_report_each(ur, {
	                               {"add_do_method", "Condition \"!p_callable.is_valid()\" is true.", [&](UndoRedo *u) { u->add_do_method(stale); }},
	                               {"add_undo_method", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->add_undo_method(Callable(target, "tick")); }},
	                               {"add_do_property", "Parameter \"p_object\" is null.", [&](UndoRedo *u) { u->add_do_property(nullptr, "value", 1); }},
	                               {"add_undo_property", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->add_undo_property(target, "value", 1); }},
	                               {"add_do_reference", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->add_do_reference(target); }},
	                               {"add_undo_reference", "Parameter \"p_object\" is null.", [&](UndoRedo *u) { u->add_undo_reference(nullptr); }},
	                               {"start_force_keep_in_merge_ends", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->start_force_keep_in_merge_ends(); }},
	                               {"end_force_keep_in_merge_ends", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->end_force_keep_in_merge_ends(); }},
	                               {"commit_action", "Condition \"action_level <= 0\" is true.", [&](UndoRedo *u) { u->commit_action(); }},
	                               {"get_action_name", "Index p_id = -1 is out of bounds (actions.size() = 0).", [&](UndoRedo *u) { EXPECT_EQ(u->get_action_name(-1), ""); }},
	                               {"get_action_name", "Index p_id = 0 is out of bounds (actions.size() = 0).", [&](UndoRedo *u) { EXPECT_EQ(u->get_action_name(0), ""); }},
	                           });

	act("Done", 1, -1);
	ur->create_action("Open");
	expect_one_report_each(ur, {
	                               {"_redo", "Condition \"action_level > 0\" is true. Returning: false", [](UndoRedo *u) { EXPECT_FALSE(u->redo()); }},
	                               {"undo", "Condition \"action_level > 0\" is true. Returning: false", [](UndoRedo *u) { EXPECT_FALSE(u->undo()); }},
	                               {"get_history_count", "Condition \"action_level > 0\" is true. Returning: -1", [](UndoRedo *u) { EXPECT_EQ(u->get_history_count(), -1); }},
	                               {"get_current_action", "Condition \"action_level > 0\" is true. Returning: -1", [](UndoRedo *u) { EXPECT_EQ(u->get_current_action(), -1); }},
	                               {"get_current_action_name", "Condition \"action_level > 0\" is true. Returning: String()", [](UndoRedo *u) { EXPECT_EQ(u->get_current_action_name(), ""); }},
	                               {"clear_history", "Condition \"action_level > 0\" is true.", [](UndoRedo *u) { u->clear_history(); }},
	                               {"add_do_method", "Condition \"object_id.is_valid() && object == nullptr\" is true.", [&](UndoRedo *u) { u->add_do_method(Callable(memnew(StaleCallable(stale.get_object_id())))); }},
	                           });
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 2);
}

TEST_F(UndoRedoTest, ClearingTheHistoryReleasesBothEndsAndMovesTheVersionOnlyWhenAsked) {
	TestNode *removed = memnew(TestNode);
	TestNode *added = memnew(TestNode);
	ur->create_action("Remove");
	ur->add_undo_reference(removed);
	ur->commit_action();
	ur->create_action("Add");
	ur->add_do_reference(added);
	ur->commit_action();
	ur->undo();
	const uint64_t version = ur->get_version();
	const int ticks = watcher->ticks;
	ur->clear_history(false);
	EXPECT_EQ(TestNode::destroyed, 2) << "the undone action's do reference and the done action's undo reference";
	EXPECT_EQ(ur->get_version(), version);
	EXPECT_EQ(watcher->ticks, ticks);
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_EQ(ur->get_current_action(), -1);
	ur->clear_history();
	EXPECT_EQ(ur->get_version(), version + 1);
	EXPECT_EQ(watcher->ticks, ticks + 1);
}

TEST_F(UndoRedoTest, DestructionClearsTheHistorySignalsOnceMoreAndReleasesReferences) {
	TestNode *removed = memnew(TestNode);
	const ObjectID removed_id = removed->get_instance_id();
	ur->create_action("Delete");
	ur->add_undo_reference(removed);
	ur->commit_action();
	const int ticks = watcher->ticks;
	memdelete(ur);
	ur = nullptr;
	EXPECT_EQ(watcher->ticks, ticks + 1);
	EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr);
}

} // namespace test_undo_redo
