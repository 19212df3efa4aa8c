#pragma once

// Helpers for scene tests: a node that logs what reaches it, and a tree
// whose root lives for the test.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "tests/test_utils.h"

#include <string>
#include <vector>

// Logs "<name>:<what>" for the notifications a test follows, into a log
// shared by the nodes of one test.
class LogNode : public Node {
	VNCLASS(LogNode, Node);

public:
	std::vector<std::string> *log = nullptr;

	// Logs the node's own tree signals as "<name>:<signal>".
	void watch_signals() {
		connect("tree_entered", callable_mp(this, &LogNode::on_tree_entered));
		connect("tree_exiting", callable_mp(this, &LogNode::on_tree_exiting));
		connect("tree_exited", callable_mp(this, &LogNode::on_tree_exited));
		connect("child_entered_tree", callable_mp(this, &LogNode::on_child_entered));
	}
	void on_tree_entered() { record("tree_entered"); }
	void on_tree_exiting() { record("tree_exiting"); }
	void on_tree_exited() { record("tree_exited"); }
	void on_child_entered(Node *p_child) { record("child_entered:" + u8(String(p_child->get_name()))); }
	void record(const std::string &p_what) {
		if (log) {
			log->push_back(u8(String(get_name())) + ":" + p_what);
		}
	}

	static const char *what_name(int p_what) {
		switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			return "enter";
		case NOTIFICATION_EXIT_TREE:
			return "exit";
		case NOTIFICATION_READY:
			return "ready";
		case NOTIFICATION_POST_ENTER_TREE:
			return "post_enter";
		case NOTIFICATION_PARENTED:
			return "parented";
		case NOTIFICATION_UNPARENTED:
			return "unparented";
		case NOTIFICATION_PATH_RENAMED:
			return "path_renamed";
		case NOTIFICATION_PROCESS:
			return "process";
		case NOTIFICATION_PHYSICS_PROCESS:
			return "physics";
		case NOTIFICATION_PAUSED:
			return "paused";
		case NOTIFICATION_UNPAUSED:
			return "unpaused";
		default:
			return nullptr;
		}
	}

protected:
	void _notification(int p_what) {
		const char *name = what_name(p_what);
		if (log && name) {
			log->push_back(u8(String(get_name())) + ":" + name);
		}
	}

	static void _bind_methods() {}
};

inline LogNode *make_log_node(const char *p_name, std::vector<std::string> *p_log) {
	LogNode *node = memnew(LogNode);
	node->set_name(p_name);
	node->log = p_log;
	return node;
}

// A scene tree for one test; its root window is named "root".
class SceneTreeFixture : public testing::Test {
protected:
	SceneTree *tree = nullptr;
	// Outlives the tree, whose teardown still logs.
	std::vector<std::string> log;

	void SetUp() override {
		ClassDB::register_class<LogNode>();
		tree = memnew(SceneTree);
		tree->initialize();
	}
	void TearDown() override {
		memdelete(tree);
		tree = nullptr;
	}
	Window *root() const { return tree->get_root(); }
};
