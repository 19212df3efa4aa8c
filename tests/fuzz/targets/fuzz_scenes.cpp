// Readers of scene files from a pack: the text scene reader (followed by
// instantiation of what it accepts) and the scene dictionary of binary
// scenes (the words of its node and connection records).

#include "tests/fuzz/fuzz_targets.h"

#include "core/io/file_access.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include <cstring>

namespace fuzz {

static void setup_scene_classes() {
	static bool done = false;
	if (!done) {
		register_resource_classes();
		register_scene_types();
		done = true;
	}
}

static void instantiate_and_free(const Ref<PackedScene> &p_scene) {
	if (p_scene.is_valid()) {
		if (Node *root = p_scene->instantiate()) {
			memdelete(root);
		}
	}
}

void scene_text(const uint8_t *p_data, size_t p_size) {
	setup_scene_classes();
	const char *path = scratch_path("tscn");
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8(path), FileAccess::READ);
	if (f.is_null()) {
		return;
	}
	Ref<PackedScene> scene;
	{
		TextResourceReader reader;
		reader.start(f, "res://fuzz.tscn");
		if (reader.load() == OK) {
			scene = Ref<PackedScene>(Object::cast_to<PackedScene>(reader.get_resource().ptr()));
		}
	}
	instantiate_and_free(scene);
}

// Input: u8 name count, u8 value count, then the node words and, after a
// 0x7FFF7FFF marker, the connection words; counts come from the words.
void scene_bundle(const uint8_t *p_data, size_t p_size) {
	setup_scene_classes();
	if (p_size < 4) {
		return;
	}
	PackedStringArray names;
	const char *const pool[] = {"Node", "Main", "A", "ready", "queue_free", "B", "process_mode", "Resource"};
	for (int i = 0; i < p_data[0] % 16; i++) {
		names.push_back(pool[i % 8]);
	}
	Array variants;
	for (int i = 0; i < p_data[1] % 8; i++) {
		variants.push_back(i % 2 ? Variant(i) : Variant("res://missing.scn"));
	}
	PackedInt32Array nodes, conns;
	bool in_conns = false;
	for (size_t at = 4; at + 4 <= p_size; at += 4) {
		int32_t word;
		memcpy(&word, p_data + at, 4);
		if (word == 0x7FFF7FFF) {
			in_conns = true;
			continue;
		}
		(in_conns ? conns : nodes).push_back(word);
	}
	Dictionary d;
	d["names"] = names;
	d["variants"] = variants;
	d["node_count"] = int(p_data[2] % 16);
	d["nodes"] = nodes;
	d["conn_count"] = int(p_data[3] % 8);
	d["conns"] = conns;
	d["version"] = 3;
	Ref<PackedScene> scene = Ref<PackedScene>::instantiate();
	scene->get_state()->set_bundled_scene(d);
	instantiate_and_free(scene);
}

} // namespace fuzz
