#pragma once

// PNG files through the image loader list, and the PNG memory loader slot.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
public:
	// Reads the whole file; a file that delivers fewer bytes than its length
	// is corrupt, and nothing past what was read is ever decoded.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
	// A packed block: "PNG " then a PNG stream.
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> unpack_mem_png(const Vector<uint8_t> &p_data);
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

	ImageLoaderPNG();
};
