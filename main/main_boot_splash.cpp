#include "main/main_boot_splash.h"

#include "main/boot_splash.gen.h"
#include "main/main_state.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "servers/rendering/rendering_server.h"

Ref<Image> load_default_boot_splash() {
	Vector<uint8_t> bytes;
	bytes.resize(sizeof(boot_splash_png));
	memcpy(bytes.ptrw(), boot_splash_png, sizeof(boot_splash_png));
	Ref<Image> image;
	image.instantiate();
	if (image->load_png_from_buffer(bytes) != OK) {
		return Ref<Image>();
	}
	return image;
}

void setup_boot_logo() {
	const bool show_image = define_setting("application/boot_splash/show_image", true, false, false, true);
	const int stretch_mode = define_setting(PropertyInfo(Variant::INT, "application/boot_splash/stretch_mode", PROPERTY_HINT_ENUM, "Disabled,Keep,Keep Width,Keep Height,Cover,Ignore"), 1, false, false, true);
	const bool use_filter = define_setting("application/boot_splash/use_filter", true, false, false, true);
	String path = define_setting(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), String(), false, false, true);

	if (path.begins_with("uid://")) {
		const ResourceUID::ID id = ResourceUID::text_to_id(path);
		ResourceUID *uids = ResourceUID::get_singleton();
		path = uids && uids->has_id(id) ? uids->get_id_path(id).strip_edges() : String();
	}

	Ref<Image> image;
	if (!show_image) {
		// Hides the picture; the background colour still shows.
		image = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
		image->set_pixel(0, 0, Color(0, 0, 0, 0));
	} else if (!path.is_empty()) {
		image.instantiate();
		if (ImageLoader::load_image(path, image) != OK) {
			ERR_PRINT("Non-existing or invalid boot splash at '" + path + "'. " + (path.ends_with(".png") ? "" : "The only supported format is PNG.") + " Loading default splash.");
			image.unref();
		}
	}

	RenderingServer *rendering = RenderingServer::get_singleton();
	const Color background = startup_setting("application/boot_splash/bg_color");
	if (image.is_valid()) {
		rendering->set_boot_image_with_stretch(image, background, RenderingServer::SplashStretchMode(stretch_mode), use_filter);
	} else {
		rendering->set_default_clear_color(background);
		rendering->set_boot_image_with_stretch(load_default_boot_splash(), background, RenderingServer::SPLASH_STRETCH_MODE_DISABLED, true);
	}
	rendering->set_default_clear_color(startup_setting("rendering/environment/defaults/default_clear_color"));
}
