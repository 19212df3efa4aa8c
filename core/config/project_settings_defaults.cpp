// The engine's built-in settings, registered by the store's constructor in
// a fixed order: that order is the built-in order every listing and save
// follows.

#include "core/config/project_settings.h"

#include "core/io/compression.h"

namespace {

enum RowFlags : uint8_t {
	ROW_RESTART = 1 << 0,
	ROW_BASIC = 1 << 1,
	ROW_INTERNAL = 1 << 2,
	ROW_INFO = 1 << 3, // has a property info (hint may be none)
	ROW_INFO_DIRECT = 1 << 4, // the info goes to the store directly
	ROW_INFO_ONLY = 1 << 5, // no setting: start-up defines it later
	ROW_INPUT_ACTIONS = 1 << 6, // marker: the built-in input actions go here
};

struct DefaultRow {
	const char *key;
	Variant::Type type;
	uint8_t flags = 0;
	int64_t int_value = 0;
	double float_value = 0.0;
	const char *text = "";
	PropertyHint hint = PROPERTY_HINT_NONE;
	const char *hint_string = "";
	// The compression rows copy the module's live parameters.
	const int *live_int = nullptr;
	const bool *live_bool = nullptr;
	Variant::Type info_type = Variant::NIL; // NIL: the value's type
};

constexpr uint8_t R = ROW_RESTART;
constexpr uint8_t B = ROW_BASIC;
constexpr uint8_t I = ROW_INTERNAL;
constexpr uint8_t P = ROW_INFO;

#define ENUM_ROW(m_key, m_default, m_hint_string, m_flags) { m_key, Variant::INT, uint8_t((m_flags) | P), m_default, 0.0, "", PROPERTY_HINT_ENUM, m_hint_string }
#define RANGE_ROW(m_key, m_default, m_hint_string, m_flags) { m_key, Variant::INT, uint8_t((m_flags) | P), m_default, 0.0, "", PROPERTY_HINT_RANGE, m_hint_string }
#define FLOAT_RANGE_ROW(m_key, m_default, m_hint_string, m_flags) { m_key, Variant::FLOAT, uint8_t((m_flags) | P), 0, m_default, "", PROPERTY_HINT_RANGE, m_hint_string }
#define BOOL_ROW(m_key, m_default, m_flags) { m_key, Variant::BOOL, m_flags, m_default }
#define TEXT_ROW(m_key, m_default, m_flags) { m_key, Variant::STRING, m_flags, 0, 0.0, m_default }
#define TEXT_ENUM_ROW(m_key, m_default, m_hint_string, m_flags) { m_key, Variant::STRING, uint8_t((m_flags) | P), 0, 0.0, m_default, PROPERTY_HINT_ENUM, m_hint_string }
#define LIST_ROW(m_key, m_flags) { m_key, Variant::PACKED_STRING_ARRAY, m_flags }
#define INFO_ONLY_ROW(m_key, m_hint_string) { m_key, Variant::INT, uint8_t(ROW_INFO_ONLY | P), 0, 0.0, "", PROPERTY_HINT_ENUM, m_hint_string }

const DefaultRow default_rows[] = {
	TEXT_ROW("application/config/name", "", B),
	{ "application/config/name_localized", Variant::DICTIONARY, P, 0, 0.0, "", PROPERTY_HINT_LOCALIZABLE_STRING },
	{ "application/config/description", Variant::STRING, uint8_t(B | P), 0, 0.0, "", PROPERTY_HINT_MULTILINE_TEXT },
	TEXT_ROW("application/config/version", "", B),
	{ "application/config/tags", Variant::PACKED_STRING_ARRAY, uint8_t(I | P), 0, 0.0, "", PROPERTY_HINT_NONE, "", nullptr, nullptr, Variant::STRING },
	{ "application/run/main_scene", Variant::STRING, uint8_t(B | P), 0, 0.0, "", PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res" },
	BOOL_ROW("application/run/disable_stdout", false, 0),
	BOOL_ROW("application/run/disable_stderr", false, 0),
	BOOL_ROW("application/run/print_header", true, 0),
	BOOL_ROW("application/run/enable_alt_space_menu", false, 0),
	BOOL_ROW("application/config/use_hidden_project_data_directory", true, R),
	BOOL_ROW("application/config/use_custom_user_dir", false, 0),
	TEXT_ROW("application/config/custom_user_dir_name", "", 0),
	TEXT_ROW("application/config/project_settings_override", "", 0),
	BOOL_ROW("application/config/disable_project_settings_override", false, 0),
	TEXT_ROW("application/run/main_loop_type", "SceneTree", 0),
	BOOL_ROW("application/config/auto_accept_quit", true, 0),
	BOOL_ROW("application/config/quit_on_go_back", true, 0),

	ENUM_ROW("accessibility/general/accessibility_support", 0, "Auto (When Screen Reader is Running),Always Active,Disabled", B),
	RANGE_ROW("accessibility/general/updates_per_second", 60, "1,100,1", B),

	RANGE_ROW("display/window/size/viewport_width", 1152, "1,7680,1,or_greater", B),
	RANGE_ROW("display/window/size/viewport_height", 648, "1,4320,1,or_greater", B),
	ENUM_ROW("display/window/size/mode", 0, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", B),
	ENUM_ROW("display/window/size/initial_position_type", 1, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5", B),
	{ "display/window/size/initial_position", Variant::VECTOR2I, uint8_t(B | P) },
	RANGE_ROW("display/window/size/initial_screen", 0, "0,64,1,or_greater", B),
	BOOL_ROW("display/window/size/resizable", true, B),
	BOOL_ROW("display/window/size/borderless", false, B),
	BOOL_ROW("display/window/size/always_on_top", false, 0),
	BOOL_ROW("display/window/size/transparent", false, 0),
	BOOL_ROW("display/window/size/extend_to_title", false, 0),
	BOOL_ROW("display/window/size/no_focus", false, 0),
	BOOL_ROW("display/window/size/sharp_corners", false, 0),
	BOOL_ROW("display/window/size/minimize_disabled", false, 0),
	BOOL_ROW("display/window/size/maximize_disabled", false, 0),
	RANGE_ROW("display/window/size/window_width_override", 0, "0,7680,1,or_greater", 0),
	RANGE_ROW("display/window/size/window_height_override", 0, "0,4320,1,or_greater", 0),
	BOOL_ROW("display/window/energy_saving/keep_screen_on", true, 0),

	BOOL_ROW("animation/warnings/check_invalid_track_paths", true, 0),
	BOOL_ROW("animation/warnings/check_angle_interpolation_type_conflicting", true, 0),
	BOOL_ROW("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false, R),

	{ "audio/buses/default_bus_layout", Variant::STRING, uint8_t(B | P), 0, 0.0, "res://default_bus_layout.tres", PROPERTY_HINT_FILE, "*.tres" },
	ENUM_ROW("audio/general/default_playback_type", 0, "Stream,Sample", 0),
	ENUM_ROW("audio/general/default_playback_type.web", 1, "Stream,Sample", 0),
	BOOL_ROW("audio/general/text_to_speech", false, R),
	FLOAT_RANGE_ROW("audio/general/2d_panning_strength", 0.5, "0,2,0.01", R),
	FLOAT_RANGE_ROW("audio/general/3d_panning_strength", 0.5, "0,2,0.01", R),
	ENUM_ROW("audio/general/ios/session_category", 0, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient", 0),
	BOOL_ROW("audio/general/ios/mix_with_others", false, 0),

	{ "input/", Variant::NIL, ROW_INPUT_ACTIONS },

	INFO_ONLY_ROW("display/window/handheld/orientation", "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor"),
	BOOL_ROW("display/window/subwindows/embed_subwindows", true, 0),
	INFO_ONLY_ROW("display/window/vsync/vsync_mode", "Disabled,Enabled,Adaptive,Mailbox"),
	BOOL_ROW("display/window/frame_pacing/android/enable_frame_pacing", true, 0),
	ENUM_ROW("display/window/frame_pacing/android/swappy_mode", 2, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline", 0),
	INFO_ONLY_ROW("rendering/driver/threads/thread_model", "Unsafe (deprecated),Safe,Separate"),

	BOOL_ROW("physics/2d/run_on_separate_thread", false, 0),
	BOOL_ROW("physics/3d/run_on_separate_thread", false, 0),

	TEXT_ENUM_ROW("display/window/stretch/mode", "disabled", "disabled,canvas_items,viewport", B),
	TEXT_ENUM_ROW("display/window/stretch/aspect", "keep", "ignore,keep,keep_width,keep_height,expand", B),
	FLOAT_RANGE_ROW("display/window/stretch/scale", 1.0, "0.5,8.0,0.01", B),
	TEXT_ENUM_ROW("display/window/stretch/scale_mode", "fractional", "fractional,integer", B),

	RANGE_ROW("debug/settings/profiler/max_functions", 16384, "128,65535,1", 0),
	RANGE_ROW("debug/settings/profiler/max_timestamp_query_elements", 256, "256,65535,1", R),

	{ "compression/formats/zstd/long_distance_matching", Variant::BOOL, P, 0, 0.0, "", PROPERTY_HINT_NONE, "", nullptr, &Compression::zstd_long_distance_matching },
	{ "compression/formats/zstd/compression_level", Variant::INT, P, 0, 0.0, "", PROPERTY_HINT_RANGE, "1,22,1", &Compression::zstd_level },
	{ "compression/formats/zstd/window_log_size", Variant::INT, P, 0, 0.0, "", PROPERTY_HINT_RANGE, "10,30,1", &Compression::zstd_window_log_size },
	{ "compression/formats/zlib/compression_level", Variant::INT, P, 0, 0.0, "", PROPERTY_HINT_RANGE, "-1,9,1", &Compression::zlib_level },
	{ "compression/formats/gzip/compression_level", Variant::INT, P, 0, 0.0, "", PROPERTY_HINT_RANGE, "-1,9,1", &Compression::gzip_level },

	TEXT_ROW("debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.", 0),
	TEXT_ROW("debug/settings/crash_handler/message.editor", "Please include this when reporting the bug on: https://github.com/vantor-engine/vantor/issues", 0),

	ENUM_ROW("rendering/occlusion_culling/bvh_build_quality", 2, "Low,Medium,High", R),
	BOOL_ROW("rendering/occlusion_culling/jitter_projection", true, R),

	BOOL_ROW("internationalization/rendering/force_right_to_left_layout_direction", false, R),
	ENUM_ROW("internationalization/rendering/root_node_layout_direction", 0, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale", B),
	BOOL_ROW("internationalization/rendering/root_node_auto_translate", true, B),

	RANGE_ROW("gui/timers/incremental_search_max_interval_msec", 2000, "0,10000,1,or_greater", 0),
	FLOAT_RANGE_ROW("gui/timers/tooltip_delay_sec", 0.5, "0,5,0.01,or_greater", 0),
	{ "gui/common/drag_threshold", Variant::INT, 0, 10 },
	BOOL_ROW("gui/common/snap_controls_to_pixels", true, B),
	ENUM_ROW("gui/common/show_focus_state_on_pointer_event", 1, "Never,Control Supports Keyboard Input,Always", 0),
	BOOL_ROW("gui/fonts/dynamic_fonts/use_oversampling", true, B),

	RANGE_ROW("rendering/rendering_device/vsync/frame_queue_size", 2, "2,3,1", R),
	RANGE_ROW("rendering/rendering_device/vsync/swapchain_image_count", 3, "2,4,1", R),
	RANGE_ROW("rendering/rendering_device/staging_buffer/block_size_kb", 256, "4,2048,1,or_greater", 0),
	RANGE_ROW("rendering/rendering_device/staging_buffer/max_size_mb", 128, "1,1024,1,or_greater", 0),
	RANGE_ROW("rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, "1,256,1,or_greater", 0),
	RANGE_ROW("rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, "1,256,1,or_greater", 0),
	{ "rendering/rendering_device/pipeline_cache/enable", Variant::BOOL, uint8_t(R | P), 1 },
	FLOAT_RANGE_ROW("rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, "0.000001,64.0,0.001,or_greater", 0),
	RANGE_ROW("rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, "1,256,1,or_greater", 0),
	RANGE_ROW("rendering/rendering_device/d3d12/max_resource_descriptors", 65536, "512,1000000", R | ROW_INFO_DIRECT),
	RANGE_ROW("rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, "256,2048", R | ROW_INFO_DIRECT),
	RANGE_ROW("rendering/rendering_device/d3d12/agility_sdk_version", 618, "0,10000,1,or_greater,hide_control", R),
	ENUM_ROW("rendering/textures/canvas_textures/default_texture_filter", 1, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", B),
	ENUM_ROW("rendering/textures/canvas_textures/default_texture_repeat", 0, "Disable,Enable,Mirror", B),

	BOOL_ROW("collada/use_ambient", false, 0),

	BOOL_ROW("input_devices/pointing/android/enable_long_press_as_right_click", false, B),
	BOOL_ROW("input_devices/pointing/android/enable_pan_and_scale_gestures", false, B),
	ENUM_ROW("input_devices/pointing/android/rotary_input_scroll_axis", 1, "Horizontal,Vertical", B),
	BOOL_ROW("input_devices/pointing/android/override_volume_buttons", false, 0),
	BOOL_ROW("input_devices/pointing/android/disable_scroll_deadzone", false, B),

	LIST_ROW("application/config/features", I),

	LIST_ROW("internationalization/locale/translation_remaps", I),
	LIST_ROW("internationalization/locale/translations", I),
	LIST_ROW("internationalization/locale/translations_pot_files", I),
	BOOL_ROW("internationalization/locale/translation_add_builtin_strings_to_pot", false, I),

	BOOL_ROW("navigation/world/map_use_async_iterations", true, 0),
	BOOL_ROW("navigation/world/region_use_async_iterations", true, 0),
	BOOL_ROW("navigation/avoidance/thread_model/avoidance_use_multiple_threads", true, 0),
	BOOL_ROW("navigation/avoidance/thread_model/avoidance_use_high_priority_threads", true, 0),
	{ "navigation/pathfinding/max_threads", Variant::INT, 0, 4 },
	BOOL_ROW("navigation/baking/use_crash_prevention_checks", true, 0),
	BOOL_ROW("navigation/baking/thread_model/baking_use_multiple_threads", true, 0),
	BOOL_ROW("navigation/baking/thread_model/baking_use_high_priority_threads", true, 0),
	BOOL_ROW("navigation/2d/warnings/navmesh_edge_merge_errors", true, 0),
	BOOL_ROW("navigation/2d/warnings/navmesh_cell_size_mismatch", true, 0),
	BOOL_ROW("navigation/3d/warnings/navmesh_edge_merge_errors", true, 0),
	BOOL_ROW("navigation/3d/warnings/navmesh_cell_size_mismatch", true, 0),
};

#undef ENUM_ROW
#undef RANGE_ROW
#undef FLOAT_RANGE_ROW
#undef BOOL_ROW
#undef TEXT_ROW
#undef TEXT_ENUM_ROW
#undef LIST_ROW
#undef INFO_ONLY_ROW

Variant row_default(const DefaultRow &p_row) {
	switch (p_row.type) {
		case Variant::BOOL:
			return p_row.live_bool ? *p_row.live_bool : p_row.int_value != 0;
		case Variant::INT:
			return p_row.live_int ? int64_t(*p_row.live_int) : p_row.int_value;
		case Variant::FLOAT:
			return p_row.float_value;
		case Variant::STRING:
			return String::utf8(p_row.text);
		case Variant::VECTOR2I:
			return Vector2i();
		case Variant::DICTIONARY:
			return Dictionary();
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray();
		default:
			return Variant();
	}
}

} // namespace

ProjectSettings::BuiltinActionsFunc ProjectSettings::builtin_actions_func = nullptr;

void ProjectSettings::_register_defaults() {
	for (const DefaultRow &row : default_rows) {
		if (row.flags & ROW_INPUT_ACTIONS) {
			if (builtin_actions_func == nullptr) {
				continue;
			}
			const HashMap<String, Array> actions = builtin_actions_func();
			for (const KeyValue<String, Array> &E : actions) {
				Dictionary action;
				action["deadzone"] = Variant(0.5);
				action["events"] = E.value;
				define_setting("input/" + E.key, action);
			}
			continue;
		}

		PropertyInfo info;
		if (row.flags & ROW_INFO) {
			info = PropertyInfo(row.info_type == Variant::NIL ? row.type : row.info_type, row.key, row.hint, row.hint_string);
		}
		if (row.flags & ROW_INFO_ONLY) {
			store_custom_property_info(info);
			continue;
		}
		define_setting(row.key, row_default(row), row.flags & ROW_RESTART, false, row.flags & ROW_BASIC, row.flags & ROW_INTERNAL);
		if (row.flags & ROW_INFO_DIRECT) {
			store_custom_property_info(info);
		} else if (row.flags & ROW_INFO) {
			set_custom_property_info(info);
		}
	}
	add_hidden_prefix("input/");
}
