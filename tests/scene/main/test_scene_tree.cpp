#include "scene/main/scene_tree.h"

#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "scene/main/multiplayer_api.h"
#include "tests/scene/scene_test_utils.h"

#include <algorithm>

namespace {

// Records group calls and process steps as "<name>:<what>"; may free or
// add other nodes while it is called.
class TreeProbe : public Node {
	VNCLASS(TreeProbe, Node);

public:
	std::vector<std::string> *log = nullptr;
	Node *free_on_hit = nullptr;
	Node *join_on_hit = nullptr;
	bool quit_on_process = false;

	void hit(int p_value) {
		record("hit:" + std::to_string(p_value));
		if (free_on_hit) {
			memdelete(free_on_hit);
			free_on_hit = nullptr;
		}
		if (join_on_hit) {
			join_on_hit->add_to_group("g");
			join_on_hit = nullptr;
		}
	}
	void record(const std::string &p_what) {
		if (log) {
			log->push_back(u8(String(get_name())) + ":" + p_what);
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit", "value"), &TreeProbe::hit);
	}
	void _notification(int p_what) {
		switch (p_what) {
		case NOTIFICATION_PROCESS:
			record("process");
			if (quit_on_process) {
				get_tree()->quit(3);
			}
			break;
		case NOTIFICATION_INTERNAL_PROCESS:
			record("internal");
			break;
		case NOTIFICATION_PHYSICS_PROCESS:
			record("physics");
			break;
		default:
			break;
		}
	}
};

// Counts "timeout" emissions; may start a new timer from its handler.
class TimeoutCounter : public Object {
	VNCLASS(TimeoutCounter, Object);

public:
	int count = 0;
	SceneTree *chain_tree = nullptr;
	Ref<SceneTreeTimer> chained;
	void on_timeout() {
		count++;
		if (chain_tree) {
			chained = chain_tree->create_timer(0.0);
			chain_tree = nullptr;
		}
	}

protected:
	static void _bind_methods() {}
};

// Logs what the tree asks of its multiplayer interface.
class RecordingMultiplayer : public MultiplayerAPIExtension {
	VNCLASS(RecordingMultiplayer, MultiplayerAPIExtension);

public:
	std::vector<std::string> *log = nullptr;
	std::string name;

	Error poll() override {
		log->push_back(name + ":poll");
		return OK;
	}
	Error object_configuration_add(Object *, Variant p_config) override {
		log->push_back(name + ":add:" + u8(String(p_config)));
		return OK;
	}
	Error object_configuration_remove(Object *, Variant p_config) override {
		log->push_back(name + ":remove:" + u8(String(p_config)));
		return OK;
	}

protected:
	static void _bind_methods() {}
};

class SceneTreeTest : public SceneTreeFixture {
protected:
	void SetUp() override {
		SceneTreeFixture::SetUp();
		ClassDB::register_class<TreeProbe>();
		ClassDB::register_class<RecordingMultiplayer>();
	}
	TreeProbe *probe(const char *p_name, Node *p_parent = nullptr) {
		TreeProbe *n = memnew(TreeProbe);
		n->set_name(p_name);
		n->log = &log;
		(p_parent ? p_parent : root())->add_child(n);
		return n;
	}
	Ref<MultiplayerAPI> recording(const char *p_name) {
		RecordingMultiplayer *mp = memnew(RecordingMultiplayer);
		mp->log = &log;
		mp->name = p_name;
		return Ref<MultiplayerAPI>(mp);
	}
	std::vector<std::string> names_in_group(const char *p_group) {
		std::vector<std::string> out;
		for (Node *n : tree->get_nodes_in_group(p_group)) {
			out.push_back(u8(String(n->get_name())));
		}
		return out;
	}
};

// --- Construction ----------------------------------------------------------------------------

TEST_F(SceneTreeTest, ANewTreeKeepsItsRootOutsideUntilInitialized) {
	SceneTree *second = memnew(SceneTree);
	Window *r = second->get_root();
	EXPECT_EQ(String(r->get_name()), "root");
	EXPECT_FALSE(r->is_inside_tree());
	EXPECT_EQ(r->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
	EXPECT_EQ(second->get_process_group_count(), 0);
	// The first tree stays the current one.
	EXPECT_EQ(SceneTree::get_singleton(), tree);
	second->initialize();
	EXPECT_TRUE(r->is_inside_tree());
	memdelete(second);
	EXPECT_EQ(SceneTree::get_singleton(), tree);
	EXPECT_TRUE(tree->get_multiplayer().is_valid());
}

// --- Groups ------------------------------------------------------------------------------------

TEST_F(SceneTreeTest, AddingANodeTwiceToAGroupReportsAndKeepsOneEntry) {
	TreeProbe *a = probe("A");
	ErrorCapture capture;
	tree->add_to_group("g", a);
	tree->add_to_group("g", a);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"E->value.nodes.has(p_node)\" is true. Returning: &E->value");
	EXPECT_EQ(capture.reports[0].message, "Already in group: g.");
	EXPECT_EQ(tree->get_node_count_in_group("g"), 1);
	tree->remove_from_group("g", a);
	EXPECT_FALSE(tree->has_group("g"));
	tree->remove_from_group("g", a);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"!E\" is true.");
}

TEST_F(SceneTreeTest, GroupsComeInTreeOrderAndReverseCallsWalkBackwards) {
	TreeProbe *a = probe("A");
	TreeProbe *b = probe("B");
	TreeProbe *c = probe("C");
	c->add_to_group("g");
	a->add_to_group("g");
	b->add_to_group("g");
	EXPECT_EQ(names_in_group("g"), (std::vector<std::string>{"A", "B", "C"}));
	EXPECT_EQ(tree->get_first_node_in_group("g"), a);

	const struct {
		uint32_t flags;
		std::vector<std::string> expected;
	} cases[] = {
	    {SceneTree::GROUP_CALL_DEFAULT, {"A:hit:1", "B:hit:1", "C:hit:1"}},
	    {SceneTree::GROUP_CALL_REVERSE, {"C:hit:1", "B:hit:1", "A:hit:1"}},
	    // Unique alone changes nothing: called at once, every time.
	    {SceneTree::GROUP_CALL_UNIQUE, {"A:hit:1", "B:hit:1", "C:hit:1"}},
	};
	for (const auto &c2 : cases) {
		SCOPED_TRACE(c2.flags);
		log.clear();
		tree->call_group_flags(c2.flags, "g", "hit", 1);
		EXPECT_EQ(log, c2.expected);
	}
}

TEST_F(SceneTreeTest, AGroupCallSkipsNodesFreedAndNodesAddedDuringIt) {
	TreeProbe *a = probe("A");
	TreeProbe *b = probe("B");
	TreeProbe *c = probe("C");
	TreeProbe *d = probe("D");
	a->add_to_group("g");
	b->add_to_group("g");
	c->add_to_group("g");
	a->free_on_hit = b;
	a->join_on_hit = d;
	tree->call_group("g", "hit", 7);
	EXPECT_EQ(log, (std::vector<std::string>{"A:hit:7", "C:hit:7"}));
	EXPECT_EQ(tree->get_node_count_in_group("g"), 3);
	(void)c;
}

TEST_F(SceneTreeTest, GroupCallErrorsAreReportedPerNodeButMissingMethodsAreSilent) {
	TreeProbe *a = probe("A");
	Node *plain = memnew(Node);
	plain->set_name("Plain");
	root()->add_child(plain);
	a->add_to_group("g");
	plain->add_to_group("g");
	ErrorCapture capture;
	tree->call_group("g", "hit");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("Error calling group method on node \"A\": ", 0), 0u) << capture.reports[0].error;
	EXPECT_TRUE(log.empty());
}

TEST_F(SceneTreeTest, UniqueDeferredCallsRunOncePerFlushWithTheFirstArguments) {
	TreeProbe *a = probe("A");
	TreeProbe *b = probe("B");
	a->add_to_group("g");
	b->add_to_group("g");
	a->set_process(true);
	const uint32_t flags = SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE;
	tree->call_group_flags(flags, "g", "hit", 1);
	tree->call_group_flags(flags, "g", "hit", 2);
	// Aimed at a missing group: never queued.
	tree->call_group_flags(flags, "none", "hit", 3);
	EXPECT_TRUE(log.empty());
	tree->process(0.1);
	EXPECT_EQ(log, (std::vector<std::string>{"A:process", "A:hit:1", "B:hit:1"}));
	log.clear();
	tree->process(0.1);
	EXPECT_EQ(log, (std::vector<std::string>{"A:process"}));
}

TEST_F(SceneTreeTest, ScriptGroupCallsCheckTheirLeadingArguments) {
	probe("A")->add_to_group("g");
	const Variant flags = 0, group = "g", method = "hit", number = 5, one = 1;
	const struct {
		const char *method;
		std::vector<const Variant *> args;
		const char *report;
	} cases[] = {
	    {"call_group_flags", {&flags, &group}, "Condition \"p_argcount < 3\" is true."},
	    {"call_group_flags", {&group, &group, &method}, "Condition \"!p_args[0]->is_num()\" is true."},
	    {"call_group_flags", {&flags, &number, &method}, "Condition \"!p_args[1]->is_string()\" is true."},
	    {"call_group_flags", {&flags, &group, &number}, "Condition \"!p_args[2]->is_string()\" is true."},
	    {"call_group", {&group}, "Condition \"p_argcount < 2\" is true."},
	    {"call_group", {&number, &method}, "Condition \"!p_args[0]->is_string()\" is true."},
	    {"call_group", {&group, &number}, "Condition \"!p_args[1]->is_string()\" is true."},
	    {"call_group", {&group, &method, &one}, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		ErrorCapture capture;
		log.clear();
		Callable::CallError ce;
		tree->callp(c.method, const_cast<const Variant **>(c.args.data()), int(c.args.size()), ce);
		if (c.report) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, c.report);
			EXPECT_TRUE(log.empty());
		} else {
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(log, (std::vector<std::string>{"A:hit:1"}));
		}
	}
}

// --- Frames --------------------------------------------------------------------------------------

TEST_F(SceneTreeTest, NodesProcessByPriorityThenTreeOrderInternalFirst) {
	TreeProbe *a = probe("A");
	TreeProbe *b = probe("B");
	TreeProbe *c = probe("C");
	a->set_process_priority(5);
	b->set_process_priority(-1);
	c->set_process_priority(5);
	for (TreeProbe *n : {a, b, c}) {
		n->set_process(true);
	}
	c->set_process_internal(true);
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{"B:process", "A:process", "C:internal", "C:process"}));
}

TEST_F(SceneTreeTest, PauseStopsPausableNodesOnly) {
	const struct {
		Node::ProcessMode mode;
		bool processes_while_paused;
	} cases[] = {
	    {Node::PROCESS_MODE_INHERIT, false},
	    {Node::PROCESS_MODE_PAUSABLE, false},
	    {Node::PROCESS_MODE_WHEN_PAUSED, true},
	    {Node::PROCESS_MODE_ALWAYS, true},
	    {Node::PROCESS_MODE_DISABLED, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(int(c.mode));
		TreeProbe *n = probe("N");
		n->set_process_mode(c.mode);
		n->set_process(true);
		tree->set_pause(true);
		log.clear();
		tree->process(0.016);
		EXPECT_EQ(!log.empty(), c.processes_while_paused);
		tree->set_pause(false);
		memdelete(n);
	}
}

TEST_F(SceneTreeTest, TheFrameCounterCountsPhysicsStepsOnly) {
	TreeProbe *a = probe("A");
	a->set_physics_process(true);
	tree->process(0.016);
	EXPECT_EQ(tree->get_frame(), 0u);
	tree->physics_process(0.016);
	tree->physics_process(0.016);
	tree->process(0.016);
	EXPECT_EQ(tree->get_frame(), 2u);
	EXPECT_EQ(log, (std::vector<std::string>{"A:physics", "A:physics"}));
}

TEST_F(SceneTreeTest, QuitDuringProcessingEndsTheMainLoopAfterTheFrame) {
	TreeProbe *a = probe("A");
	a->set_process(true);
	a->quit_on_process = true;
	TreeProbe *later = probe("Later");
	later->set_process(true);
	EXPECT_TRUE(tree->process(0.016));
	EXPECT_EQ(log, (std::vector<std::string>{"A:process", "Later:process"}));
	EXPECT_TRUE(tree->is_quit_requested());
}

TEST_F(SceneTreeTest, GroupOrderDecidesWhichProcessGroupRunsFirst) {
	TreeProbe *plain = probe("Plain");
	plain->set_process(true);
	TreeProbe *early = probe("Early");
	early->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	early->set_process_thread_group_order(-1);
	early->set_process(true);
	TreeProbe *late = probe("Late");
	late->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	late->set_process_thread_group_order(1);
	late->set_process(true);
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{"Early:process", "Plain:process", "Late:process"}));
}

TEST_F(SceneTreeTest, ANodeMissingFromTheProcessListStillLeavesThePhysicsList) {
	TreeProbe *a = probe("A");
	a->set_process(true);
	a->set_physics_process(true);
	SceneTreeProcessGroup *pg = tree->get_default_process_group();
	// Out of step: in the physics list but not in the process list.
	pg->nodes.erase(a);
	ErrorCapture capture;
	memdelete(a);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!found\" is true.");
	EXPECT_FALSE(pg->physics_nodes.has(static_cast<Node *>(a)));
	// Nothing left to reach the freed node.
	tree->physics_process(0.016);
}

// --- Timers and deletion ---------------------------------------------------------------------

TEST_F(SceneTreeTest, TimersFireOnceTheirTimeRunsOut) {
	struct Case {
		const char *what;
		bool process_always;
		bool in_physics;
		bool paused;
		int process_steps_to_fire; // 0: never within 5 steps
		int physics_steps_to_fire;
	};
	const Case cases[] = {
	    {"default", true, false, false, 3, 0},
	    {"counts through a pause", true, false, true, 3, 0},
	    {"stops while paused", false, false, true, 0, 0},
	    {"physics only", true, true, false, 0, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		tree->set_pause(c.paused);
		TimeoutCounter counter;
		const int &fired = counter.count;
		Ref<SceneTreeTimer> timer = tree->create_timer(0.5, c.process_always, c.in_physics);
		timer->connect("timeout", callable_mp(&counter, &TimeoutCounter::on_timeout));
		// The tree holds the timer on its own.
		timer.unref();
		int process_step = 0;
		for (int i = 1; i <= 5 && fired == 0; i++) {
			tree->process(0.2);
			process_step = fired ? i : 0;
		}
		EXPECT_EQ(process_step, c.process_steps_to_fire);
		int physics_step = 0;
		for (int i = 1; i <= 5 && fired == 0; i++) {
			tree->physics_process(0.2);
			physics_step = fired ? i : 0;
		}
		EXPECT_EQ(physics_step, c.physics_steps_to_fire);
		tree->set_pause(false);
		// Fired timers leave the list; a stopped one is still waiting.
		EXPECT_EQ(tree->get_timer_count(), fired ? 0 : 1);
		while (tree->get_timer_count()) {
			tree->process(1.0);
		}
	}
}

TEST_F(SceneTreeTest, ATimerStartedByATimeoutWaitsForTheNextStep) {
	TimeoutCounter first;
	first.chain_tree = tree;
	Ref<SceneTreeTimer> timer = tree->create_timer(0.1);
	timer->connect("timeout", callable_mp(&first, &TimeoutCounter::on_timeout));
	TimeoutCounter second;
	tree->process(0.2);
	EXPECT_EQ(first.count, 1);
	ASSERT_TRUE(first.chained.is_valid());
	first.chained->connect("timeout", callable_mp(&second, &TimeoutCounter::on_timeout));
	// Created at 0 seconds during the walk, yet not counted by it.
	EXPECT_EQ(second.count, 0);
	EXPECT_EQ(tree->get_timer_count(), 1);
	tree->process(0.2);
	EXPECT_EQ(second.count, 1);
	EXPECT_EQ(tree->get_timer_count(), 0);
}

TEST_F(SceneTreeTest, ANegativeTimeFiresAtTheNextCountingStep) {
	TimeoutCounter counter;
	Ref<SceneTreeTimer> timer = tree->create_timer(100.0);
	timer->connect("timeout", callable_mp(&counter, &TimeoutCounter::on_timeout));
	tree->process(0.1);
	timer->set_time_left(-1);
	tree->process(0.0);
	EXPECT_EQ(counter.count, 1);
}

TEST_F(SceneTreeTest, FinalizeDropsTheConnectionsOfWaitingTimers) {
	TimeoutCounter counter;
	Ref<SceneTreeTimer> timer = tree->create_timer(1.0);
	timer->connect("timeout", callable_mp(&counter, &TimeoutCounter::on_timeout));
	tree->finalize();
	Vector<Object::Connection> connections;
	timer->get_signal_connection_list("timeout", &connections);
	EXPECT_TRUE(connections.is_empty());
	EXPECT_EQ(tree->get_timer_count(), 0);
}

TEST_F(SceneTreeTest, QueuedObjectsAreFreedOnceAtTheEndOfTheStep) {
	TreeProbe *a = probe("A");
	TreeProbe *b = probe("B");
	const ObjectID a_id = a->get_instance_id();
	tree->queue_delete(a);
	tree->queue_delete(a);
	tree->queue_delete(b);
	EXPECT_TRUE(a->is_queued_for_deletion());
	// Freed by other code before the flush: nothing more happens to it.
	memdelete(b);
	EXPECT_NE(ObjectDB::get_instance(a_id), nullptr);
	tree->physics_process(0.016);
	EXPECT_EQ(ObjectDB::get_instance(a_id), nullptr);

	ErrorCapture capture;
	tree->queue_delete(nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_object\" is null.");
}

// --- Scene changes -------------------------------------------------------------------------------

TEST_F(SceneTreeTest, ASceneChangeCompletesAtTheNextProcessStep) {
	TreeProbe *old_scene = probe("Old");
	tree->set_current_scene(old_scene);
	const ObjectID old_id = old_scene->get_instance_id();
	int changed = 0;
	TimeoutCounter counter;
	tree->connect("scene_changed", callable_mp(&counter, &TimeoutCounter::on_timeout));

	Node *first = memnew(Node);
	Node *second = memnew(Node);
	const ObjectID first_id = first->get_instance_id();
	EXPECT_EQ(tree->change_scene_to_node(first), OK);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_FALSE(old_scene->is_inside_tree());
	EXPECT_NE(ObjectDB::get_instance(old_id), nullptr);
	EXPECT_EQ(tree->change_scene_to_node(second), OK);
	tree->process(0.016);
	EXPECT_EQ(tree->get_current_scene(), second);
	EXPECT_EQ(second->get_parent(), root());
	EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	changed = counter.count;
	EXPECT_EQ(changed, 1);
}

TEST_F(SceneTreeTest, SceneChangesRefuseBadNodesWithTheirReports) {
	TreeProbe *current = probe("Current");
	tree->set_current_scene(current);
	ErrorCapture capture;
	EXPECT_EQ(tree->change_scene_to_node(nullptr), ERR_INVALID_PARAMETER);
	TreeProbe *inside = probe("Inside");
	EXPECT_EQ(tree->change_scene_to_node(inside), ERR_UNCONFIGURED);
	TreeProbe *grandchild = probe("Grandchild", inside);
	tree->set_current_scene(grandchild);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_node\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Can't change to a null node. Use unload_current_scene() if you wish to unload it.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_node->is_inside_tree()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.reports[1].message, "The new scene node can't already be inside scene tree.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_scene && p_scene->get_parent() != root\" is true.");
	EXPECT_EQ(tree->get_current_scene(), current);

	tree->unload_current_scene();
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[3].error, "Parameter \"current_scene\" is null.");
}

TEST_F(SceneTreeTest, APendingSceneFreedBeforeTheFlushLeavesNoCurrentScene) {
	Node *next = memnew(Node);
	EXPECT_EQ(tree->change_scene_to_node(next), OK);
	memdelete(next);
	ErrorCapture capture;
	tree->process(0.016);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Scene instance has been freed before becoming the current scene. No current scene is set.");
	EXPECT_EQ(tree->get_current_scene(), nullptr);
}

TEST_F(SceneTreeTest, SceneChangesAreRefusedOffTheMainThread) {
	Node *next = memnew(Node);
	ErrorCapture capture;
	Error err = OK;
	Thread worker;
	struct Job {
		SceneTree *tree;
		Node *node;
		Error *err;
	} job = {tree, next, &err};
	worker.start([](void *p_job) {
		Job *j = static_cast<Job *>(p_job);
		*j->err = j->tree->change_scene_to_node(j->node);
	},
	             &job);
	worker.wait_to_finish();
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!Thread::is_main_thread()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[0].message, "Changing scene can only be done from the main thread.");
	memdelete(next);
}

// --- Multiplayer -------------------------------------------------------------------------------

TEST_F(SceneTreeTest, BranchesFindTheMultiplayerThatCoversTheirPath) {
	Ref<MultiplayerAPI> whole = tree->get_multiplayer();
	Ref<MultiplayerAPI> game = recording("game");
	Ref<MultiplayerAPI> level = recording("level");
	tree->set_multiplayer(game, NodePath("/root/Game"));
	const struct {
		const char *path;
		Ref<MultiplayerAPI> expected;
	} cases[] = {
	    {"/root/Game/Player", game},
	    {"/root/Game", game},
	    {"/root/Menu", whole},
	    {"", whole},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(tree->get_multiplayer(NodePath(c.path)), c.expected);
	}

	ErrorCapture capture;
	tree->set_multiplayer(level, NodePath("/root/Game/Level"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"valid\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Multiplayer is already configured for a parent of this path: '/root/Game/Level' in '/root/Game'.");

	tree->set_multiplayer(Ref<MultiplayerAPI>(), NodePath("/root/None"));
	tree->set_multiplayer(Ref<MultiplayerAPI>());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_multiplayer.is_null()\" is true.");
	EXPECT_EQ(tree->get_multiplayer(), whole);

	log.clear();
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{"game:poll"}));
	tree->set_multiplayer_poll_enabled(false);
	log.clear();
	tree->process(0.016);
	EXPECT_TRUE(log.empty());

	tree->set_multiplayer(Ref<MultiplayerAPI>(), NodePath("/root/Game"));
	EXPECT_EQ(log, (std::vector<std::string>{"game:remove:/root/Game"}));
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Player")), whole);
}

TEST_F(SceneTreeTest, InstallingTheTreeWideMultiplayerTwiceRemovesThenAdds) {
	Ref<MultiplayerAPI> mp = recording("mp");
	tree->set_multiplayer(mp);
	tree->set_multiplayer(mp);
	EXPECT_EQ(log, (std::vector<std::string>{"mp:add:/root", "mp:remove:/root", "mp:add:/root"}));
}

TEST_F(SceneTreeTest, IdleCallbacksStopAtTheirLimit) {
	static int calls = 0;
	calls = 0;
	ErrorCapture capture;
	// The table is process-wide and never emptied: fill what is left.
	for (int i = 0; i < SceneTree::MAX_IDLE_CALLBACKS + 1; i++) {
		SceneTree::add_idle_callback(+[]() { calls++; });
	}
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().error, "Condition \"idle_callback_count >= MAX_IDLE_CALLBACKS\" is true.");
	tree->process(0.016);
	EXPECT_EQ(calls, SceneTree::MAX_IDLE_CALLBACKS);
}

} // namespace
