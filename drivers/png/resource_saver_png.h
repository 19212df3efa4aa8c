#pragma once

// Image textures saved as PNG files, and the PNG save slots of Image.

#include "core/io/resource_saver.h"

class Image;

class ResourceSaverPNG : public ResourceFormatSaver {
public:
	static Error save_image(const String &p_path, const Ref<Image> &p_img);
	static Vector<uint8_t> save_image_to_buffer(const Ref<Image> &p_img);

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceSaverPNG();
};

// Start-up's registration of the PNG loader and saver, and clean-up's removal.
void register_png_driver();
void unregister_png_driver();
