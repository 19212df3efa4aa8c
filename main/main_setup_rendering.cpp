#include "main/main_state.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

struct DriverSetting {
	const char *key;
	const char *value;
	const char *hint; // null: no hint
};

const DriverSetting rendering_driver_settings[] = {
    {"rendering/rendering_device/driver", "vulkan", nullptr},
    {"rendering/rendering_device/driver.windows", "vulkan", "vulkan,d3d12"},
    {"rendering/rendering_device/driver.linuxbsd", "vulkan", "vulkan"},
    {"rendering/rendering_device/driver.android", "vulkan", "vulkan"},
    {"rendering/rendering_device/driver.ios", "metal", "metal,vulkan"},
    {"rendering/rendering_device/driver.visionos", "metal", "metal"},
    {"rendering/rendering_device/driver.macos", "metal", "metal,vulkan"},
    {"rendering/rendering_device/fallback_to_vulkan", nullptr, nullptr},
    {"rendering/rendering_device/fallback_to_d3d12", nullptr, nullptr},
    {"rendering/rendering_device/fallback_to_opengl3", nullptr, nullptr},
    {"rendering/gl_compatibility/driver", "opengl3", nullptr},
    {"rendering/gl_compatibility/driver.windows", "opengl3", "opengl3,opengl3_angle"},
    {"rendering/gl_compatibility/driver.linuxbsd", "opengl3", "opengl3,opengl3_es"},
    {"rendering/gl_compatibility/driver.web", "opengl3", "opengl3"},
    {"rendering/gl_compatibility/driver.android", "opengl3", "opengl3"},
    {"rendering/gl_compatibility/driver.ios", "opengl3", "opengl3"},
    {"rendering/gl_compatibility/driver.macos", "opengl3", "opengl3,opengl3_angle"},
    {"rendering/gl_compatibility/nvidia_disable_threaded_optimization", nullptr, nullptr},
    {"rendering/gl_compatibility/fallback_to_angle", nullptr, nullptr},
    {"rendering/gl_compatibility/fallback_to_native", nullptr, nullptr},
    {"rendering/gl_compatibility/fallback_to_gles", nullptr, nullptr},
};

// GPUs that run OpenGL better through ANGLE, as vendor and model prefix.
const char *const force_angle_devices[][2] = {
    {"ATI", "Radeon 9"},
    {"ATI", "Radeon X"},
    {"ATI", "Radeon HD 2"},
    {"ATI", "Radeon HD 3"},
    {"ATI", "Radeon HD 4"},
    {"ATI", "Radeon HD 5"},
    {"ATI", "Radeon HD 6"},
    {"ATI", "Radeon HD 7"},
    {"ATI", "Radeon HD 8"},
    {"ATI", "Radeon(TM) R2 Graphics"},
    {"ATI", "Radeon(TM) R3 Graphics"},
    {"ATI", "Radeon(TM) R4 Graphics"},
    {"ATI", "Radeon(TM) R5 Graphics"},
    {"ATI", "Radeon(TM) R6 Graphics"},
    {"ATI", "Radeon(TM) R7 Graphics"},
    {"AMD", "Radeon(TM) R7 Graphics"},
    {"AMD", "Radeon(TM) R8 Graphics"},
    {"ATI", "Radeon R5 Graphics"},
    {"ATI", "Radeon R6 Graphics"},
    {"ATI", "Radeon R7 Graphics"},
    {"AMD", "Radeon R7 Graphics"},
    {"AMD", "Radeon R8 Graphics"},
    {"ATI", "Radeon R5 2"},
    {"ATI", "Radeon R7 2"},
    {"ATI", "Radeon R9 2"},
    {"ATI", "Radeon R5 M2"},
    {"ATI", "Radeon R7 M2"},
    {"ATI", "Radeon R9 M2"},
    {"ATI", "Radeon (TM) R9 Fury"},
    {"ATI", "Radeon (TM) R5 3"},
    {"AMD", "Radeon (TM) R5 3"},
    {"ATI", "Radeon (TM) R7 3"},
    {"AMD", "Radeon (TM) R7 3"},
    {"ATI", "Radeon (TM) R9 3"},
    {"AMD", "Radeon (TM) R9 3"},
    {"ATI", "Radeon (TM) R5 M3"},
    {"AMD", "Radeon (TM) R5 M3"},
    {"ATI", "Radeon (TM) R7 M3"},
    {"AMD", "Radeon (TM) R7 M3"},
    {"ATI", "Radeon (TM) R9 M3"},
    {"AMD", "Radeon (TM) R9 M3"},
    {"Intel", "Intel(R) HD Graphics"},
    {"Intel", "Intel HD Graphics"},
    {"Intel", "Intel(R) Vallyview Graphics"},
    {"Intel", "Intel(R) Iris(TM) Graphics 5100"},
    {"Intel", "Intel(R) Iris(TM) Pro Graphics 5200"},
    {"Intel", "Intel(R) Iris(TM) Graphics 6100"},
    {"Intel", "Intel(R) Iris(TM) Pro Graphics 6200"},
    {"Intel", "Intel(R) Iris(TM) Pro Graphics P6300"},
    {"Intel", "Intel(R) Iris Graphics 540"},
    {"Intel", "Intel(R) Iris Plus Graphics 640"},
    {"Intel", "Intel(R) Iris Plus Graphics 650"},
    {"Intel", "Intel(R) Iris Pro Graphics 580"},
    {"Intel", "Intel(R) Iris Pro Graphics P580"},
};
static_assert(std::size(force_angle_devices) == 54);

void define_with_hint(const char *p_key, const Variant &p_value, PropertyHint p_hint, const String &p_hint_string, bool p_basic = false) {
	define_setting(PropertyInfo(p_value.get_type(), p_key, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT), p_value, true, false, p_basic);
}

Vector<String> split_names(const char *p_names) {
	return String(p_names).split(",");
}

} // namespace

Error setup_rendering_choice() {
	StartupOptions &o = startup_options;
	for (const DriverSetting &row : rendering_driver_settings) {
		const Variant value = row.value ? Variant(row.value) : Variant(true);
		if (row.hint) {
			define_with_hint(row.key, value, PROPERTY_HINT_ENUM, row.hint);
		} else {
			define_setting(row.key, value, true);
		}
	}
	Array devices;
	for (const auto &device : force_angle_devices) {
		Dictionary entry;
		entry["vendor"] = device[0];
		entry["name"] = device[1];
		devices.push_back(entry);
	}
	define_with_hint("rendering/gl_compatibility/force_angle_on_devices", devices, PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", Variant::DICTIONARY, PROPERTY_HINT_NONE, String()));

	const char *const renderer_hints = "forward_plus,mobile,gl_compatibility";
	const String default_renderer = String(renderer_hints).get_slicec(',', 0);

	if (!o.rendering_method.is_empty()) {
		Vector<String> methods = split_names(renderer_hints);
		methods.push_back("dummy");
		if (!methods.has(o.rendering_method)) {
			startup_print(vformat("Unknown rendering method '%s', aborting.\nValid options are ", o.rendering_method) + quoted_name_list(methods) + ".\n");
			return ERR_INVALID_PARAMETER;
		}
	}
	if (!o.rendering_driver.is_empty()) {
		Vector<String> known;
		for (int i = 0; i < display_creator_count(); i++) {
			for (const String &driver : display_creator_rendering_drivers(i)) {
				if (!known.has(driver)) {
					known.push_back(driver);
				}
			}
		}
		if (!known.has(o.rendering_driver)) {
			startup_print(vformat("Unknown rendering driver '%s', aborting.\nValid options are ", o.rendering_driver) + quoted_name_list(known) + ".\n");
			return ERR_INVALID_PARAMETER;
		}
		const String &driver = o.rendering_driver;
		if (o.rendering_method.is_empty()) {
			if (driver == "dummy") {
				o.rendering_method = "dummy";
			} else if (driver == "opengl3" || driver == "opengl3_angle" || driver == "opengl3_es") {
				o.rendering_method = "gl_compatibility";
			} else {
				o.rendering_method = "forward_plus";
			}
		}
		const String &method = o.rendering_method;
		const char *valid = method == "gl_compatibility" ? "opengl3,opengl3_angle,opengl3_es" : (method == "dummy" ? "dummy" : "vulkan,d3d12");
		const Vector<String> valid_drivers = split_names(valid);
		if (!valid_drivers.has(driver)) {
			String list;
			for (int i = 0; i < valid_drivers.size(); i++) {
				list += (i > 0 ? ", '" : "'") + valid_drivers[i] + "'";
			}
			startup_print(vformat("Invalid renderer/driver combination '%s' and '%s', aborting. %s only supports the following drivers ", method, driver, method) + list + ".\n");
			return ERR_INVALID_PARAMETER;
		}
	}

	define_with_hint("rendering/renderer/rendering_method", default_renderer, PROPERTY_HINT_ENUM, renderer_hints, true);
	define_setting("rendering/renderer/rendering_method.mobile", "mobile", true, false, true);
	define_with_hint("rendering/renderer/rendering_method.web", "gl_compatibility", PROPERTY_HINT_ENUM, "gl_compatibility", true);

	if (o.rendering_method.is_empty()) {
		o.rendering_method = startup_setting("rendering/renderer/rendering_method");
	}
	if (o.rendering_driver.is_empty()) {
		if (o.rendering_method == "dummy") {
			o.rendering_driver = "dummy";
		} else if (o.rendering_method == "gl_compatibility") {
			o.rendering_driver = startup_setting("rendering/gl_compatibility/driver");
		} else {
			o.rendering_driver = startup_setting("rendering/rendering_device/driver");
		}
	}
	o.rendering_driver = o.rendering_driver.to_lower();
	OS::get_singleton()->set_current_rendering_driver_name(o.rendering_driver);
	OS::get_singleton()->set_current_rendering_method(o.rendering_method);
	return OK;
}
