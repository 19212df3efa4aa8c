#include "scene/register_scene_types.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "scene/audio/audio_stream_player.h"
#include "scene/audio/audio_stream_player_internal.h"
#include "scene/main/canvas_item.h"
#include "scene/main/http_request.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"
#include "scene/main/multiplayer_peer_extension.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/audio_stream_wav.h"
#include "scene/resources/font.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/resource_format_text_saver.h"
#include "scene/resources/server_resource.h"
#include "scene/resources/style_box.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "scene/scene_string_names.h"
#include "scene/theme/theme.h"
#include "scene/theme/theme_db.h"

// The scene level's resource formats, held for the engine's life.
static Ref<ResourceFormatSaver> text_resource_saver;
static Ref<ResourceFormatLoader> text_resource_loader;

// The registrations run in a fixed order, phase by phase. Rows whose classes
// do not exist yet are listed where they belong, so they land in place:
//   core scene classes after Viewport: SubViewport, ViewportTexture,
//     HTTPRequest, Timer, CanvasLayer, CanvasModulate, ResourcePreloader,
//     Window's companions, StatusIndicator, InstancePlaceholder;
//   the GUI classes (Control to FoldableContainer) and the GUI settings;
//   tween and animation classes; 3D visual nodes; skeleton modifiers, XR,
//     3D physics and navigation; shaders and visual shaders; canvas
//     materials and 2D classes;
//   mesh, material, shape and environment resources around World3D
//     (Sky, the sky materials, Occluder3D and its kinds, ArrayMesh ...);
//   the texture classes (CompressedTexture2D to Texture3DRD);
//   the other resources before SceneState and PackedScene (Animation,
//     BoneMap, AudioStream*, PolygonPathFinder ...) with the source
//     geometry parser hooks;
//   SceneTreeTimer after SceneTree; the compatibility class names; the
//     layer-name settings; the colour picker and graph editor shaders; the
//     compressed texture and shader loaders and savers.
void register_scene_types() {
	OS *os = OS::get_singleton();
	if (os) {
		os->benchmark_begin_measure("Scene", "Register Types");
	}
	SceneStringNames::create();
	// Automatic child names are numbered from here on.
	Node::node_hrcr_count.store(1, std::memory_order_release);

	text_resource_saver = Ref<ResourceFormatSaver>(memnew(ResourceFormatSaverText));
	ResourceSaver::add_resource_format_saver(text_resource_saver, true);
	text_resource_loader = Ref<ResourceFormatLoader>(memnew(ResourceFormatLoaderText));
	ResourceLoader::add_resource_format_loader(text_resource_loader, true);

	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		if (!settings->has_setting("editor/naming/node_name_num_separator")) {
			settings->set_setting("editor/naming/node_name_num_separator", 0);
		}
		if (!settings->has_setting("editor/naming/node_name_casing")) {
			settings->set_setting("editor/naming/node_name_casing", 0);
		}
	}

	// Core scene classes.
	ClassDB::register_class<Node>();
	ClassDB::register_abstract_class<Viewport>();
	ClassDB::register_class<Window>();
	ClassDB::register_abstract_class<CanvasItem>();

	// Scene tree helpers and networked play.
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<Timer>();
	ClassDB::register_class<AudioStreamPlayerInternal>();
	ClassDB::register_class<AudioStreamPlayer>();
	ClassDB::register_class<AudioStreamWAV>();
	ClassDB::register_class<AudioStreamPlaybackWAV>();
	ClassDB::register_class<ResourcePreloader>();
	ClassDB::register_class<HTTPRequest>();
	ClassDB::register_abstract_class<MultiplayerPeer>();
	ClassDB::register_class<OfflineMultiplayerPeer>();
	ClassDB::register_class<MultiplayerPeerExtension>();
	ClassDB::register_abstract_class<MultiplayerAPI>();
	ClassDB::register_class<MultiplayerAPIExtension>();

	// Theme classes the GUI phase will grow around.
	ClassDB::register_class<ThemeContext>();
	ClassDB::register_class<Theme>();
	ClassDB::register_abstract_class<Font>();
	ClassDB::register_abstract_class<StyleBox>();

	// World and environment resources.
	ClassDB::register_abstract_class<RenderingObjectResource>();
	ClassDB::register_class<Environment>();
	ClassDB::register_abstract_class<CameraAttributes>();
	ClassDB::register_class<CameraAttributesPractical>();
	ClassDB::register_class<CameraAttributesPhysical>();
	ClassDB::register_class<Compositor>();
	ClassDB::register_class<World2D>();
	ClassDB::register_class<World3D>();

	// Scenes, then the tree that runs them.
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
	ClassDB::register_class<SceneTree>();

	if (os) {
		os->benchmark_end_measure("Scene", "Register Types");
	}
}

void unregister_scene_types() {
	if (text_resource_saver.is_valid()) {
		ResourceSaver::remove_resource_format_saver(text_resource_saver);
		text_resource_saver.unref();
	}
	if (text_resource_loader.is_valid()) {
		ResourceLoader::remove_resource_format_loader(text_resource_loader);
		text_resource_loader.unref();
	}
	SceneStringNames::free();
}
