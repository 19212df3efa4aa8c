// Editing level 0: crop, quarter and half turns, flips, blits, blends and
// fills. Pixels move as raw bytes wherever no colour arithmetic is needed.

#include "core/io/image.h"

#include "core/io/image_internal.h"
#include "core/string/vformat.h"

#include <cstring>

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	// Both terms are non-negative here, so the 64-bit sum is the unsigned one.
	IMAGE_FAIL_COND_QUOTED_MSG(int64_t(p_x) + p_width > MAX_WIDTH, "p_x + p_width > MAX_WIDTH", vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	IMAGE_FAIL_COND_QUOTED_MSG(int64_t(p_y) + p_height > MAX_HEIGHT, "p_y + p_height > MAX_HEIGHT", vformat("End y position cannot be greater than %d.", MAX_HEIGHT));

	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}

	Ref<Image> dst;
	dst = Ref<Image>::instantiate();
	dst->initialize_data(p_width, p_height, false, format);
	// A size the limits refuse was reported by the creation; copy nothing.
	if (dst->is_empty()) {
		return;
	}
	const int pixel_size = get_format_pixel_size(format);
	const uint8_t *r = data.ptr();
	uint8_t *w = dst->data.ptrw();
	// The destination starts zeroed; copy the part of each row that lies
	// inside this image.
	const int rows = MAX(0, MIN(p_height, height - p_y));
	const int cols = MAX(0, MIN(p_width, width - p_x));
	if (cols > 0) {
		for (int j = 0; j < rows; j++) {
			memcpy(w + (int64_t(j) * p_width) * pixel_size, r + ((int64_t(p_y) + j) * width + p_x) * pixel_size, size_t(cols) * pixel_size);
		}
	}
	if (mipmaps) {
		dst->generate_mipmaps();
	}
	_copy_internals_from(*dst.ptr());
}

// Moves the pixels of level 0 in place so that pixel j takes the old pixel
// p_source(j), following each permutation cycle once from its smallest index.
template <typename Source>
static void image_permute_pixels(uint8_t *p_data, int64_t p_count, int p_pixel_size, Source p_source) {
	uint8_t saved[16];
	int64_t placed = 0;
	for (int64_t j = 0; j < p_count && placed < p_count; j++) {
		int64_t k = p_source(j);
		if (k == j) {
			placed++;
			continue;
		}
		while (k > j) {
			k = p_source(k);
		}
		if (k < j) {
			continue; // moved with a smaller index of its cycle
		}
		memcpy(saved, p_data + j * p_pixel_size, p_pixel_size);
		k = j;
		while (true) {
			const int64_t s = p_source(k);
			placed++;
			if (s == j) {
				memcpy(p_data + k * p_pixel_size, saved, p_pixel_size);
				break;
			}
			memcpy(p_data + k * p_pixel_size, p_data + s * p_pixel_size, p_pixel_size);
			k = s;
		}
	}
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool used_mipmaps = mipmaps;
	clear_mipmaps();
	uint8_t *w = data.ptrw();
	const int64_t old_w = width;
	const int64_t old_h = height;
	const int pixel_size = get_format_pixel_size(format);
	// The new image is old_h wide; new (x, y) is index y * old_h + x.
	if (p_direction == CLOCKWISE) {
		image_permute_pixels(w, old_w * old_h, pixel_size, [old_w, old_h](int64_t p_index) {
			const int64_t x = p_index % old_h;
			const int64_t y = p_index / old_h;
			return (old_h - 1 - x) * old_w + y;
		});
	} else {
		image_permute_pixels(w, old_w * old_h, pixel_size, [old_w, old_h](int64_t p_index) {
			const int64_t x = p_index % old_h;
			const int64_t y = p_index / old_h;
			return x * old_w + (old_w - 1 - y);
		});
	}
	SWAP(width, height);
	if (used_mipmaps) {
		generate_mipmaps();
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool used_mipmaps = mipmaps;
	clear_mipmaps();
	uint8_t *w = data.ptrw();
	const int pixel_size = get_format_pixel_size(format);
	const int64_t count = int64_t(width) * height;
	uint8_t tmp[16];
	for (int64_t k = 0; k < count / 2; k++) {
		uint8_t *a = w + k * pixel_size;
		uint8_t *b = w + (count - 1 - k) * pixel_size;
		memcpy(tmp, a, pixel_size);
		memcpy(a, b, pixel_size);
		memcpy(b, tmp, pixel_size);
	}
	if (used_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");

	const bool used_mipmaps = mipmaps;
	clear_mipmaps();
	if (height > 1 && width > 0) {
		uint8_t *w = data.ptrw();
		const size_t row = size_t(width) * get_format_pixel_size(format);
		for (int y = 0; y < height / 2; y++) {
			uint8_t *a = w + row * y;
			uint8_t *b = w + row * (height - 1 - y);
			for (size_t i = 0; i < row; i++) {
				SWAP(a[i], b[i]);
			}
		}
	}
	if (used_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");

	const bool used_mipmaps = mipmaps;
	clear_mipmaps();
	if (width > 1) {
		uint8_t *w = data.ptrw();
		const int pixel_size = get_format_pixel_size(format);
		uint8_t tmp[16];
		for (int y = 0; y < height; y++) {
			uint8_t *row = w + int64_t(y) * width * pixel_size;
			for (int x = 0; x < width / 2; x++) {
				uint8_t *a = row + x * pixel_size;
				uint8_t *b = row + (width - 1 - x) * pixel_size;
				memcpy(tmp, a, pixel_size);
				memcpy(a, b, pixel_size);
				memcpy(b, tmp, pixel_size);
			}
		}
	}
	if (used_mipmaps) {
		generate_mipmaps();
	}
}

// --- Blits and blends --------------------------------------------------------------

// One axis of a blit: moves the start of source and target together until
// both are inside, then cuts the length to what both sides hold.
static void clip_blit_axis(int64_t &r_src, int64_t &r_dst, int64_t &r_len, int64_t p_src_size, int64_t p_dst_size) {
	if (r_src < 0) {
		r_len += r_src;
		r_dst -= r_src;
		r_src = 0;
	}
	if (r_dst < 0) {
		r_len += r_dst;
		r_src -= r_dst;
		r_dst = 0;
	}
	r_len = MIN(r_len, MIN(p_src_size - r_src, p_dst_size - r_dst));
}

bool Image::_clip_blit_rect(const Rect2i &p_src_rect, const Vector2i &p_dst, int p_src_w, int p_src_h, int p_dst_w, int p_dst_h, Rect2i &r_src, Vector2i &r_dst) {
	// 64-bit while clipping: positions near the int limits must not wrap.
	int64_t sx = p_src_rect.position.x, sy = p_src_rect.position.y;
	int64_t sw = p_src_rect.size.x, sh = p_src_rect.size.y;
	int64_t dx = p_dst.x, dy = p_dst.y;
	clip_blit_axis(sx, dx, sw, p_src_w, p_dst_w);
	clip_blit_axis(sy, dy, sh, p_src_h, p_dst_h);
	if (sw <= 0 || sh <= 0) {
		return false;
	}
	r_src = Rect2i(int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh));
	r_dst = Vector2i(int32_t(dx), int32_t(dy));
	return true;
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	_blit_rect_from(*p_src.ptr(), p_src_rect, p_dest);
}

void Image::_blit_rect_from(const Image &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src.data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src.format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	Rect2i src;
	Vector2i dst;
	if (!_clip_blit_rect(p_src_rect, p_dest, p_src.width, p_src.height, width, height, src, dst)) {
		return;
	}
	// The source may be this image: take its pointer after ours is unique.
	uint8_t *w = data.ptrw();
	const uint8_t *r = p_src.data.ptr();
	const int pixel_size = get_format_pixel_size(format);
	if (src.size.x == p_src.width && src.size.x == width && src.position.x == 0 && dst.x == 0) {
		memmove(w + int64_t(dst.y) * width * pixel_size, r + int64_t(src.position.y) * p_src.width * pixel_size, size_t(src.size.y) * width * pixel_size);
		return;
	}
	// A rectangle moved down within the same image is copied bottom-up, so no
	// row is read after it has been written over.
	const bool bottom_up = &p_src == this && dst.y > src.position.y;
	for (int k = 0; k < src.size.y; k++) {
		const int j = bottom_up ? src.size.y - 1 - k : k;
		memmove(w + ((int64_t(dst.y) + j) * width + dst.x) * pixel_size, r + ((int64_t(src.position.y) + j) * p_src.width + src.position.x) * pixel_size, size_t(src.size.x) * pixel_size);
	}
}

// The refusals blit_rect_mask and blend_rect_mask share, in their order.
#define IMAGE_CHECK_MASKED_SOURCE \
	const int64_t dsize = data.size(); \
	const int64_t srcdsize = p_src->data.size(); \
	const int64_t maskdsize = p_mask->data.size(); \
	ERR_FAIL_COND(dsize == 0); \
	ERR_FAIL_COND(srcdsize == 0); \
	ERR_FAIL_COND(maskdsize == 0); \
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width."); \
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height."); \
	ERR_FAIL_COND(format != p_src->format)

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	IMAGE_CHECK_MASKED_SOURCE;
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	Rect2i src;
	Vector2i dst;
	if (!_clip_blit_rect(p_src_rect, p_dest, p_src->width, p_src->height, width, height, src, dst)) {
		return;
	}
	uint8_t *w = data.ptrw();
	const uint8_t *r = p_src->data.ptr();
	const int pixel_size = get_format_pixel_size(format);
	for (int j = 0; j < src.size.y; j++) {
		for (int i = 0; i < src.size.x; i++) {
			const int sx = src.position.x + i;
			const int sy = src.position.y + j;
			if (p_mask->get_pixel(sx, sy).a == 0) {
				continue;
			}
			memmove(w + ((int64_t(dst.y) + j) * width + dst.x + i) * pixel_size, r + (int64_t(sy) * p_src->width + sx) * pixel_size, pixel_size);
		}
	}
}

// Source over destination in single precision.
static inline Color image_blend_over(const Color &p_dst, const Color &p_src) {
	const float k = 1.0f - p_src.a;
	Color out;
	out.a = p_src.a + k * p_dst.a;
	if (out.a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	out.r = (p_src.r * p_src.a + k * (p_dst.r * p_dst.a)) / out.a;
	out.g = (p_src.g * p_src.a + k * (p_dst.g * p_dst.a)) / out.a;
	out.b = (p_src.b * p_src.a + k * (p_dst.b * p_dst.a)) / out.a;
	return out;
}

void Image::_blend_rect_from(const Image &p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	Rect2i src;
	Vector2i dst;
	if (!_clip_blit_rect(p_src_rect, p_dest, p_src.width, p_src.height, width, height, src, dst)) {
		return;
	}
	for (int j = 0; j < src.size.y; j++) {
		for (int i = 0; i < src.size.x; i++) {
			const int sx = src.position.x + i;
			const int sy = src.position.y + j;
			if (p_mask && p_mask->get_pixel(sx, sy).a == 0) {
				continue;
			}
			const Color s = p_src.get_pixel(sx, sy);
			if (s.a == 0) {
				continue;
			}
			const Color d = get_pixel(dst.x + i, dst.y + j);
			set_pixel(dst.x + i, dst.y + j, image_blend_over(d, s));
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	_blend_rect_from(*p_src.ptr(), nullptr, p_src_rect, p_dest);
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	IMAGE_CHECK_MASKED_SOURCE;
	_blend_rect_from(*p_src.ptr(), p_mask.ptr(), p_src_rect, p_dest);
}

// --- Fills ----------------------------------------------------------------------

// Copies the first pixel over p_count pixels in spans of doubling size.
static void image_replicate_pixel(uint8_t *p_dst, int64_t p_count, int p_pixel_size) {
	int64_t filled = 1;
	while (filled * 2 <= p_count) {
		memcpy(p_dst + filled * p_pixel_size, p_dst, size_t(filled) * p_pixel_size);
		filled *= 2;
	}
	if (filled < p_count) {
		memcpy(p_dst + filled * p_pixel_size, p_dst, size_t(p_count - filled) * p_pixel_size);
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");
	uint8_t *w = data.ptrw();
	_set_color_at_ofs(w, 0, p_color);
	const int pixel_size = get_format_pixel_size(format);
	image_replicate_pixel(w, data.size() / pixel_size, pixel_size);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

	int64_t x = p_rect.position.x, y = p_rect.position.y;
	int64_t rw = p_rect.size.x, rh = p_rect.size.y;
	if (rw < 0) {
		x += rw;
		rw = -rw;
	}
	if (rh < 0) {
		y += rh;
		rh = -rh;
	}
	if (x + rw <= 0 || x >= width || y + rh <= 0 || y >= height) {
		return;
	}
	const int64_t x0 = MAX(x, int64_t(0));
	const int64_t x1 = MIN(x + rw, int64_t(width));
	const int64_t y0 = MAX(y, int64_t(0));
	const int64_t y1 = MIN(y + rh, int64_t(height));
	if (x1 - x0 < 1 || y1 - y0 < 1) {
		return;
	}

	uint8_t *w = data.ptrw();
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *first = w + (y0 * width + x0) * pixel_size;
	_set_color_at_ofs(first, 0, p_color);
	if (x1 - x0 == width) {
		image_replicate_pixel(first, (x1 - x0) * (y1 - y0), pixel_size);
		return;
	}
	const size_t row_bytes = size_t(x1 - x0) * pixel_size;
	image_replicate_pixel(first, x1 - x0, pixel_size);
	for (int64_t yy = y0 + 1; yy < y1; yy++) {
		memcpy(w + (yy * width + x0) * pixel_size, first, row_bytes);
	}
}
