#include "core/io/image_loader.h"

#include "core/io/resource_uid.h"
#include "core/string/vformat.h"

Vector<Ref<ImageFormatLoader>> ImageLoader::loaders;

bool ImageFormatLoader::recognizes_extension(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (extension.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, uint32_t p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
	const String path = ResourceUID::ensure_path(p_file);

	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err = OK;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	for (int64_t i = 0; i < loaders.size(); i++) {
		const Ref<ImageFormatLoader> loader = loaders[i];
		if (!loader->recognizes_extension(extension)) {
			continue;
		}
		const Error err = loader->load_image(p_image, f, p_flags, p_scale);
		if (err != OK) {
			ERR_PRINT(vformat("Error loading image: '%s'.", path));
		}
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::add_loader(const Ref<ImageFormatLoader> &p_loader) {
	loaders.push_back(p_loader);
}

void ImageLoader::remove_loader(const Ref<ImageFormatLoader> &p_loader) {
	for (int64_t i = 0; i < loaders.size(); i++) {
		if (loaders[i] == p_loader) {
			loaders.remove_at(i);
			return;
		}
	}
}

void ImageLoader::remove_all_loaders() {
	loaders.clear();
}
