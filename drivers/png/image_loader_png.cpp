#include "drivers/png/image_loader_png.h"

#include "core/io/file_access.h"
#include "drivers/png/png_driver_common.h"

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags> p_flags, float p_scale) {
	(void)p_scale;
	const uint64_t buffer_size = p_file->get_length();
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize(buffer_size);
	if (err != OK) {
		return err;
	}
	const int64_t read = p_file->get_buffer(file_buffer.ptrw(), buffer_size);
	// Bytes the file never delivered are not decoded.
	ERR_FAIL_COND_V(read < 0 || uint64_t(read) != buffer_size, ERR_FILE_CORRUPT);
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), buffer_size, p_flags.has_flag(FLAG_FORCE_LINEAR), p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	Ref<Image> img(memnew(Image));
	const Error err = PNGDriverCommon::png_to_image(p_png, size_t(p_size), false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
	return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const Vector<uint8_t> &p_data) {
	return unpack_mem_png(p_data.ptr(), int(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	if (out_buffer.resize(4) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	uint8_t *marker = out_buffer.ptrw();
	marker[0] = 'P';
	marker[1] = 'N';
	marker[2] = 'G';
	marker[3] = ' ';
	if (PNGDriverCommon::image_to_png(p_image, out_buffer) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = load_mem_png;
}
