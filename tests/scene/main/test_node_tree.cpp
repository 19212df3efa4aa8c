#include "scene/main/node.h"

#include "core/string/node_path.h"
#include "tests/scene/scene_test_utils.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

class NodeTreeTest : public SceneTreeFixture {};

// Builds P(A(A1), B) outside the tree, each node logging into p_log.
struct ThreeLevels {
	LogNode *p, *a, *a1, *b;
	explicit ThreeLevels(std::vector<std::string> *p_log) {
		p = make_log_node("P", p_log);
		a = make_log_node("A", p_log);
		a1 = make_log_node("A1", p_log);
		b = make_log_node("B", p_log);
		p->add_child(a);
		a->add_child(a1);
		p->add_child(b);
		for (LogNode *n : {p, a, a1, b}) {
			n->watch_signals();
		}
	}
};

TEST_F(NodeTreeTest, EnterReadyAndExitFollowTheGoldenOrder) {
	ThreeLevels t(&log);
	log.clear();

	root()->add_child(t.p);
	const std::vector<std::string> expected_enter = {
	    "P:parented",
	    "P:enter",
	    "P:tree_entered",
	    "A:enter",
	    "A:tree_entered",
	    "P:child_entered:A",
	    "A1:enter",
	    "A1:tree_entered",
	    "A:child_entered:A1",
	    "B:enter",
	    "B:tree_entered",
	    "P:child_entered:B",
	    "A1:post_enter",
	    "A1:ready",
	    "A:post_enter",
	    "A:ready",
	    "B:post_enter",
	    "B:ready",
	    "P:post_enter",
	    "P:ready",
	};
	EXPECT_EQ(log, expected_enter);

	log.clear();
	root()->remove_child(t.p);
	const std::vector<std::string> expected_exit = {
	    "B:tree_exiting",
	    "B:exit",
	    "A1:tree_exiting",
	    "A1:exit",
	    "A:tree_exiting",
	    "A:exit",
	    "P:tree_exiting",
	    "P:exit",
	    "P:unparented",
	    "B:tree_exited",
	    "A1:tree_exited",
	    "A:tree_exited",
	    "P:tree_exited",
	};
	EXPECT_EQ(log, expected_exit);

	// Back in: enter and post-enter again, but no second ready.
	log.clear();
	root()->add_child(t.p);
	EXPECT_EQ(std::count(log.begin(), log.end(), "P:ready"), 0);
	EXPECT_EQ(std::count(log.begin(), log.end(), "P:post_enter"), 1);
	EXPECT_EQ(std::count(log.begin(), log.end(), "A1:enter"), 1);

	// request_ready brings one more.
	root()->remove_child(t.p);
	t.a->request_ready();
	EXPECT_FALSE(t.a->is_node_ready());
	log.clear();
	root()->add_child(t.p);
	EXPECT_EQ(std::count(log.begin(), log.end(), "A:ready"), 1);
	EXPECT_EQ(std::count(log.begin(), log.end(), "P:ready"), 0);
	EXPECT_TRUE(t.a->is_node_ready());
}

TEST_F(NodeTreeTest, MovedChildrenStillEnterInInsertionOrder) {
	ThreeLevels t(&log);
	t.p->move_child(t.b, 0);
	log.clear();
	root()->add_child(t.p);
	const auto at = [&](const std::string &p_entry) { return std::find(log.begin(), log.end(), p_entry) - log.begin(); };
	EXPECT_LT(at("A:enter"), at("B:enter"));
	EXPECT_LT(at("A:ready"), at("B:ready"));
	EXPECT_EQ(t.p->get_child(0), t.b);
}

TEST_F(NodeTreeTest, DeletingAParentDeletesItsChildrenLastAddedFirst) {
	ThreeLevels t(&log);
	root()->add_child(t.p);
	log.clear();
	const ObjectID ids[] = {t.p->get_instance_id(), t.a->get_instance_id(), t.a1->get_instance_id(), t.b->get_instance_id()};
	memdelete(t.p);
	for (ObjectID id : ids) {
		EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	}
	EXPECT_EQ(root()->get_child_count(), 0);
	// The node left the tree first (its subtree exiting children first),
	// then B went before A.
	const auto at = [&](const std::string &p_entry) { return std::find(log.begin(), log.end(), p_entry) - log.begin(); };
	EXPECT_LT(at("P:exit"), at("P:unparented"));
	EXPECT_LT(at("B:unparented"), at("A:unparented"));
}

TEST_F(NodeTreeTest, DestroyingANodeWhoseParentIsStillSetDetachesIt) {
	Node *parent = memnew(Node);
	Node *child = memnew(Node);
	child->set_name("Orphan");
	parent->add_child(child);
	ErrorCapture capture;
	// Destruction without the predelete step (as a plain delete would do).
	child->~Node();
	Memory::free_static(child, false);
	EXPECT_EQ(parent->get_child_count(), 0);
	EXPECT_EQ(parent->get_child_by_name("Orphan"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	memdelete(parent);
}

// --- Children and indices ---------------------------------------------------------

TEST_F(NodeTreeTest, InternalChildrenKeepTheirSections) {
	Node *p = memnew(Node);
	std::vector<Node *> ext;
	for (const char *name : {"A", "B", "C"}) {
		Node *n = memnew(Node);
		n->set_name(name);
		p->add_child(n);
		ext.push_back(n);
	}
	Node *front = memnew(Node);
	front->set_name("Front");
	p->add_child(front, false, Node::INTERNAL_MODE_FRONT);
	Node *back = memnew(Node);
	back->set_name("Back");
	p->add_child(back, false, Node::INTERNAL_MODE_BACK);

	EXPECT_EQ(p->get_child_count(), 3);
	EXPECT_EQ(p->get_child_count(true), 5);
	EXPECT_EQ(p->get_child(0, true), front);
	EXPECT_EQ(p->get_child(4, true), back);
	EXPECT_EQ(p->get_child(-1), ext[2]);
	EXPECT_EQ(ext[1]->get_index(), 1);
	EXPECT_EQ(ext[1]->get_index(true), 2);
	EXPECT_EQ(back->get_index(true), 4);

	ErrorCapture capture;
	EXPECT_EQ(p->get_child(3), nullptr);
	EXPECT_EQ(front->get_index(), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Node is internal. Can't get index with 'include_internal' being false.");

	// Move within the external section: to the count and to -1 both mean last.
	p->move_child(ext[0], 3);
	EXPECT_EQ(p->get_child(2), ext[0]);
	p->move_child(ext[0], 0);
	p->move_child(ext[0], -1);
	EXPECT_EQ(p->get_child(2), ext[0]);
	p->move_child(ext[0], 4);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[2].message, "Invalid new child index: 4.");

	p->remove_child(ext[1]);
	EXPECT_EQ(ext[1]->get_index(), -1);
	EXPECT_EQ(ext[2]->get_index(), 0);
	EXPECT_EQ(ext[0]->get_index(), 1);
	memdelete(ext[1]);
	memdelete(p);
}

// Each refused operation reports its own text and changes nothing.
TEST_F(NodeTreeTest, RefusedChildOperationsReportAndChangeNothing) {
	Node *a = memnew(Node);
	a->set_name("A");
	Node *b = memnew(Node);
	b->set_name("B");
	Node *c = memnew(Node);
	c->set_name("C");
	a->add_child(b);

	struct Case {
		const char *what;
		std::function<void()> run;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
	    {"add to itself", [&] { a->add_child(a); }, "Condition \"p_child == this\" is true.", "Can't add child 'A' to itself."},
	    {"add a child that has a parent", [&] { c->add_child(b); }, "Condition \"p_child->data.parent\" is true.", "Can't add child 'B' to 'C', already has a parent 'A'."},
	    {"add null", [&] { a->add_child(nullptr); }, "Required object \"rp_child\" is null.", ""},
	    {"remove a stranger", [&] { c->remove_child(b); }, "Condition \"p_child->data.parent != this\" is true.", ""},
	    {"move a stranger", [&] { c->move_child(b, 0); }, "Condition \"p_child->data.parent != this\" is true.", "Child is not a child of this node."},
	    {"sibling of a parentless node", [&] { a->add_sibling(c); }, "Parameter \"data.parent\" is null.", ""},
	    {"reparent to itself", [&] { b->reparent(b); }, "Condition \"p_parent == this\" is true.", "Can't reparent 'B' to itself."},
	    {"reparent without a parent", [&] { c->reparent(a); }, "Parameter \"data.parent\" is null.", "Node needs a parent to be reparented."},
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.what);
		ErrorCapture capture;
		test.run();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, test.error);
		EXPECT_EQ(capture.reports[0].message, test.message);
		EXPECT_EQ(a->get_child_count(), 1);
		EXPECT_EQ(b->get_parent(), a);
		EXPECT_EQ(c->get_parent(), nullptr);
	}
	memdelete(c);
	memdelete(a);
}

// A node that adds a child to its parent while the parent walks its
// children: the busy parent refuses.
class EagerNode : public Node {
	VNCLASS(EagerNode, Node);

public:
	Node *made = nullptr;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_READY && !made) {
			made = memnew(Node);
			get_parent()->add_child(made);
		}
	}
	static void _bind_methods() {}
};

TEST_F(NodeTreeTest, BusyParentRefusesNewChildren) {
	ClassDB::register_class<EagerNode>();
	Node *p = memnew(Node);
	EagerNode *eager = memnew(EagerNode);
	p->add_child(eager);
	ErrorCapture capture;
	root()->add_child(p);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"data.blocked > 0\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");
	EXPECT_EQ(p->get_child_count(), 1);
	memdelete(eager->made);
}

TEST_F(NodeTreeTest, TreeChangesOffTheMainThreadAreRefused) {
	Node *p = memnew(Node);
	root()->add_child(p);
	Node *detached = memnew(Node);
	Node *child = memnew(Node);
	ErrorCapture capture;
	std::thread worker([&] {
		p->add_child(child);
		// A detached subtree may be built on any thread.
		detached->add_child(memnew(Node));
		p->set_name("Renamed");
		p->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	});
	worker.join();
	EXPECT_EQ(p->get_child_count(), 0);
	EXPECT_EQ(detached->get_child_count(), 1);
	EXPECT_NE(String(p->get_name()), "Renamed");
	EXPECT_EQ(p->get_process_thread_group(), Node::PROCESS_THREAD_GROUP_INHERIT);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	EXPECT_EQ(capture.reports[1].message, "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Condition \"data.tree && !Thread::is_main_thread()\" is true.");
	}
	memdelete(child);
	memdelete(detached);
}

TEST_F(NodeTreeTest, FreeingANodeInTheTreeFromAThreadIsRefused) {
	Node *p = memnew(Node);
	root()->add_child(p);
	const ObjectID id = p->get_instance_id();
	ErrorCapture capture;
	std::thread worker([&] { memdelete(p); });
	worker.join();
	EXPECT_EQ(ObjectDB::get_instance(id), p);
	EXPECT_TRUE(p->is_inside_tree());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
}

// --- Random operations against a model ------------------------------------------------

// The model keeps each node's name and its children in display order; the
// engine's tree must agree after every operation.
struct ModelNode {
	std::string name;
	ModelNode *parent = nullptr;
	std::vector<ModelNode *> children;
	Node *node = nullptr;
};

static bool model_taken(const ModelNode *p_parent, const std::string &p_name, const ModelNode *p_self) {
	for (const ModelNode *c : p_parent->children) {
		if (c != p_self && c->name == p_name) {
			return true;
		}
	}
	return false;
}

// The readable numbering: Enemy -> Enemy2, Enemy7 -> Enemy8, Item09 -> Item10.
static std::string model_serial_name(const ModelNode *p_parent, const std::string &p_name, const ModelNode *p_self) {
	if (!model_taken(p_parent, p_name, p_self)) {
		return p_name;
	}
	size_t digits = p_name.size();
	while (digits > 0 && isdigit(static_cast<unsigned char>(p_name[digits - 1]))) {
		digits--;
	}
	std::string base = p_name.substr(0, digits);
	std::string nums = p_name.substr(digits);
	while (true) {
		const std::string attempt = base + nums;
		if (!model_taken(p_parent, attempt, p_self)) {
			return attempt;
		}
		if (nums.empty()) {
			nums = "2";
		} else {
			int i = int(nums.size()) - 1;
			bool carry = true;
			for (; i >= 0 && carry; i--) {
				if (nums[i] == '9') {
					nums[i] = '0';
				} else {
					nums[i]++;
					carry = false;
				}
			}
			if (carry) {
				nums = "1" + nums;
			}
		}
	}
}

static void model_collect(ModelNode *p_node, std::vector<ModelNode *> &r_nodes) {
	r_nodes.push_back(p_node);
	for (ModelNode *c : p_node->children) {
		model_collect(c, r_nodes);
	}
}

static std::string model_path(const ModelNode *p_node) {
	return p_node->parent ? model_path(p_node->parent) + "/" + p_node->name : "/root";
}

TEST_F(NodeTreeTest, RandomOperationsMatchASimpleModel) {
	std::mt19937 rng(47);
	const char *bases[] = {"Enemy", "Enemy7", "Item09", "Box"};

	ModelNode model_root;
	model_root.name = "root";
	model_root.node = root();
	std::vector<std::unique_ptr<ModelNode>> owned;

	const auto pick = [&](bool p_include_root) {
		std::vector<ModelNode *> all;
		model_collect(&model_root, all);
		if (!p_include_root) {
			all.erase(all.begin());
		}
		return all.empty() ? nullptr : all[rng() % all.size()];
	};

	for (int step = 0; step < 400; step++) {
		SCOPED_TRACE(step);
		const int op = rng() % 5;
		if (op == 0 || step < 10) {
			ModelNode *parent = pick(true);
			auto m = std::make_unique<ModelNode>();
			LogNode *n = memnew(LogNode);
			n->log = &log;
			const std::string base = bases[rng() % 4];
			n->set_name(base.c_str());
			m->node = n;
			m->parent = parent;
			m->name = model_serial_name(parent, base, nullptr);
			parent->node->add_child(n, true);
			parent->children.push_back(m.get());
			owned.push_back(std::move(m));
		} else if (op == 1) {
			ModelNode *victim = pick(false);
			if (!victim) {
				continue;
			}
			std::vector<ModelNode *> gone;
			model_collect(victim, gone);
			auto &siblings = victim->parent->children;
			siblings.erase(std::find(siblings.begin(), siblings.end(), victim));
			memdelete(victim->node);
			for (ModelNode *g : gone) {
				g->node = nullptr;
				g->parent = nullptr;
				g->children.clear();
			}
		} else if (op == 2) {
			ModelNode *m = pick(false);
			if (!m) {
				continue;
			}
			auto &siblings = m->parent->children;
			const int count = int(siblings.size());
			const int to = int(rng() % count);
			siblings.erase(std::find(siblings.begin(), siblings.end(), m));
			siblings.insert(siblings.begin() + to, m);
			m->parent->node->move_child(m->node, to);
		} else if (op == 3) {
			ModelNode *m = pick(false);
			ModelNode *target = pick(true);
			if (!m || !target) {
				continue;
			}
			bool below = false;
			for (ModelNode *t = target; t; t = t->parent) {
				below = below || t == m;
			}
			if (below || target == m->parent) {
				continue;
			}
			auto &siblings = m->parent->children;
			siblings.erase(std::find(siblings.begin(), siblings.end(), m));
			m->parent = target;
			// Without readable-name forcing a clashing name turns automatic.
			if (model_taken(target, m->name, m)) {
				m->name = "@LogNode@" + std::to_string(Node::node_hrcr_count.load() + 1);
			}
			target->children.push_back(m);
			m->node->reparent(target->node);
		} else {
			ModelNode *m = pick(false);
			if (!m) {
				continue;
			}
			const std::string base = bases[rng() % 4];
			m->name = model_serial_name(m->parent, base, m);
			m->node->set_name(base.c_str());
		}

		std::vector<ModelNode *> all;
		model_collect(&model_root, all);
		for (ModelNode *m : all) {
			ASSERT_EQ(m->node->get_child_count(), int(m->children.size()));
			for (size_t i = 0; i < m->children.size(); i++) {
				ASSERT_EQ(m->node->get_child(int(i)), m->children[i]->node);
				ASSERT_EQ(u8(String(m->children[i]->node->get_name())), m->children[i]->name);
				ASSERT_EQ(m->children[i]->node->get_index(), int(i));
			}
			ASSERT_TRUE(m->node->is_inside_tree());
			ASSERT_EQ(u8(String(m->node->get_path())), model_path(m));
			ASSERT_EQ(m->node->get_node_or_null(NodePath(String(model_path(m).c_str()))), m->node);
		}
		// Every node below the root entered once more than it exited.
		const auto ends_with = [](const std::string &p_text, const char *p_end) {
			const size_t n = strlen(p_end);
			return p_text.size() >= n && p_text.compare(p_text.size() - n, n, p_end) == 0;
		};
		const int64_t enters = std::count_if(log.begin(), log.end(), [&](const std::string &p_line) { return ends_with(p_line, ":enter"); });
		const int64_t exits = std::count_if(log.begin(), log.end(), [&](const std::string &p_line) { return ends_with(p_line, ":exit"); });
		ASSERT_EQ(enters - exits, int64_t(all.size() - 1));
	}
}

} // namespace
