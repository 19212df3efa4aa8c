#include "scene/main/node.h"

#include "core/object/worker_thread_pool.h"
#include "tests/scene/scene_test_utils.h"

#include <atomic>
#include <mutex>

namespace {

// A node processed in a group; when processing it pokes its peer through
// the thread-safe forms, and records the calls it receives.
class GroupWorker : public Node {
	VNCLASS(GroupWorker, Node);

public:
	GroupWorker *peer = nullptr;
	std::atomic<int> calls{0};
	std::atomic<int> calls_in_own_group{0};
	std::atomic<int> processed{0};
	std::atomic<int> immediate_self_calls{0};

	void poke() {
		calls++;
		if (Node::get_current_group_owner() == get_process_thread_group_owner()) {
			calls_in_own_group++;
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("poke"), &GroupWorker::poke);
	}
	void _notification(int p_what) {
		if (p_what != NOTIFICATION_PROCESS) {
			return;
		}
		processed++;
		if (peer) {
			peer->call_thread_safep(SNAME("poke"), nullptr, 0);
		}
		// Its own group: runs at once.
		const int before = calls;
		call_thread_safep(SNAME("poke"), nullptr, 0);
		if (calls == before + 1) {
			immediate_self_calls++;
		}
	}
};

class ThreadGroupTest : public SceneTreeFixture {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		pool = memnew(WorkerThreadPool(true));
		pool->init(3);
		SceneTreeFixture::SetUp();
		ClassDB::register_class<GroupWorker>();
	}
	void TearDown() override {
		SceneTreeFixture::TearDown();
		memdelete(pool);
	}
};

TEST_F(ThreadGroupTest, CallsAcrossGroupsRunOnTheTargetGroupsThread) {
	GroupWorker *workers[2];
	Node *owners[2];
	for (int i = 0; i < 2; i++) {
		owners[i] = memnew(Node);
		owners[i]->set_name(i == 0 ? "GroupA" : "GroupB");
		owners[i]->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		workers[i] = memnew(GroupWorker);
		workers[i]->set_name("Worker");
		owners[i]->add_child(workers[i]);
		root()->add_child(owners[i]);
		workers[i]->set_process(true);
	}
	workers[0]->peer = workers[1];
	workers[1]->peer = workers[0];
	EXPECT_EQ(tree->get_process_group_count(), 2);
	EXPECT_EQ(workers[0]->get_process_thread_group_owner(), owners[0]);

	for (int frame = 0; frame < 5; frame++) {
		tree->process(0.016);
	}
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(workers[i]->processed.load(), 5);
		EXPECT_EQ(workers[i]->immediate_self_calls.load(), 5);
		// Its own 5 and at least the peer's first 4 (the fifth may wait in the
		// queue for the next frame), each run by the thread of its group.
		EXPECT_GE(workers[i]->calls.load(), 9);
		EXPECT_EQ(workers[i]->calls.load(), workers[i]->calls_in_own_group.load());
	}

	// The main thread may touch every node at once.
	const int before = workers[0]->calls;
	workers[0]->call_thread_safep(SNAME("poke"), nullptr, 0);
	EXPECT_EQ(workers[0]->calls.load(), before + 1);

	// Back to inheriting: the groups go and the nodes join the default one.
	owners[0]->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	tree->process(0.016);
	EXPECT_EQ(tree->get_process_group_count(), 1);
	EXPECT_EQ(workers[0]->get_process_thread_group_owner(), nullptr);
	EXPECT_EQ(workers[0]->processed.load(), 6);
}

TEST_F(ThreadGroupTest, DeferredFormsNeedATreeAndScriptFormsCheckArguments) {
	GroupWorker *loose = memnew(GroupWorker);
	ErrorCapture capture;
	loose->call_deferred_thread_groupp(SNAME("poke"), nullptr, 0);
	loose->notify_deferred_thread_group(Node::NOTIFICATION_PROCESS);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_EQ(capture.reports[0].function, "call_deferred_thread_groupp");
	EXPECT_EQ(capture.reports[1].function, "notify_deferred_thread_group");

	// A thread processing no group may touch a node outside any tree.
	std::thread worker([&] { loose->call_thread_safep(SNAME("poke"), nullptr, 0); });
	worker.join();
	EXPECT_EQ(loose->calls.load(), 1);

	struct Case {
		const char *what;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
	    {"no arguments", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1},
	    {"a number first", {Variant(3)}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING_NAME},
	    {"a method name", {Variant(StringName("poke"))}, Callable::CallError::CALL_OK, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<const Variant *> args;
		for (const Variant &v : c.args) {
			args.push_back(&v);
		}
		Callable::CallError ce;
		const Variant result = loose->callp(SNAME("call_thread_safe"), args.data(), int(args.size()), ce);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_EQ(ce.error, c.error);
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(ce.argument, c.argument);
			EXPECT_EQ(ce.expected, c.expected);
		}
	}
	EXPECT_EQ(loose->calls.load(), 2);

	ErrorCapture missing;
	loose->call_thread_safep(SNAME("no_such_method"), nullptr, 0, true);
	ASSERT_EQ(missing.count(), 1u);
	EXPECT_EQ(missing.reports[0].error, "Method/function failed.");
	EXPECT_EQ(missing.reports[0].message.rfind("Error calling method from 'call_threadp': ", 0), 0u);
	memdelete(loose);
}

} // namespace
