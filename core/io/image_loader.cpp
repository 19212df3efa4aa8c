#include "core/io/image_loader.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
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

void ImageFormatLoader::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_integer_constant(self, "LoaderFlags", "FLAG_NONE", FLAG_NONE, true);
	ClassDB::bind_integer_constant(self, "LoaderFlags", "FLAG_FORCE_LINEAR", FLAG_FORCE_LINEAR, true);
	ClassDB::bind_integer_constant(self, "LoaderFlags", "FLAG_CONVERT_COLORS", FLAG_CONVERT_COLORS, true);
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags> p_flags, float p_scale) {
	Error err = ERR_UNAVAILABLE;
	_vnvirtual__load_image_call(p_image, p_file, p_flags, p_scale, err);
	return err;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (!_vnvirtual__get_recognized_extensions_call(extensions)) {
		return;
	}
	for (const String &extension : extensions) {
		p_extensions->push_back(extension);
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::add_virtual_method(self, VirtualHook<Error(Ref<Image>, Ref<FileAccess>, BitField<LoaderFlags>, float)>::method_info("_load_image", false, false));
	ClassDB::add_virtual_method(self, VirtualHook<PackedStringArray()>::method_info("_get_recognized_extensions", true, false));
	ClassDB::bind_method(D_METHOD("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(D_METHOD("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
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

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	auto fail = [r_error](Error p_err) {
		if (r_error) {
			*r_error = p_err;
		}
		return Ref<Resource>();
	};
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return fail(ERR_CANT_OPEN);
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	const bool magic = header[0] == 'V' && header[1] == 'N' && header[2] == 'I' && header[3] == 'M';
	if (!magic) {
		fail(ERR_FILE_UNRECOGNIZED);
		ERR_FAIL_V(Ref<Resource>());
	}

	const uint32_t name_length = f->get_32();
	// The length comes from the file: never allocate past its end.
	if (name_length > f->get_length() - MIN(f->get_length(), f->get_position())) {
		fail(ERR_FILE_CORRUPT);
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Format name of %d bytes runs past the end of '%s'.", int64_t(name_length), p_path));
	}
	const PackedByteArray name_bytes = f->get_buffer(int64_t(name_length));
	const String format_name = String::utf8(reinterpret_cast<const char *>(name_bytes.ptr()), name_bytes.size());

	Ref<ImageFormatLoader> decoder;
	for (int i = 0; i < ImageLoader::get_loader_count(); i++) {
		const Ref<ImageFormatLoader> loader = ImageLoader::get_loader(i);
		if (loader->recognizes_extension(format_name)) {
			decoder = loader;
			break;
		}
	}
	if (decoder.is_null()) {
		fail(ERR_FILE_UNRECOGNIZED);
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image = Ref<Image>::instantiate();
	const Error err = decoder->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0f);
	if (err != OK) {
		return fail(err);
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(image.ptr());
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
