#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_utility.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/server_resource.h"
#include "tests/scene/scene_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_packed_scene {

// The worked example: a Node2D root "Main" and a Sprite2D child "Icon"
// owned by it with position (10, 20).
Ref<SceneState> worked_example() {
	Ref<SceneState> state = Ref<SceneState>::instantiate();
	const int main_name = state->add_name("Main");
	const int node2d = state->add_name("Node2D");
	const int icon = state->add_name("Icon");
	const int position = state->add_name("position");
	const int sprite = state->add_name("Sprite2D");
	const int value = state->add_value(Vector2(10, 20));
	state->add_node(-1, -1, node2d, main_name, -1, -1, 11);
	const int child = state->add_node(0, 0, sprite, icon, -1, -1, 12);
	state->add_node_property(child, position, value);
	return state;
}

TEST(SceneDictionaryTest, WorkedExamplePacksToTheDocumentedWords) {
	Ref<SceneState> state = worked_example();
	Dictionary d = state->get_bundled_scene();
	const PackedInt32Array nodes = d["nodes"];
	EXPECT_EQ(to_std(nodes), (std::vector<int32_t>{-1, -1, 1, 0, -1, 0, 0, 0, 0, 4, 2, -1, 1, 3, 0, 0}));
	EXPECT_EQ(int(d["node_count"]), 2);
	EXPECT_EQ(int(d["conn_count"]), 0);
	EXPECT_EQ(int(d["version"]), 3);
	EXPECT_FALSE(d.has("base_scene"));
	std::vector<std::string> keys;
	for (const Variant &k : d.keys()) {
		keys.push_back(u8(String(k)));
	}
	EXPECT_EQ(keys, (std::vector<std::string>{"names", "variants", "node_count", "nodes", "node_ids", "conn_count", "conns", "node_paths", "id_paths", "editable_instances", "version"}));

	// The persistent ready connection of the example.
	const int method = state->add_name("on_icon_ready");
	const int signal = state->add_name("ready");
	state->add_connection(1, 0, signal, method, Object::CONNECT_PERSIST, 0, Vector<int>());
	d = state->get_bundled_scene();
	EXPECT_EQ(to_std(PackedInt32Array(d["conns"])), (std::vector<int32_t>{1, 0, 6, 5, 2, 0, 0}));
}

TEST(SceneDictionaryTest, ReadingBackGivesTheSameTablesAndALargeIndexComesBackAsNone) {
	Ref<SceneState> state = worked_example();
	const int extra = state->add_node(0, 0, 1, 2, -1, 20000);
	state->add_node_group(extra, 0);
	const int b = state->add_value(true);
	state->add_connection(1, 0, 0, 2, 2, 1, {b});
	Ref<SceneState> copy = Ref<SceneState>::instantiate();
	copy->set_bundled_scene(state->get_bundled_scene());
	ASSERT_EQ(copy->get_node_count(), 3);
	EXPECT_EQ(copy->get_node_index(2), -1);
	EXPECT_EQ(String(copy->get_node_type(1)), "Sprite2D");
	EXPECT_EQ(copy->get_node_property_value(1, 0), Variant(Vector2(10, 20)));
	EXPECT_EQ(String(copy->get_node_path(1)), "./Icon");
	EXPECT_EQ(copy->get_node_groups(2).size(), 1);
	EXPECT_EQ(copy->get_connection_unbinds(0), 1);
	ASSERT_EQ(copy->get_connection_binds(0).size(), 1);
	EXPECT_EQ(copy->get_connection_binds(0)[0], Variant(true));
	EXPECT_EQ(copy->get_node_unique_id(1), 12);
}

// Dictionaries a damaged file gives: each must be refused whole, with its
// report, leaving the state as it was.
struct BadBundle {
	const char *name;
	void (*damage)(Dictionary &);
	const char *error;
};

const BadBundle bad_bundles[] = {
    {"MissingNames", [](Dictionary &d) { d.erase("names"); }, "Condition \"!p_dictionary.has(\"names\")\" is true."},
    {"MissingConns", [](Dictionary &d) { d.erase("conns"); }, "Condition \"!p_dictionary.has(\"conns\")\" is true."},
    {"VersionFour", [](Dictionary &d) { d["version"] = 4; }, "Save format version too new."},
    {"NodesShorterThanCount", [](Dictionary &d) { d["node_count"] = 40; }, "Condition \"snodes.size() < node_count\" is true."},
    {"RecordPastTheEnd", [](Dictionary &d) { d["node_count"] = 3; }, "Corrupt scene: node record 2 runs past the end of the node array."},
    {"NameIndexOutOfRange", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[10] = 99; d["nodes"] = n; }, "Corrupt scene: node 1 has name index 99 of 5 names."},
    {"TypeIndexOutOfRange", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[9] = -5; d["nodes"] = n; }, "Corrupt scene: node 1 has class index -5 of 5 names."},
    {"PropertyNameOutOfRange", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[13] = 7; d["nodes"] = n; }, "Corrupt scene: node 1 has a property with name index 7 and value index 0."},
    {"PropertyValueOutOfRange", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[14] = 7; d["nodes"] = n; }, "Corrupt scene: node 1 has a property with name index 3 and value index 7."},
    {"InstanceOutOfRange", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[11] = 5; d["nodes"] = n; }, "Corrupt scene: node 1 has instance index 5 of 1 values."},
    {"ParentAfterChild", [](Dictionary &d) { PackedInt32Array n = d["nodes"]; n.write[7] = 1; d["nodes"] = n; }, "Corrupt scene: node 1 has parent reference 1."},
    {"ConnectionMethodOutOfRange", [](Dictionary &d) { d["conn_count"] = 1; d["conns"] = PackedInt32Array({ 1, 0, 0, 77, 2, 0, 0 }); }, "Corrupt scene: connection 0 refers outside the scene's tables."},
    {"BindPastTheEnd", [](Dictionary &d) { d["conn_count"] = 1; d["conns"] = PackedInt32Array({ 1, 0, 0, 1, 2, 9, 0 }); }, "Corrupt scene: connection record 0 runs past the end of the connection array."},
    {"NegativeNodeCount", [](Dictionary &d) { d["node_count"] = -1; }, "Corrupt scene: negative node or connection count."},
};

class BadBundleTest : public testing::TestWithParam<BadBundle> {};

TEST_P(BadBundleTest, IsRefusedWholeAndLeavesTheStateAsItWas) {
	Dictionary d = worked_example()->get_bundled_scene();
	GetParam().damage(d);
	Ref<SceneState> state = worked_example();
	const Dictionary before = state->get_bundled_scene();
	ErrorCapture capture;
	state->set_bundled_scene(d);
	ASSERT_GE(capture.count(), 1u);
	const ErrorReport &report = capture.reports[0];
	EXPECT_EQ(report.message.empty() ? report.error : report.message, GetParam().error);
	EXPECT_EQ(state->get_bundled_scene(), before);
}

INSTANTIATE_TEST_SUITE_P(Damage, BadBundleTest, testing::ValuesIn(bad_bundles), [](const auto &p_info) { return std::string(p_info.param.name); });

TEST(SceneDictionaryTest, OlderVersionsHaveNoUnbindCountAndStringVersionsCount) {
	Dictionary d = worked_example()->get_bundled_scene();
	d.erase("version");
	d["conn_count"] = 1;
	d["conns"] = PackedInt32Array({1, 0, 0, 1, 2, 0});
	Ref<SceneState> state = Ref<SceneState>::instantiate();
	state->set_bundled_scene(d);
	EXPECT_EQ(state->get_connection_count(), 1);
	EXPECT_EQ(state->get_connection_unbinds(0), 0);

	d["version"] = "3";
	d["conns"] = PackedInt32Array({1, 0, 0, 1, 2, 0, 4});
	state->set_bundled_scene(d);
	EXPECT_EQ(state->get_connection_unbinds(0), 4);
}

TEST(SceneStateTest, PathsPlaceholdersAndBuildingChecks) {
	Ref<SceneState> state = worked_example();
	EXPECT_EQ(String(state->get_node_path(0)), ".");
	EXPECT_EQ(String(state->get_node_path(0, true)), "");
	EXPECT_EQ(String(state->get_node_path(1, true)), ".");
	const int ext = state->add_node_path(NodePath("Sub/Inner"));
	const int child = state->add_node(ext, 0, 1, 2, -1, -1);
	EXPECT_EQ(String(state->get_node_path(child)), "Sub/Inner/Icon");
	state->add_value("res://later.tscn");
	const int ph = state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, 2, 0x40000001, -1);
	EXPECT_TRUE(state->is_node_instance_placeholder(ph));
	EXPECT_TRUE(state->get_node_instance(ph).is_null());
	EXPECT_EQ(state->get_node_instance_placeholder(ph), "res://later.tscn");
	EXPECT_EQ(String(state->get_node_type(ph)), "");

	ErrorCapture capture;
	state->add_connection(0, 1, 0, 0, 0, 0, {2});
	EXPECT_EQ(state->get_connection_count(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_binds[i] = 2 is out of bounds (variants.size() = 2).");
	state->set_path("res://x.tscn");
	state->clear();
	EXPECT_EQ(state->get_path(), "res://x.tscn");
	EXPECT_EQ(state->get_node_count(), 0);
}

// A node whose method the scene's connection calls.
class Receiver : public Node {
	VNCLASS(Receiver, Node);

public:
	Array calls;
	void take(const Variant &p_value) { calls.push_back(p_value); }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("take", "value"), &Receiver::take); }
};

class InstantiateTest : public testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<Receiver>(); }
};

TEST_F(InstantiateTest, BuildsTheTreeWithGroupsOwnersConnectionsAndSceneLocalCopies) {
	Ref<SceneState> state = Ref<SceneState>::instantiate();
	const int node = state->add_name("Node");
	const int receiver = state->add_name("Receiver");
	const int r = state->add_name("metadata/r");
	Ref<Environment> shared = Ref<Environment>::instantiate();
	shared->set_local_to_scene(true);
	const int res = state->add_value(shared);
	state->add_node(-1, -1, node, state->add_name("Main"), -1, -1);
	const int a = state->add_node(0, 0, node, state->add_name("A"), -1, -1);
	state->add_node_group(a, state->add_name("g1"));
	state->add_node_property(a, r, res);
	const int t = state->add_node(0, 0, receiver, state->add_name("T"), -1, 0);
	state->add_node_property(t, r, res);
	state->add_connection(a, t, state->add_name("renamed"), state->add_name("take"), 0, 0, {state->add_value(7)});
	Ref<PackedScene> scene = Ref<PackedScene>::instantiate();
	scene->get_state()->set_bundled_scene(state->get_bundled_scene());

	Node *first = scene->instantiate();
	Node *second = scene->instantiate();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	Node *fa = first->get_node_or_null(NodePath("A"));
	Receiver *ft = Object::cast_to<Receiver>(first->get_node_or_null(NodePath("T")));
	ASSERT_TRUE(fa && ft);
	EXPECT_EQ(first->get_child(0), ft) << "the stored index moves T first";
	EXPECT_EQ(fa->get_owner(), first);
	EXPECT_TRUE(fa->is_in_group("g1"));
	const Ref<Resource> copy = fa->get_meta("r");
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, Ref<Resource>(shared)) << "a scene-local resource is copied";
	EXPECT_EQ(Ref<Resource>(ft->get_meta("r")), copy) << "and shared within one instance";
	EXPECT_NE(Ref<Resource>(second->get_node_or_null(NodePath("A"))->get_meta("r")), copy);

	fa->emit_signal("renamed");
	ASSERT_EQ(ft->calls.size(), 1);
	EXPECT_EQ(ft->calls[0], Variant(7));
	memdelete(first);
	memdelete(second);
}

TEST_F(InstantiateTest, DuplicateSiblingNamesAreRenamedNotReplaced) {
	Ref<SceneState> state = Ref<SceneState>::instantiate();
	const int node = state->add_name("Node");
	const int twin = state->add_name("Twin");
	state->add_node(-1, -1, node, state->add_name("Main"), -1, -1);
	state->add_node(0, 0, node, twin, -1, -1);
	state->add_node(0, 0, node, twin, -1, -1);
	ErrorCapture capture;
	Node *root = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(root->get_child_count(), 2);
	EXPECT_NE(root->get_child(0)->get_name(), root->get_child(1)->get_name());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Node name \"Twin\" is used twice under \"Main\"; the later node is renamed.");
	// Removing the renamed one leaves the first under its own name.
	Node *second = root->get_child(1);
	root->remove_child(second);
	memdelete(second);
	EXPECT_EQ(root->get_node_or_null(NodePath("Twin")), root->get_child(0));
	memdelete(root);
}

// Classes a file names for its nodes: only Node classes are ever built.
struct TypeCase {
	const char *type;
	const char *warning;
};

TEST_F(InstantiateTest, ClassesThatAreNotNodesBecomePlainNodesWithoutBeingBuilt) {
	const TypeCase cases[] = {
	    {"SceneTree", "Node Odd of type SceneTree cannot be created. A placeholder will be created instead."},
	    {"Resource", "Node Odd of type Resource cannot be created. A placeholder will be created instead."},
	    {"NoSuchClass", "Node Odd of type NoSuchClass cannot be created. A placeholder will be created instead."},
	};
	for (const TypeCase &c : cases) {
		Ref<SceneState> state = Ref<SceneState>::instantiate();
		state->add_node(-1, -1, state->add_name("Node"), state->add_name("Main"), -1, -1);
		state->add_node(0, 0, state->add_name(c.type), state->add_name("Odd"), -1, -1);
		ErrorCapture capture;
		Node *root = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
		ASSERT_NE(root, nullptr) << c.type;
		EXPECT_EQ(String(root->get_child(0)->get_class_name()), "Node");
		ASSERT_EQ(capture.count(), 1u) << c.type;
		EXPECT_EQ(capture.reports[0].error, c.warning);
		memdelete(root);
	}
}

TEST_F(InstantiateTest, FailingPartWayFreesWhatWasBuiltAndReports) {
	struct Case {
		const char *name;
		int child_parent;
		int root_parent;
		const char *error;
	};
	const Case cases[] = {
	    {"ChildWithoutParent", -1, -1, "Invalid scene: node B does not specify its parent node."},
	    {"RootWithParent", 0, 0, "Invalid scene: root node Main cannot specify a parent node."},
	};
	for (const Case &c : cases) {
		Ref<SceneState> state = Ref<SceneState>::instantiate();
		const int node = state->add_name("Node");
		state->add_node(c.root_parent, -1, node, state->add_name("Main"), -1, -1);
		state->add_node(0, 0, node, state->add_name("A"), -1, -1);
		state->add_node(c.child_parent, 0, node, state->add_name("B"), -1, -1);
		ErrorCapture capture;
		EXPECT_EQ(state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED), nullptr) << c.name;
		ASSERT_GE(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error);
	}
	// The leak checker of the test run sees any node left behind.
}

TEST_F(InstantiateTest, FrontRefusesEditStatesAndEmptyScenes) {
	Ref<PackedScene> scene = Ref<PackedScene>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(scene->instantiate(PackedScene::GEN_EDIT_STATE_MAIN), nullptr);
	EXPECT_EQ(scene->instantiate(), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Edit state is only for editors, does not work without tools compiled.");
	EXPECT_EQ(capture.reports[1].message, "Failed to instantiate scene state of \"\", node count is 0. Make sure the PackedScene resource is valid.");
}

} // namespace test_packed_scene
