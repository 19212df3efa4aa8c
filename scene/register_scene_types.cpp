#include "scene/register_scene_types.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/server_resource.h"
#include "scene/resources/style_box.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "scene/scene_string_names.h"
#include "scene/theme/theme.h"
#include "scene/theme/theme_db.h"

void register_scene_types() {
	OS *os = OS::get_singleton();
	if (os) {
		os->benchmark_begin_measure("Scene", "Register Types");
	}
	SceneStringNames::create();
	// Automatic child names are numbered from here on.
	Node::node_hrcr_count.store(1, std::memory_order_release);

	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		if (!settings->has_setting("editor/naming/node_name_num_separator")) {
			settings->set_setting("editor/naming/node_name_num_separator", 0);
		}
		if (!settings->has_setting("editor/naming/node_name_casing")) {
			settings->set_setting("editor/naming/node_name_casing", 0);
		}
	}

	ClassDB::register_class<Node>();
	ClassDB::register_abstract_class<Viewport>();
	ClassDB::register_class<Window>();
	ClassDB::register_class<SceneTree>();

	ClassDB::register_class<ThemeContext>();
	ClassDB::register_class<Theme>();
	ClassDB::register_abstract_class<Font>();
	ClassDB::register_abstract_class<StyleBox>();
	ClassDB::register_abstract_class<RenderingObjectResource>();
	ClassDB::register_class<Environment>();
	ClassDB::register_abstract_class<CameraAttributes>();
	ClassDB::register_class<CameraAttributesPractical>();
	ClassDB::register_class<CameraAttributesPhysical>();
	ClassDB::register_class<Compositor>();
	ClassDB::register_class<World2D>();
	ClassDB::register_class<World3D>();
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();

	if (os) {
		os->benchmark_end_measure("Scene", "Register Types");
	}
}

void unregister_scene_types() {
	SceneStringNames::free();
}
