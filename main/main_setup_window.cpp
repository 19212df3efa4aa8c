#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/math/vector2i.h"
#include "core/os/os.h"

namespace {

// bool 0 or 1, int truncated to 32 bits, float toward zero, text parsed,
// anything else 0.
int32_t as_int(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
		return bool(p_value) ? 1 : 0;
	case Variant::INT:
		return int32_t(int64_t(p_value));
	case Variant::FLOAT:
		return int32_t(double(p_value));
	case Variant::STRING:
		return int32_t(String(p_value).to_int());
	default:
		return 0;
	}
}

bool is_true(const Variant &p_value) {
	return p_value.booleanize();
}

void define_enum(const char *p_key, const Variant &p_default, const char *p_hint, bool p_restart = false, bool p_basic = false) {
	define_setting(PropertyInfo(p_default.get_type(), p_key, PROPERTY_HINT_ENUM, p_hint, PROPERTY_USAGE_DEFAULT), p_default, p_restart, false, p_basic);
}

void define_range(const char *p_key, const Variant &p_default, const char *p_hint, bool p_restart = false) {
	define_setting(PropertyInfo(p_default.get_type(), p_key, PROPERTY_HINT_RANGE, p_hint, PROPERTY_USAGE_DEFAULT), p_default, p_restart);
}

// Window flag bits added by true (or, for the first, false) settings.
const struct {
	const char *key;
	bool when;
	int flag;
} window_flag_settings[] = {
    {"display/window/size/resizable", false, 0},
    {"display/window/size/minimize_disabled", true, 11},
    {"display/window/size/maximize_disabled", true, 12},
    {"display/window/size/borderless", true, 1},
    {"display/window/size/always_on_top", true, 2},
    {"display/window/size/transparent", true, 3},
    {"display/window/size/extend_to_title", true, 6},
    {"display/window/size/no_focus", true, 4},
    {"display/window/size/sharp_corners", true, 8},
};

const struct {
	const char *key;
	const char *hint; // null: no hint
} display_driver_settings[] = {
    {"display/display_server/driver", nullptr},
    {"display/display_server/driver.windows", "default,windows,headless"},
    {"display/display_server/driver.linuxbsd", "default,x11,wayland,headless"},
    {"display/display_server/driver.android", "default,android,headless"},
    {"display/display_server/driver.ios", "default,iOS,headless"},
    {"display/display_server/driver.visionos", "default,visionOS,headless"},
    {"display/display_server/driver.macos", "default,macos,headless"},
};

} // namespace

void setup_display_settings(SetupLocals &r_locals) {
	StartupOptions &o = startup_options;
	ProjectSettings *globals = ProjectSettings::get_singleton();
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();

	if (!o.window_size_forced) {
		o.window_width = as_int(startup_setting("display/window/size/viewport_width"));
		o.window_height = as_int(startup_setting("display/window/size/viewport_height"));
		if (globals->has_setting("display/window/size/window_width_override") && globals->has_setting("display/window/size/window_height_override")) {
			const int32_t width = as_int(startup_setting("display/window/size/window_width_override"));
			const int32_t height = as_int(startup_setting("display/window/size/window_height_override"));
			if (width > 0) {
				o.window_width = width;
			}
			if (height > 0) {
				o.window_height = height;
			}
		}
	}
	for (const auto &row : window_flag_settings) {
		if (is_true(setting(row.key)) == row.when) {
			o.window_flags |= 1u << row.flag;
		}
	}
	o.requested_window_mode = as_int(startup_setting("display/window/size/mode"));

	const int32_t position_type = as_int(startup_setting("display/window/size/initial_position_type"));
	if (position_type == 0) {
		if (!o.position_requested) {
			const Vector2i position = startup_setting("display/window/size/initial_position");
			o.window_position_x = float(position.x);
			o.window_position_y = float(position.y);
			o.position_requested = true;
		}
	} else if (position_type >= 1 && position_type <= 5 && !o.screen_requested) {
		const int32_t screens[] = {-2, -2, 0, -4, -3};
		o.window_screen = position_type == 3 ? as_int(startup_setting("display/window/size/initial_screen")) : screens[position_type - 1];
		o.screen_requested = true;
	}

	define_setting("display/window/dpi/allow_hidpi", true);
	os->set_hidpi_allowed(is_true(startup_setting("display/window/dpi/allow_hidpi")));
	define_setting("display/window/per_pixel_transparency/allowed", false, true);
	os->set_layered_allowed(is_true(startup_setting("display/window/per_pixel_transparency/allowed")));
	define_setting("application/run/load_shell_environment", false);
	if (is_true(startup_setting("application/run/load_shell_environment"))) {
		os->load_shell_environment();
	}

	bool separate_thread = r_locals.render_thread_mode == 1;
	if (r_locals.render_thread_mode == -1) {
		define_setting("rendering/driver/threads/thread_model", 1);
		separate_thread = as_int(startup_setting("rendering/driver/threads/thread_model")) == 2;
	}
	os->set_separate_thread_rendering_enabled(separate_thread);

	for (const auto &row : display_driver_settings) {
		if (row.hint) {
			define_enum(row.key, "default", row.hint);
		} else {
			define_setting(row.key, "default", false, true);
		}
	}

	define_setting("audio/driver/driver", audio_driver_name(0), true, true);
	if (r_locals.audio_driver.is_empty()) {
		r_locals.audio_driver = startup_setting("audio/driver/driver");
	}
	o.audio_driver_index = -1;
	for (int i = 0; i < audio_driver_count(); i++) {
		if (audio_driver_name(i) == r_locals.audio_driver) {
			o.audio_driver_index = i;
			break;
		}
	}
	if (o.audio_driver_index < 0) {
		o.audio_driver_index = 0;
	}
	if (!engine->get_write_movie_path().is_empty()) {
		// The movie writer drives the mixing through the dummy driver.
		o.audio_driver_index = audio_driver_count() - 1;
	}

	define_setting("display/window/handheld/orientation", 0, false, false, true);
	o.window_orientation = as_int(startup_setting("display/window/handheld/orientation"));
	define_setting("display/window/vsync/vsync_mode", 1, false, false, true);
	o.vsync_mode = as_int(startup_setting("display/window/vsync/vsync_mode"));
	if (o.vsync_disabled) {
		o.vsync_mode = 0;
	}

	define_range("audio/driver/output_latency", 15, "1,100,1", true);
	define_setting("audio/driver/output_latency.web", 50, true);
	engine->set_audio_output_latency(as_int(startup_setting("audio/driver/output_latency")));
	if (o.frame_delay == 0) {
		define_range("application/run/frame_delay_msec", 0, "0,100,1,or_greater");
		o.frame_delay = as_int(startup_setting("application/run/frame_delay_msec"));
	}
	if (o.audio_output_latency >= 1) {
		engine->set_audio_output_latency(o.audio_output_latency);
	}
}
