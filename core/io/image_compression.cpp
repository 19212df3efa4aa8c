// Block compression goes through codec slots that the format modules fill;
// the image itself only routes formats to slots and finds which channels
// carry information.

#include "core/io/image.h"

Image::CompressFunc Image::_image_compress_bc_func = nullptr;
Image::CompressFunc Image::_image_compress_etc1_func = nullptr;
Image::CompressFunc Image::_image_compress_etc2_func = nullptr;
Image::CompressFunc Image::_image_compress_bptc_func = nullptr;
Image::CompressASTCFunc Image::_image_compress_astc_func = nullptr;
Image::DecompressFunc Image::_image_decompress_bc_func = nullptr;
Image::DecompressFunc Image::_image_decompress_bptc_func = nullptr;
Image::DecompressFunc Image::_image_decompress_etc1_func = nullptr;
Image::DecompressFunc Image::_image_decompress_etc2_func = nullptr;
Image::DecompressFunc Image::_image_decompress_astc_func = nullptr;

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);
	switch (p_mode) {
		case COMPRESS_S3TC:
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			return _image_compress_bc_func(this, p_channels);
		case COMPRESS_ETC:
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			return _image_compress_etc1_func(this, p_channels);
		case COMPRESS_ETC2:
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			return _image_compress_etc2_func(this, p_channels);
		case COMPRESS_BPTC:
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			return _image_compress_bptc_func(this, p_channels);
		case COMPRESS_ASTC:
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			return _image_compress_astc_func(this, p_astc_format);
		case COMPRESS_MAX:
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	return OK;
}

Error Image::decompress() {
	DecompressFunc func = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		func = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		func = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		func = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		func = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		func = _image_decompress_astc_func;
	}
	if (func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	func(this);
	return OK;
}

bool Image::can_decompress(const String &p_format_tag) {
	if (p_format_tag == "s3tc") {
		return _image_decompress_bc_func != nullptr;
	}
	if (p_format_tag == "bptc") {
		return _image_decompress_bptc_func != nullptr;
	}
	if (p_format_tag == "etc2") {
		return _image_decompress_etc2_func != nullptr;
	}
	if (p_format_tag == "astc") {
		return _image_decompress_astc_func != nullptr;
	}
	return false;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);
	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	switch (format) {
		case FORMAT_R8:
		case FORMAT_RF:
		case FORMAT_RH:
		case FORMAT_R16:
		case FORMAT_R16I:
			return USED_CHANNELS_R;
		case FORMAT_L8:
			return USED_CHANNELS_L;
		default:
			break;
	}
	const bool alpha_format = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;

	bool r = false, g = false, b = false, a = false, c = false;
	const uint8_t *ptr = data.ptr();
	const uint32_t pixels = uint32_t(width) * uint32_t(height);
	for (uint32_t i = 0; i < pixels; i++) {
		const Color col = _get_color_at_ofs(ptr, i);
		r = r || double(col.r) > 0.001;
		g = g || double(col.g) > 0.001;
		b = b || double(col.b) > 0.001;
		a = a || double(col.a) < 0.999;
		c = c || col.r != col.b || col.r != col.g || col.b != col.g;
		// Nothing later can change the answer.
		if (r && g && b && c && (!alpha_format || a)) {
			return (alpha_format || a) ? USED_CHANNELS_RGBA : USED_CHANNELS_RGB;
		}
	}
	if (!c) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (b || a) {
		return a ? USED_CHANNELS_RGBA : USED_CHANNELS_RGB;
	}
	if (p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	return g ? USED_CHANNELS_RG : USED_CHANNELS_R;
}
