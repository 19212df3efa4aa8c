#include "drivers/png/resource_saver_png.h"

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/string/vformat.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_flags;
	// Textures live above this layer: reached through their script interface.
	Resource *texture = p_resource.is_valid() && p_resource->is_class("ImageTexture") ? p_resource.ptr() : nullptr;
	ERR_FAIL_NULL_V_MSG(texture, ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
	Callable::CallError error;
	const int width = texture->callp("get_width", nullptr, 0, error);
	ERR_FAIL_COND_V_MSG(!width, ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");
	const Ref<Image> image = texture->callp("get_image", nullptr, 0, error);
	return save_image(p_path, image);
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));
	file->store_buffer(buffer.ptr(), buffer.size());
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	const Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}

bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (recognize(p_resource)) {
		p_extensions->push_back("png");
	}
}

ResourceSaverPNG::ResourceSaverPNG() {
	Image::save_png_func = &save_image;
	Image::save_png_buffer_func = &save_image_to_buffer;
}

static Ref<ImageFormatLoader> image_loader_png;
static Ref<ResourceFormatSaver> resource_saver_png;

void register_png_driver() {
	image_loader_png = Ref<ImageFormatLoader>(memnew(ImageLoaderPNG));
	ImageLoader::add_loader(image_loader_png);
	resource_saver_png = Ref<ResourceFormatSaver>(memnew(ResourceSaverPNG));
	ResourceSaver::add_resource_format_saver(resource_saver_png);
}

void unregister_png_driver() {
	ImageLoader::remove_loader(image_loader_png);
	image_loader_png.unref();
	ResourceSaver::remove_resource_format_saver(resource_saver_png);
	resource_saver_png.unref();
}
