#include "scene/main/node.h"

#include "tests/scene/scene_test_utils.h"

namespace {

class NodeBindingsTest : public SceneTreeFixture {};

TEST_F(NodeBindingsTest, ConstantsAndEnumerationsAreRegistered) {
	const struct {
		const char *name;
		int64_t value;
		const char *enumeration;
	} cases[] = {
	    {"NOTIFICATION_ENTER_TREE", 10, ""},
	    {"NOTIFICATION_INTERNAL_PROCESS", 25, ""},
	    {"NOTIFICATION_ACCESSIBILITY_INVALIDATE", 3001, ""},
	    {"PROCESS_MODE_DISABLED", 4, "ProcessMode"},
	    {"FLAG_PROCESS_THREAD_MESSAGES_ALL", 3, "ProcessThreadMessages"},
	    {"DUPLICATE_DEFAULT", 15, "DuplicateFlags"},
	    {"INTERNAL_MODE_BACK", 2, "InternalMode"},
	    {"AUTO_TRANSLATE_MODE_DISABLED", 2, "AutoTranslateMode"},
	};
	for (const auto &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Node", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(String(ClassDB::get_integer_constant_enum("Node", c.name)), c.enumeration) << c.name;
	}
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Node", "ProcessThreadMessages"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Node", "DuplicateFlags"));
}

TEST_F(NodeBindingsTest, SignalsAndPropertiesFollowTheirTables) {
	List<MethodInfo> signals;
	ClassDB::get_signal_list("Node", &signals, true);
	std::vector<std::string> names;
	for (const MethodInfo &m : signals) {
		names.push_back(u8(m.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{"ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree", "child_exiting_tree", "child_order_changed", "replacing_by", "editor_description_changed", "editor_state_changed"}));

	Node *n = memnew(Node);
	List<PropertyInfo> list;
	n->get_property_list(&list);
	std::vector<std::string> shown;
	for (const PropertyInfo &p : list) {
		if (p.name == "process_thread_group_order" || p.name == "process_thread_messages") {
			EXPECT_EQ(p.usage, 0u) << u8(p.name);
		}
		shown.push_back(u8(p.name));
	}
	const auto at = [&](const char *p_name) { return std::find(shown.begin(), shown.end(), p_name) - shown.begin(); };
	EXPECT_LT(at("Node"), at("name"));
	EXPECT_LT(at("name"), at("Process"));
	EXPECT_LT(at("Process"), at("process_mode"));
	EXPECT_LT(at("Thread Group"), at("process_thread_group"));
	EXPECT_LT(at("process_thread_messages"), at("physics_interpolation_mode"));
	EXPECT_LT(at("auto_translate_mode"), at("editor_description"));

	n->set("process_priority", 7);
	EXPECT_EQ(n->get_process_priority(), 7);
	n->set("name", "ByProperty");
	EXPECT_EQ(String(n->get_name()), "ByProperty");
	memdelete(n);
}

// A Variant may still carry the pointer of a node freed since: the bound
// call must see no object, not read the freed one.
TEST_F(NodeBindingsTest, AFreedNodeArgumentCountsAsMissing) {
	Node *a = memnew(Node);
	Node *freed = memnew(Node);
	a->add_child(freed);
	const Variant stale = freed;
	memdelete(freed);
	const Variant *args[1] = {&stale};
	Callable::CallError ce;
	ErrorCapture capture;
	const Variant result = a->callp("is_ancestor_of", args, 1, ce);
	EXPECT_EQ(result, Variant(false));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_node\" is null.");
	memdelete(a);
}

TEST_F(NodeBindingsTest, QueueFreeDeletesAtTheEndOfTheFrame) {
	Node *n = memnew(Node);
	root()->add_child(n);
	const ObjectID id = n->get_instance_id();
	n->queue_free();
	EXPECT_TRUE(n->is_queued_for_deletion());
	EXPECT_EQ(ObjectDB::get_instance(id), n);
	tree->process(0.0);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(root()->get_child_count(), 0);
}

TEST_F(NodeBindingsTest, ProcessingFollowsFlagsPrioritiesAndPause) {
	std::vector<LogNode *> nodes;
	for (const char *name : {"Low", "High"}) {
		LogNode *n = make_log_node(name, &log);
		n->set_process(true);
		nodes.push_back(n);
	}
	nodes[1]->set_process_priority(-5);
	for (LogNode *n : nodes) {
		root()->add_child(n);
	}
	log.clear();
	tree->process(0.5);
	EXPECT_EQ(log, (std::vector<std::string>{"High:process", "Low:process"}));
	EXPECT_DOUBLE_EQ(nodes[0]->get_process_delta_time(), 0.5);

	log.clear();
	nodes[1]->set_process(false);
	nodes[0]->set_physics_process(true);
	tree->process(0.5);
	tree->physics_process(0.25);
	EXPECT_EQ(log, (std::vector<std::string>{"Low:process", "Low:physics"}));

	log.clear();
	tree->set_pause(true);
	tree->process(0.5);
	EXPECT_EQ(log, (std::vector<std::string>{"Low:paused", "High:paused"}));
	tree->set_pause(false);

	ErrorCapture capture;
	nodes[0]->add_to_group("");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot add node 'Low' to a group with an empty name.");
	nodes[0]->add_to_group("g", true);
	nodes[0]->add_to_group("g", false);
	EXPECT_EQ(nodes[0]->get_persistent_group_count(), 1);
}

} // namespace
