#include "scene/main/node.h"

#include "core/string/node_path.h"
#include "scene/scene_string_names.h"
#include "tests/scene/scene_test_utils.h"

namespace {

class NodeNamesTest : public SceneTreeFixture {
protected:
	Node *named(const char *p_name) {
		Node *n = memnew(Node);
		n->set_name(p_name);
		return n;
	}
};

TEST_F(NodeNamesTest, SetNameCleansReservedCharacters) {
	const struct {
		const char *given;
		const char *stored;
	} cases[] = {
	    {"a/b.c", "a_b_c"},
	    {"x:y@z", "x_y_z"},
	    {"q\"u%e", "q_u_e"},
	    {"Plain", "Plain"},
	};
	for (const auto &c : cases) {
		Node *n = named(c.given);
		EXPECT_EQ(u8(String(n->get_name())), c.stored) << c.given;
		memdelete(n);
	}
	Node *n = named("Keep");
	ErrorCapture capture;
	n->set_name(StringName());
	EXPECT_EQ(String(n->get_name()), "Keep");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_name.is_empty()\" is true.");
	memdelete(n);
}

TEST_F(NodeNamesTest, ClashingNamesTakeTheNextNumber) {
	const struct {
		const char *existing;
		const char *added;
		const char *result;
	} cases[] = {
	    {"Enemy", "Enemy", "Enemy2"},
	    {"Enemy7", "Enemy7", "Enemy8"},
	    {"Item009", "Item009", "Item010"},
	    {"Item99", "Item99", "Item100"},
	    {"Box", "Crate", "Crate"},
	};
	for (const auto &c : cases) {
		Node *p = memnew(Node);
		p->add_child(named(c.existing));
		Node *n = named(c.added);
		p->add_child(n, true);
		EXPECT_EQ(u8(String(n->get_name())), c.result) << c.existing;
		memdelete(p);
	}
	EXPECT_EQ(Node::increase_numeric_string("0099"), "0100");
	EXPECT_EQ(Node::increase_numeric_string("09"), "10");
	EXPECT_EQ(Node::increase_numeric_string("99"), "100");
}

TEST_F(NodeNamesTest, AutomaticNamesNumberTheClass) {
	Node *p = memnew(Node);
	Node *first = named("Label");
	p->add_child(first);
	Node *second = named("Label");
	const uint32_t before = Node::node_hrcr_count.load();
	p->add_child(second);
	EXPECT_EQ(String(first->get_name()), "Label");
	EXPECT_EQ(u8(String(second->get_name())), "@Node@" + std::to_string(before + 1));
	Node *unnamed = memnew(Node);
	p->add_child(unnamed);
	EXPECT_EQ(u8(String(unnamed->get_name())), "@Node@" + std::to_string(before + 2));
	memdelete(p);
}

TEST_F(NodeNamesTest, AutomaticNamesAreRefusedUntilStartUpEnablesThem) {
	const uint32_t saved = Node::node_hrcr_count.exchange(0);
	Node *p = memnew(Node);
	Node *unnamed = memnew(Node);
	ErrorCapture capture;
	p->add_child(unnamed);
	Node::node_hrcr_count.store(saved);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!node_hrcr_count.ref()\" is true.");
	EXPECT_EQ(capture.reports[0].function, "_validate_child_name");
	memdelete(p);
}

TEST_F(NodeNamesTest, RenamingToASiblingsNameNumbersItAndKeepsTheOrder) {
	Node *p = named("P");
	Node *a = named("Label");
	Node *b = named("Other");
	Node *c = named("Last");
	p->add_child(a);
	p->add_child(b);
	p->add_child(c);
	root()->add_child(p);
	b->set_name("Label");
	EXPECT_EQ(String(b->get_name()), "Label2");
	EXPECT_EQ(p->get_child_by_name("Label2"), b);
	EXPECT_EQ(p->get_child_by_name("Other"), nullptr);
	EXPECT_EQ(p->get_child(1), b);
	EXPECT_EQ(String(b->get_path()), "/root/P/Label2");
	// Renaming to its own name keeps the map and still tells the subtree.
	b->set_name("Label2");
	EXPECT_EQ(p->get_child(1), b);
	memdelete(p);
}

TEST_F(NodeNamesTest, UniqueNamesResolveThroughTheOwner) {
	Node *scene = named("Scene");
	Node *mid = named("Mid");
	Node *target = named("Target");
	Node *other = named("Other");
	scene->add_child(mid);
	mid->add_child(target);
	scene->add_child(other);
	root()->add_child(scene);
	mid->set_owner(scene);
	target->set_owner(scene);
	other->set_owner(scene);
	target->set_unique_name_in_owner(true);

	EXPECT_EQ(scene->get_node_or_null(NodePath("%Target")), target);
	EXPECT_EQ(other->get_node_or_null(NodePath("%Target")), target);
	EXPECT_EQ(other->get_node_or_null(NodePath("%Target/..")), mid);
	EXPECT_EQ(root()->get_node_or_null(NodePath("%Target")), nullptr);
	EXPECT_EQ(u8(String(other->get_path_to(target, true))), "%Target");
	EXPECT_EQ(u8(String(other->get_path_to(target, false))), "../Mid/Target");

	// A second claim of the same unique name is refused with a warning.
	Node *clash = named("Target");
	scene->add_child(clash);
	clash->set_owner(scene);
	ErrorCapture capture;
	clash->set_unique_name_in_owner(true);
	EXPECT_FALSE(clash->is_unique_name_in_owner());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Setting node name 'Target' to be unique within scene for '/root/Scene/Target', but it's already claimed by '/root/Scene/Mid/Target'.\n'/root/Scene/Mid/Target' is no longer set as having a unique name.");
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Target")), target);
}

TEST_F(NodeNamesTest, PathLookupCases) {
	Node *a = named("A");
	Node *b = named("B");
	Node *c = named("C");
	a->add_child(b);
	b->add_child(c);
	root()->add_child(a);
	const struct {
		Node *from;
		const char *path;
		Node *expected;
	} cases[] = {
	    {b, ".", b},
	    {b, "..", a},
	    {c, "../..", a},
	    {a, "B/C", c},
	    {c, "/root/A/B", b},
	    {c, "/root", root()},
	    {c, "/other/A", nullptr},
	    {root(), "..", nullptr},
	    {a, "Missing", nullptr},
	};
	for (const auto &t : cases) {
		EXPECT_EQ(t.from->get_node_or_null(NodePath(t.path)), t.expected) << t.path;
	}
	EXPECT_EQ(u8(String(c->get_path())), "/root/A/B/C");
	a->set_name("Renamed");
	EXPECT_EQ(u8(String(c->get_path())), "/root/Renamed/B/C");

	EXPECT_EQ(u8(String(c->get_path_to(c))), ".");
	EXPECT_EQ(u8(String(c->get_path_to(b))), "..");
	EXPECT_EQ(u8(String(b->get_path_to(c))), "C");
	EXPECT_TRUE(a->is_ancestor_of(c));
	EXPECT_FALSE(c->is_ancestor_of(c));
	EXPECT_TRUE(c->is_greater_than(a));
	EXPECT_FALSE(a->is_greater_than(c));
	EXPECT_FALSE(a->is_greater_than(a));
	EXPECT_EQ(c->find_parent("Ren*"), a);
	EXPECT_EQ(c->find_parent("C"), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(b->get_node(NodePath("Nope")), nullptr);
	EXPECT_EQ(b->get_node(NodePath("/root/Nope")), nullptr);
	Node *detached = named("Loose");
	EXPECT_EQ(detached->get_node_or_null(NodePath("/root")), nullptr);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Node not found: \"Nope\" (relative to \"/root/Renamed/B\").");
	EXPECT_EQ(capture.reports[1].message, "Node not found: \"/root/Nope\" (absolute path attempted from \"/root/Renamed/B\").");
	EXPECT_EQ(capture.reports[2].message, "Can't use get_node() with absolute paths from outside the active scene tree.");
	memdelete(detached);
}

TEST_F(NodeNamesTest, FindChildHonoursOwnershipAndOrder) {
	Node *scene = named("Scene");
	Node *e2 = named("Enemy2");
	Node *deep = named("EnemyDeep");
	Node *e3 = named("Enemy3");
	Node *runtime = named("EnemyRuntime");
	scene->add_child(e2);
	e2->add_child(deep);
	scene->add_child(e3);
	scene->add_child(runtime);
	root()->add_child(scene);
	for (Node *n : {e2, deep, e3}) {
		n->set_owner(scene);
	}
	EXPECT_EQ(scene->find_child("Enemy*"), e2);
	EXPECT_EQ(scene->find_child("EnemyR*"), nullptr);
	EXPECT_EQ(scene->find_child("EnemyR*", true, false), runtime);
	const TypedArray<Node> found = scene->find_children("", "Node");
	ASSERT_EQ(found.size(), 3);
	EXPECT_EQ(Object::cast_to<Node>(found[0]), e2);
	EXPECT_EQ(Object::cast_to<Node>(found[1]), deep);
	EXPECT_EQ(Object::cast_to<Node>(found[2]), e3);
}

TEST_F(NodeNamesTest, TreeStrings) {
	Node *r = named("R");
	Node *a = named("A");
	Node *b = named("B");
	Node *c = named("C");
	r->add_child(a);
	r->add_child(b);
	a->add_child(c);
	EXPECT_EQ(r->get_tree_string(), ".\nA\nA/C\nB\n");
	const String expected = String::utf8(" ┖╴R\n    ┠╴A\n    ┃  ┖╴C\n    ┖╴B\n");
	EXPECT_EQ(r->get_tree_string_pretty(), expected);
	memdelete(r);
}

TEST_F(NodeNamesTest, ReparentKeepsOwnersBelowTheSameOwner) {
	Node *scene = named("Scene");
	Node *from = named("From");
	Node *to = named("To");
	Node *moved = named("Moved");
	Node *inner = named("Inner");
	scene->add_child(from);
	scene->add_child(to);
	from->add_child(moved);
	moved->add_child(inner);
	root()->add_child(scene);
	for (Node *n : {from, to, moved, inner}) {
		n->set_owner(scene);
	}
	moved->reparent(to);
	EXPECT_EQ(moved->get_parent(), to);
	EXPECT_EQ(moved->get_owner(), scene);
	EXPECT_EQ(inner->get_owner(), scene);

	// Moving out from under the owner drops the owner.
	moved->reparent(root());
	EXPECT_EQ(moved->get_owner(), nullptr);

	ErrorCapture capture;
	to->set_owner(inner);
	EXPECT_EQ(to->get_owner(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid owner. Owner must be an ancestor in the tree.");
}

TEST_F(NodeNamesTest, ReplacingAnInternalChildKeepsItsSection) {
	Node *p = named("P");
	Node *ext = named("Ext");
	Node *front0 = named("Front0");
	Node *front1 = named("Front1");
	p->add_child(ext);
	p->add_child(front0, false, Node::INTERNAL_MODE_FRONT);
	p->add_child(front1, false, Node::INTERNAL_MODE_FRONT);
	Node *replacement = named("New");
	front0->replace_by(replacement);
	EXPECT_EQ(replacement->get_parent(), p);
	EXPECT_EQ(replacement->get_internal_mode(), Node::INTERNAL_MODE_FRONT);
	EXPECT_EQ(p->get_child(0, true), replacement);
	EXPECT_EQ(p->get_child(1, true), front1);
	EXPECT_EQ(p->get_child_count(false), 1);
	EXPECT_EQ(front0->get_parent(), nullptr);
	memdelete(front0);
	memdelete(p);
}

TEST_F(NodeNamesTest, ReplaceByMovesChildrenAndOwners) {
	Node *scene = named("Scene");
	Node *old = named("Old");
	Node *kid = named("Kid");
	scene->add_child(named("First"));
	scene->add_child(old);
	scene->add_child(named("Last"));
	old->add_child(kid);
	root()->add_child(scene);
	old->set_owner(scene);
	kid->set_owner(old);
	old->add_to_group("g", true);
	Node *replacement = named("Fresh");
	old->replace_by(replacement, true);
	EXPECT_EQ(scene->get_child(1), replacement);
	EXPECT_EQ(kid->get_parent(), replacement);
	EXPECT_EQ(kid->get_owner(), replacement);
	EXPECT_EQ(replacement->get_owner(), scene);
	EXPECT_TRUE(replacement->is_in_group("g"));
	memdelete(old);
}

TEST_F(NodeNamesTest, DuplicateCopiesTheSubtreeGroupsAndNames) {
	Node *r = named("R");
	Node *a = named("A");
	Node *b = named("B");
	r->add_child(a);
	r->add_child(b);
	r->add_to_group("keep", true);
	b->add_to_group("other");
	Node *dup = r->duplicate();
	ASSERT_NE(dup, nullptr);
	EXPECT_EQ(String(dup->get_name()), "R");
	EXPECT_EQ(dup->get_child_count(), 2);
	EXPECT_EQ(String(dup->get_child(0)->get_name()), "A");
	EXPECT_EQ(String(dup->get_child(1)->get_name()), "B");
	EXPECT_TRUE(dup->is_in_group("keep"));
	EXPECT_TRUE(dup->get_child(1)->is_in_group("other"));
	EXPECT_EQ(dup->get_parent(), nullptr);
	Node *no_groups = r->duplicate(Node::DUPLICATE_SIGNALS);
	EXPECT_FALSE(no_groups->is_in_group("keep"));
	memdelete(no_groups);
	memdelete(dup);
	memdelete(r);
}

} // namespace
