#include "main/main.h"
#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/extension/vnextension_manager.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

namespace {

bool is_scene_path(const String &p_path) {
	const char *const endings[] = {".scn", ".tscn", ".escn", ".res", ".tres"};
	for (const char *ending : endings) {
		if (p_path.ends_with(ending)) {
			return true;
		}
	}
	return false;
}

} // namespace

int Main::start() {
	ERR_FAIL_COND_V(!_start_success, 1);
	OS *os = OS::get_singleton();
	frame_time_sync.start(int64_t(os->get_ticks_usec()));

	String positional;
	String script;
	String main_loop_type;
	bool check_only = false;
	const Vector<String> args = os->get_cmdline_args();
	for (int i = 0; i < args.size(); i++) {
		const String &arg = args[i];
		const bool has_next = i + 1 < args.size();
		if (arg == "--check-only") {
			check_only = true;
		} else if (arg == "--scene") {
			ERR_FAIL_V_MSG(1, String("`--scene` was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n") + PATH_OVERRIDE_BUILD_LINE);
		} else if (arg.length() >= 1 && arg[0] != '-' && positional.is_empty()) {
			positional = ResourceUID::ensure_path(arg);
			ERR_FAIL_COND_V_MSG(is_scene_path(positional), 1, String("Scene path was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n") + PATH_OVERRIDE_BUILD_LINE);
		} else if (has_next && (arg == "-s" || arg == "--script")) {
			script = args[++i];
		} else if (has_next && arg == "--main-loop") {
			main_loop_type = args[++i];
		} else if (!has_next && arg.begins_with("--export-")) {
			ERR_FAIL_V_MSG(1, "Missing export preset name, aborting.");
		}
	}

	define_setting(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms", PROPERTY_USAGE_DEFAULT), 0);
	const uint64_t minimum_splash_msec = uint64_t(MAX(int64_t(startup_setting("application/boot_splash/minimum_display_time")), int64_t(0)));

	String scene_path;
	if (script.is_empty()) {
		scene_path = startup_setting("application/run/main_scene");
		if (scene_path.begins_with("uid://")) {
			ResourceUID *uids = ResourceUID::get_singleton();
			const int64_t id = uids ? uids->text_to_id(scene_path) : -1;
			if ((uids == nullptr || !uids->has_id(id)) && !FileAccess::file_exists(ResourceUID::get_cache_file())) {
				const char *const message = "Main scene's path could not be resolved from UID. Make sure the project is imported first. Aborting.";
				os->alert(message, "ALERT!");
				ERR_FAIL_V_MSG(1, message);
			}
			scene_path = uids ? uids->get_id_path(id) : String();
		}
	}
	if (main_loop_type.is_empty()) {
		main_loop_type = startup_setting("application/run/main_loop_type");
	}

	// Scripted main loops come with the script language.
	ERR_FAIL_COND_V_MSG(!script.is_empty(), 1, "Can't load script: " + script);
	VN_UNUSED(check_only);
	if (main_loop_type.is_empty()) {
		main_loop_type = "SceneTree";
	}
	if (!ClassDB::class_exists(main_loop_type)) {
		os->alert("Error: MainLoop type doesn't exist: " + main_loop_type);
		return 1;
	}
	Object *ml = ClassDB::instantiate(main_loop_type);
	ERR_FAIL_NULL_V_MSG(ml, 1, "Can't instance MainLoop type.");
	MainLoop *main_loop = Object::cast_to<MainLoop>(ml);
	if (main_loop == nullptr) {
		memdelete(ml);
		ERR_FAIL_V_MSG(1, "Invalid MainLoop type.");
	}
	os->set_main_loop(main_loop);
	// Autoloads come with the scene tree's own start; the main scene goes
	// under the root now, entering the tree when the main loop starts.
	if (SceneTree *tree = Object::cast_to<SceneTree>(main_loop)) {
		if (!scene_path.is_empty()) {
			const Ref<Resource> loaded = ResourceLoader::load(scene_path);
			const PackedScene *scene = Object::cast_to<PackedScene>(loaded.ptr());
			Node *instance = scene ? scene->instantiate() : nullptr;
			ERR_FAIL_NULL_V_MSG(instance, 1, "Failed loading scene: " + scene_path + ".");
			tree->get_root()->add_child(instance);
		}
	}

	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->call_startup_callbacks();
	}
	if (minimum_splash_msec > 0) {
		const uint64_t now = os->get_ticks_usec();
		if (now < minimum_splash_msec * 1000) {
			os->delay_usec(uint32_t(minimum_splash_msec * 1000 - now));
		}
	}
	return 0;
}
