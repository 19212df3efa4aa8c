#include "main/main_state.h"

#include "core/config/project_settings.h"

namespace {

// The flags hint, not named by the property header yet.
const PropertyHint HINT_FLAGS = PropertyHint(6);

enum Marks {
	NONE = 0,
	RESTART = 1,
	BASIC = 2,
};

struct XRSetting {
	const char *key;
	Variant value;
	int marks;
	PropertyHint hint = PROPERTY_HINT_NONE;
	const char *hint_string = nullptr; // null: no hint at all
};

// Enum and flags settings keep their default as text; readers parse it.
const XRSetting startup_xr_settings[] = {
    {"display/window/ios/allow_high_refresh_rate", true, NONE},
    {"display/window/ios/hide_home_indicator", true, NONE},
    {"display/window/ios/hide_status_bar", true, NONE},
    {"display/window/ios/suppress_ui_gesture", true, NONE},
    {"xr/openxr/enabled", false, RESTART | BASIC},
    {"xr/openxr/target_api_version", "", NONE, PROPERTY_HINT_NONE, ""},
    {"xr/openxr/default_action_map", "res://openxr_action_map.tres", BASIC, PROPERTY_HINT_FILE, "*.tres"},
    {"xr/openxr/form_factor", "0", BASIC, PROPERTY_HINT_ENUM, "Head Mounted,Handheld"},
    {"xr/openxr/view_configuration", "1", BASIC, PROPERTY_HINT_ENUM, "Mono,Stereo"},
    {"xr/openxr/reference_space", "1", BASIC, PROPERTY_HINT_ENUM, "Local,Stage,Local Floor"},
    {"xr/openxr/environment_blend_mode", "0", BASIC, PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha"},
    {"xr/openxr/foveation_level", "0", BASIC, PROPERTY_HINT_ENUM, "Off,Low,Medium,High"},
    {"xr/openxr/foveation_dynamic", false, BASIC},
    {"xr/openxr/submit_depth_buffer", false, BASIC},
    {"xr/openxr/startup_alert", true, BASIC},
    {"xr/openxr/extensions/debug_utils", "0", BASIC, PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose"},
    {"xr/openxr/extensions/debug_message_types", "15", BASIC, HINT_FLAGS, "General,Validation,Performance,Conformance"},
    {"xr/openxr/extensions/frame_synthesis", false, BASIC},
    {"xr/openxr/extensions/hand_tracking", false, BASIC},
    {"xr/openxr/extensions/hand_tracking_unobstructed_data_source", false, BASIC},
    {"xr/openxr/extensions/hand_tracking_controller_data_source", false, BASIC},
    {"xr/openxr/extensions/hand_interaction_profile", false, RESTART | BASIC},
    {"xr/openxr/extensions/spatial_entity/enabled", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_spatial_anchors", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_persistent_anchors", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_builtin_anchor_detection", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_plane_tracking", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_builtin_plane_detection", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_marker_tracking", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/enable_builtin_marker_tracking", false, BASIC},
    {"xr/openxr/extensions/spatial_entity/aruco_dict", "15", BASIC, PROPERTY_HINT_ENUM, "4x4 50 IDs,4x4 100 IDs,4x4 250 IDs,4x4 1000 IDs,5x5 50 IDs,5x5 100 IDs,5x5 250 IDs,5x5 1000 IDs,6x6 50 IDs,6x6 100 IDs,6x6 250 IDs,6x6 1000 IDs,7x7 50 IDs,7x7 100 IDs,7x7 250 IDs,7x7 1000 IDs"},
    {"xr/openxr/extensions/spatial_entity/april_tag_dict", "3", BASIC, PROPERTY_HINT_ENUM, "4x4H5,5x5H9,6x6H10,6x6H11"},
    {"xr/openxr/extensions/eye_gaze_interaction", false, RESTART | BASIC},
    {"xr/openxr/extensions/render_model", false, BASIC},
    {"xr/openxr/binding_modifiers/analog_threshold", false, BASIC},
    {"xr/openxr/binding_modifiers/dpad_binding", false, RESTART | BASIC},
};

} // namespace

void setup_mobile_and_xr_settings() {
	for (const XRSetting &row : startup_xr_settings) {
		const bool restart = row.marks & RESTART;
		const bool basic = row.marks & BASIC;
		if (row.hint_string != nullptr) {
			// The enum and flags settings are integers with a text default.
			const Variant::Type type = row.hint == PROPERTY_HINT_ENUM || row.hint == HINT_FLAGS ? Variant::INT : row.value.get_type();
			define_setting(PropertyInfo(type, row.key, row.hint, row.hint_string, PROPERTY_USAGE_DEFAULT), row.value, restart, false, basic);
		} else {
			define_setting(row.key, row.value, restart, false, basic);
		}
	}
}
