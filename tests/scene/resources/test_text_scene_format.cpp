#include "core/io/json.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/resource_format_text_saver.h"
#include "tests/scene/resources/scene_project_fixture.h"

namespace test_text_scene_format {

Ref<PackedScene> load_scene(const String &p_path) {
	const Ref<Resource> res = ResourceLoader::load(p_path);
	return Ref<PackedScene>(Object::cast_to<PackedScene>(res.ptr()));
}

TEST_F(SceneProjectTest, FixtureSceneLoadsWithItsBinaryChildAndInstantiates) {
	make_fixture_project();
	Ref<PackedScene> scene = load_scene("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *root = scene->instantiate();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(String(root->get_name()), "Main");
	EXPECT_EQ(root->get_scene_file_path(), "res://main.tscn");
	EXPECT_EQ(int(root->get("process_mode")), 3);
	Node *a = root->get_node_or_null(NodePath("A"));
	Node *t = root->get_node_or_null(NodePath("T"));
	Node *grandchild = root->get_node_or_null(NodePath("Child/Grandchild"));
	ASSERT_TRUE(a && t && grandchild);
	EXPECT_TRUE(a->is_in_group("g1") && a->is_in_group("g2"));
	EXPECT_TRUE(a->is_unique_name_in_owner());
	EXPECT_EQ(int(t->get("process_thread_group")), 2);
	EXPECT_EQ(root->get_node_or_null(NodePath("Child"))->get_scene_file_path(), "res://child.scn");

	const Ref<Resource> local = a->get_meta("r");
	ASSERT_TRUE(local.is_valid());
	EXPECT_EQ(local->get_name(), "shared");
	const Ref<SceneState> state = scene->get_state();
	const Ref<Resource> stored = state->get_node_property_value(1, 1);
	EXPECT_NE(local, stored) << "the node holds a scene-local copy";

	Vector<Object::Connection> list;
	a->get_signal_connection_list("ready", &list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list[0].callable.get_object(), t);
	memdelete(root);
}

// Files a damaged or hostile pack might hold, each refused with its text.
struct BadText {
	const char *name;
	const char *text;
	Error error;
	const char *report;
};

const BadText bad_texts[] = {
    {"FormatFive", "[vn_scene format=5]\n\n[node name=\"Main\" type=\"Node\"]\n", ERR_FILE_UNRECOGNIZED, "res://bad.tscn:1 - Parse Error: Saved with newer format version."},
    {"ResourceWithoutType", "[vn_resource format=3]\n\n[resource]\n", ERR_PARSE_ERROR, "res://bad.tscn:1 - Parse Error: Missing 'type' field in 'vn_resource' tag."},
    {"UnknownHeader", "[vn_thing format=3]\n", ERR_PARSE_ERROR, "res://bad.tscn:1 - Parse Error: Unrecognized file type 'vn_thing'."},
    {"NodeWithoutName", "[vn_scene format=3]\n\n[node type=\"Node\"]\n", ERR_FILE_CORRUPT, "res://bad.tscn:3 - Parse Error: Missing 'name' field in node tag."},
    {"NodeWithEmptyName", "[vn_scene format=3]\n\n[node name=\"\" type=\"Node\"]\n", ERR_PARSE_ERROR, "res://bad.tscn:3 - Parse Error: Empty 'name' field in node tag."},
    {"PlaceholderOnFirstNode", "[vn_scene format=3]\n\n[node name=\"Main\" instance_placeholder=\"res://x.tscn\"]\n", ERR_FILE_CORRUPT, "res://bad.tscn:3 - Parse Error: Instance Placeholder can't be used for inheritance."},
    {"SubResourceUsedBeforeDefinition", "[vn_scene format=3]\n\n[sub_resource type=\"Resource\" id=\"a\"]\nnext = SubResource(\"b\")\n\n[sub_resource type=\"Resource\" id=\"b\"]\n\n[node name=\"Main\" type=\"Node\"]\n", ERR_INVALID_PARAMETER, "Condition \"!self->internal_resources.has(id)\" is true. Returning: ERR_INVALID_PARAMETER"},
    {"SubResourceThatIsNotAResource", "[vn_scene format=3]\n\n[sub_resource type=\"SceneTree\" id=\"a\"]\n\n[node name=\"Main\" type=\"Node\"]\n", ERR_FILE_CORRUPT, "res://bad.tscn:3 - Parse Error: Can't create sub resource of type 'SceneTree'."},
    {"ExtResourceOutsideTheProject", "[vn_scene format=3]\n\n[ext_resource type=\"PackedScene\" path=\"res://../secret.scn\" id=\"1\"]\n\n[node name=\"Main\" type=\"Node\"]\n", ERR_FILE_CORRUPT, "res://bad.tscn:3 - Parse Error: [ext_resource] path leaves the project: res://../secret.scn."},
    {"OnlyAHeader", "[vn_scene format=3]\n", ERR_FILE_CORRUPT, "res://bad.tscn:2 - Parse Error: Unexpected end of file."},
};

class BadTextTest : public SceneProjectTest, public testing::WithParamInterface<BadText> {};

TEST_P(BadTextTest, IsRefusedWithItsReport) {
	const BadText &c = GetParam();
	write("bad.tscn", c.text);
	Error err = OK;
	ErrorCapture capture;
	Ref<Resource> res = ResourceLoader::load("res://bad.tscn", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_TRUE(res.is_null());
	EXPECT_EQ(err, c.error) << error_names[err];
	std::vector<std::string> texts;
	for (const ErrorReport &r : capture.reports) {
		texts.push_back(r.message.empty() ? r.error : r.message);
	}
	EXPECT_NE(std::find(texts.begin(), texts.end(), c.report), texts.end()) << testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(Files, BadTextTest, testing::ValuesIn(bad_texts), [](const auto &p_info) { return std::string(p_info.param.name); });

TEST_F(SceneProjectTest, AStrayAssignmentDoesNotRepeatTheNodeBeforeIt) {
	// "= 5" after a node's entries once re-handled the node tag.
	write("stray.tscn", "[vn_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"A\" type=\"Node\" parent=\".\"]\nx = 1\n");
	Ref<PackedScene> scene = load_scene("res://stray.tscn");
	ASSERT_TRUE(scene.is_valid());
	EXPECT_EQ(scene->get_state()->get_node_count(), 2);
}

TEST_F(SceneProjectTest, MinimalFileAndConnectionDefaults) {
	write("min.tscn", "[vn_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"B\" parent=\".\" type=\"Node\"]\n\n[connection signal=\"ready\" from=\"B\" to=\".\" method=\"queue_free\"]\n");
	Ref<PackedScene> scene = load_scene("res://min.tscn");
	ASSERT_TRUE(scene.is_valid());
	const Ref<SceneState> state = scene->get_state();
	ASSERT_EQ(state->get_connection_count(), 1);
	EXPECT_EQ(state->get_connection_flags(0), int(Object::CONNECT_PERSIST));
	EXPECT_EQ(String(state->get_connection_source(0)), "B");
	EXPECT_EQ(String(state->get_node_owner_path(1)), ".");
}

} // namespace test_text_scene_format

namespace test_text_scene_format {

// The demo pack ships child.scn as the binary saver writes child.tscn; the
// committed bytes must stay what the saver makes. VANTOR_WRITE_FIXTURES=1
// rewrites them.
TEST_F(SceneProjectTest, CommittedBinaryChildIsWhatTheSaverWrites) {
	make_fixture_project();
	std::ifstream made(root + "/child.scn", std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
	const std::string committed_path = std::string(VANTOR_TEST_DATA_DIR) + "/scenes/child.scn";
	if (std::getenv("VANTOR_WRITE_FIXTURES")) {
		std::ofstream(committed_path, std::ios::binary) << bytes;
	}
	std::ifstream committed(committed_path, std::ios::binary);
	const std::string expected((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
	EXPECT_EQ(bytes, expected);
}

} // namespace test_text_scene_format

namespace test_text_scene_format {

// The scene as the independent reader prints it: one line per node and
// per connection, paths without a leading "./".
std::string plain_path(const String &p_path) {
	std::string path = u8(p_path);
	while (path.rfind("./", 0) == 0) {
		path = path.substr(2);
	}
	return path.empty() ? "-" : path;
}

std::string engine_lines(const Ref<SceneState> &p_state) {
	std::string out;
	for (int i = 0; i < p_state->get_node_count(); i++) {
		std::string groups;
		for (const StringName &g : p_state->get_node_groups(i)) {
			groups += (groups.empty() ? "" : ",") + u8(String(g));
		}
		const String type = p_state->get_node_type(i);
		out += "node " + u8(String(p_state->get_node_name(i))) + " " + (type.is_empty() ? "-" : u8(type)) + " " + plain_path(p_state->get_node_path(i, true)) + " " + (groups.empty() ? "-" : groups) + "\n";
	}
	for (int i = 0; i < p_state->get_connection_count(); i++) {
		const String binds = JSON::stringify(p_state->get_connection_binds(i), "", false);
		out += "connection " + u8(String(p_state->get_connection_signal(i))) + " " + plain_path(p_state->get_connection_source(i)) + " " + plain_path(p_state->get_connection_target(i)) + " " + u8(String(p_state->get_connection_method(i))) + " " + std::to_string(p_state->get_connection_flags(i)) + " " + u8(binds) + "\n";
	}
	return out;
}

std::string python_lines(const std::string &p_file) {
	const std::string command = "python3 " VANTOR_TEST_DATA_DIR "/scenes/read_scene.py " + p_file;
	FILE *pipe = popen(command.c_str(), "r");
	std::string out;
	char buffer[4096];
	size_t n;
	while (pipe && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		out.append(buffer, n);
	}
	if (pipe) {
		pclose(pipe);
	}
	return out;
}

// Both formats against the independent reader, both ways: files the engine
// wrote (child.scn) or reads (main.tscn) read by python, and a text scene
// python wrote read by the engine.
TEST_F(SceneProjectTest, IndependentReaderSeesTheScenesTheEngineSees) {
	make_fixture_project();
	ASSERT_EQ(std::system(("python3 " VANTOR_TEST_DATA_DIR "/scenes/read_scene.py --write " + root + "/python.tscn").c_str()), 0);
	for (const char *name : {"child.scn", "main.tscn", "python.tscn"}) {
		const Ref<PackedScene> scene = load_scene(String("res://") + name);
		ASSERT_TRUE(scene.is_valid()) << name;
		EXPECT_EQ(engine_lines(scene->get_state()), python_lines(root + "/" + name)) << name;
	}
}

} // namespace test_text_scene_format

namespace test_text_scene_format {

// Loading, writing and loading again keeps the scene as both readers see it,
// and a second write gives the same bytes.
TEST_F(SceneProjectTest, WrittenTextSceneReadsBackTheSame) {
	make_fixture_project();
	const Ref<PackedScene> scene = load_scene("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	ASSERT_EQ(ResourceSaver::save(Ref<Resource>(scene.ptr()), "res://copy.tscn"), OK);
	const std::string first = python_lines(root + "/copy.tscn");
	EXPECT_EQ(first, python_lines(root + "/main.tscn"));
	const Ref<PackedScene> copy = load_scene("res://copy.tscn");
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(engine_lines(copy->get_state()), engine_lines(scene->get_state()));
	const String text = ResourceFormatSaverText::write_text(Ref<Resource>(copy.ptr()), "res://copy.tscn");
	EXPECT_TRUE(text.begins_with("[vn_scene format=3]\n\n[ext_resource type=\"PackedScene\" path=\"res://child.scn\" id=\"1\"]\n"));
	EXPECT_TRUE(text.contains("[sub_resource type=\"Resource\" id=\"r1\"]\nresource_local_to_scene = true\nresource_name = \"shared\"\n"));
	EXPECT_TRUE(text.contains("[connection signal=\"ready\" from=\"A\" to=\"T\" method=\"set_process\" binds= [true]]")) << u8(text);
	EXPECT_FALSE(text.contains("\r"));
	EXPECT_EQ(text, ResourceFormatSaverText::write_text(Ref<Resource>(copy.ptr()), "res://copy.tscn"));
}

TEST_F(SceneProjectTest, MinimalSceneWritesTheMinimalFile) {
	Ref<PackedScene> scene = Ref<PackedScene>::instantiate();
	Ref<SceneState> state = scene->get_state();
	state->add_node(-1, -1, state->add_name("Node"), state->add_name("Main"), -1, -1);
	EXPECT_EQ(u8(ResourceFormatSaverText::write_text(Ref<Resource>(scene.ptr()), "res://min.tscn")), "[vn_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n");
}

} // namespace test_text_scene_format
