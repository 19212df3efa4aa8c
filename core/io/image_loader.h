#pragma once

// ImageLoader: the ordered list of image file decoders and the one entry
// point that picks a decoder by the path's extension and fills an Image.
// Decoders come from format modules, registered while they initialise.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/variant/bit_field.h"
#include "core/templates/list.h"

class ImageFormatLoader : public RefCounted {
	VNCLASS(ImageFormatLoader, RefCounted);

protected:
	static void _bind_methods();

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

	// Decodes the file from its current position into p_image. OK, or
	// ERR_FILE_UNRECOGNIZED to let the next decoder try, or an error that
	// ends the search.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags> p_flags, float p_scale) = 0;
	// Extensions without the dot.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	bool recognizes_extension(const String &p_extension) const;
};

// A decoder written in a script or a native extension: both operations
// forward to the overridable hooks; without them it recognises nothing and
// loads nothing.
class ImageFormatLoaderExtension : public ImageFormatLoader {
	VNCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
	static void _bind_methods();

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();

	VNVIRTUAL(_load_image, Error(Ref<Image>, Ref<FileAccess>, BitField<LoaderFlags>, float))
	VNVIRTUAL_CONST(_get_recognized_extensions, PackedStringArray())
};

class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> loaders;

public:
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0f);
	static void add_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_all_loaders();
	static int get_loader_count() { return int(loaders.size()); }
	static Ref<ImageFormatLoader> get_loader(int p_index) { return loaders[p_index]; }
};

// Reads the engine's image container: "VNIM", a length-prefixed format name,
// then the image data in that format for the decoder that lists the name.
class ResourceFormatLoaderImage : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
