#include "drivers/png/png_driver_common.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

// libpng's message becomes a warning when its error bit is set; the call's
// own result decides what happens next.
static void check_error(const png_image &p_image) {
	if (p_image.warning_or_error & PNG_IMAGE_ERROR) {
		WARN_PRINT(p_image.message);
	}
}

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	// 16-bit, colour-map, BGR and alpha-first bits are left to libpng.
	png_img.format &= ~0x3Cu;
	Image::Format dest_format;
	switch (png_img.format) {
	case PNG_FORMAT_GRAY:
		dest_format = Image::FORMAT_L8;
		break;
	case PNG_FORMAT_GA:
		dest_format = Image::FORMAT_LA8;
		break;
	case PNG_FORMAT_RGB:
		dest_format = Image::FORMAT_RGB8;
		break;
	case PNG_FORMAT_RGBA:
		dest_format = Image::FORMAT_RGBA8;
		break;
	default:
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
	}
	if (!p_force_linear) {
		// 16-bit data without gamma information is taken as sRGB.
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}
	const png_uint_32 stride = PNG_IMAGE_ROW_STRIDE(png_img);
	Vector<uint8_t> buffer;
	const Error err = buffer.resize(uint64_t(stride) * png_img.height);
	if (err != OK) {
		png_image_free(&png_img);
		return err;
	}
	success = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), int32_t(stride), nullptr);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);
	p_image->set_data(int(png_img.width), int(png_img.height), false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer) {
	// A missing image is refused, never dereferenced.
	ERR_FAIL_COND_V(p_image.is_null(), FAILED);
	const Ref<Resource> copy = p_image->duplicate();
	Ref<Image> source_image(Object::cast_to<Image>(copy.ptr()));
	ERR_FAIL_COND_V(source_image.is_null(), FAILED);
	if (source_image->is_compressed()) {
		source_image->decompress();
	}
	ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = png_uint_32(source_image->get_width());
	png_img.height = png_uint_32(source_image->get_height());
	switch (source_image->get_format()) {
	case Image::FORMAT_L8:
		png_img.format = PNG_FORMAT_GRAY;
		break;
	case Image::FORMAT_LA8:
		png_img.format = PNG_FORMAT_GA;
		break;
	case Image::FORMAT_RGB8:
		png_img.format = PNG_FORMAT_RGB;
		break;
	case Image::FORMAT_RGBA8:
		png_img.format = PNG_FORMAT_RGBA;
		break;
	default:
		if (source_image->detect_alpha() != Image::ALPHA_NONE) {
			source_image->convert(Image::FORMAT_RGBA8);
			png_img.format = PNG_FORMAT_RGBA;
		} else {
			source_image->convert(Image::FORMAT_RGB8);
			png_img.format = PNG_FORMAT_RGB;
		}
	}
	const Vector<uint8_t> image_data = source_image->get_data();
	const uint64_t buffer_offset = p_buffer.size();
	const uint64_t channels = PNG_IMAGE_PIXEL_CHANNELS(png_img.format);
	// libpng's worst case for 8-bit channels and no colour map.
	const uint64_t d = uint64_t(png_img.height) * (1 + uint64_t(png_img.width) * channels);
	const uint64_t z = d + ((d + 7) >> 3) + ((d + 63) >> 6) + 11;
	const uint64_t png_size_estimate = z + 12 * (z >> 13) + 117;
	Error err = p_buffer.resize(buffer_offset + png_size_estimate);
	ERR_FAIL_COND_V(err, err);

	png_alloc_size_t compressed_size = png_size_estimate;
	bool success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + buffer_offset, &compressed_size, 0, image_data.ptr(), 0, nullptr);
	check_error(png_img);
	if (!success) {
		ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		err = p_buffer.resize(buffer_offset + compressed_size);
		ERR_FAIL_COND_V(err, err);
		success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + buffer_offset, &compressed_size, 0, image_data.ptr(), 0, nullptr);
		check_error(png_img);
		ERR_FAIL_COND_V(!success, FAILED);
	}
	err = p_buffer.resize(buffer_offset + compressed_size);
	ERR_FAIL_COND_V(err, err);
	return OK;
}

} // namespace PNGDriverCommon
