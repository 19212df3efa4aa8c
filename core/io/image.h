#pragma once

// Image: one pixel format, a size and one copy-on-write byte array that holds
// level 0 followed by every mipmap level down to 1 x 1, with no gaps. The
// layout queries, creation checks and whole-image scans live in image.cpp;
// conversion, resizing, mipmaps and editing each have their own unit
// (image_conversion.cpp, image_resize.cpp, image_mipmaps.cpp, image_edit.cpp).

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class Image : public Resource {
	VNCLASS(Image, Resource);

public:
	enum {
		MAX_WIDTH = (1 << 24),
		MAX_HEIGHT = (1 << 24),
		MAX_PIXELS = 268435456,
	};

	// Fixed 32-bit types: out-of-range values from files and scripts stay
	// representable and are refused by the checks.
	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_R16,
		FORMAT_RG16,
		FORMAT_RGB16,
		FORMAT_RGBA16,
		FORMAT_R16I,
		FORMAT_RG16I,
		FORMAT_RGB16I,
		FORMAT_RGBA16I,
		FORMAT_MAX
	};

	enum Interpolation : int32_t {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum AlphaMode : int32_t {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND
	};

	enum Validate3DError : int32_t {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	enum CompressMode : int32_t {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum CompressSource : int32_t {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX,
	};

	enum UsedChannels : int32_t {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum ASTCFormat : int32_t {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	// Codec slots the format modules fill while they initialise; an empty
	// slot makes its operation unavailable.
	typedef Error (*CompressFunc)(Image *p_image, UsedChannels p_channels);
	typedef Error (*CompressASTCFunc)(Image *p_image, ASTCFormat p_format);
	typedef void (*DecompressFunc)(Image *p_image);

	static CompressFunc _image_compress_bc_func;
	static CompressFunc _image_compress_etc1_func;
	static CompressFunc _image_compress_etc2_func;
	static CompressFunc _image_compress_bptc_func;
	static CompressASTCFunc _image_compress_astc_func;
	static DecompressFunc _image_decompress_bc_func;
	static DecompressFunc _image_decompress_bptc_func;
	static DecompressFunc _image_decompress_etc1_func;
	static DecompressFunc _image_decompress_etc2_func;
	static DecompressFunc _image_decompress_astc_func;

	// File codec slots, filled by the format modules.
	typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int p_size);
	typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);
	typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
	typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
	typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
	typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
	typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);
	typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
	typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);

	static ImageMemLoadFunc _png_mem_loader_func;
	static ImageMemLoadFunc _jpg_mem_loader_func;
	static ImageMemLoadFunc _webp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ImageMemLoadFunc _dds_mem_loader_func;
	static ImageMemLoadFunc _exr_mem_loader_func;
	static ScalableImageMemLoadFunc _svg_scalable_mem_loader_func;
	static SavePNGFunc save_png_func;
	static SaveJPGFunc save_jpg_func;
	static SaveEXRFunc save_exr_func;
	static SavePNGFunc save_dds_func;
	static SaveWebPFunc save_webp_func;
	static SavePNGBufferFunc save_png_buffer_func;
	static SaveJPGBufferFunc save_jpg_buffer_func;
	static SaveEXRBufferFunc save_exr_buffer_func;
	static SavePNGBufferFunc save_dds_buffer_func;
	static SaveWebPBufferFunc save_webp_buffer_func;

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	// Takes the state of p_image; its data array is shared, not copied.
	void _copy_internals_from(const Image &p_image);

	// Shared by the four blit and blend operations: clips the rectangle
	// against both images; false when nothing is left.
	static bool _clip_blit_rect(const Rect2i &p_src_rect, const Vector2i &p_dst, int p_src_w, int p_src_h, int p_dst_w, int p_dst_h, Rect2i &r_src, Vector2i &r_dst);
	// The copy of blit_rect once its source is known to exist.
	void _blit_rect_from(const Image &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	// blend_rect and blend_rect_mask after their checks; p_mask may be null.
	void _blend_rect_from(const Image &p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);

	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);

protected:
	static void _bind_methods();
	// Shares the pixel bytes copy-on-write; the parameters do not apply.
	Ref<Resource> _duplicate(const DuplicationParams &p_params) const override;

public:
	Image() {}
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Decodes encoded bytes, trying PNG, then JPEG, then WebP; empty when
	// none of them reads the bytes.
	Image(const uint8_t *p_mem_png_jpg, int p_len);

	// Per-format table queries.
	static int get_format_pixel_size(Format p_format);
	static int get_format_pixel_shift(Format p_format);
	static int get_format_block_size(Format p_format);
	static void get_format_min_pixel_size(Format p_format, int &r_w, int &r_h);
	static bool is_format_compressed(Format p_format);
	static String get_format_name(Format p_format);
	// Byte count of levels 0 .. p_mipmaps (-1: the whole chain).
	static int64_t get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1, int *r_mm_width = nullptr, int *r_mm_height = nullptr);
	static int get_required_mipmaps(int p_width, int p_height, Format p_format);

	int get_width() const { return width; }
	int get_height() const { return height; }
	Vector2i get_size() const { return Vector2i(width, height); }
	Format get_format() const { return format; }
	bool has_mipmaps() const { return mipmaps; }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	int get_mipmap_count() const;
	int64_t get_mipmap_offset(int p_mipmap) const;
	void get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const;

	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }

	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create(int p_width, int p_height, bool p_use_mipmaps, Format p_format) { return create_empty(p_width, p_height, p_use_mipmaps, p_format); }
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	Error load(const String &p_path);

	static Ref<Image> load_from_file(const String &p_path);
	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0f);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0f);

	Error save_png(const String &p_path) const;
	Error save_jpg(const String &p_path, float p_quality = 0.75f) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Error save_dds(const String &p_path) const;
	Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75f) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75f) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Vector<uint8_t> save_dds_to_buffer() const;
	Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75f) const;

	void copy_internals_from(const Ref<Image> &p_image);

	// The stored form: width, height, format name, mipmaps flag and bytes.
	void _set_data(const Dictionary &p_data);
	Dictionary _get_data() const;
	void convert_ra_rgba8_to_rg();
	Ref<Image> get_mipmap_image(int p_mipmap) const;
	static int64_t compute_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps);
	static int64_t compute_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t compute_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height);

	static Validate3DError validate_3d_image(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_image_validation_error_text(Validate3DError p_error);

	bool is_invisible() const;
	AlphaMode detect_alpha() const;
	Rect2i get_used_rect() const;
	Ref<Image> get_region(const Rect2i &p_region) const;

	// Pixel access of the uncompressed formats; p_ofs is a pixel index into
	// the whole data array.
	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }
	void shrink_x2();

	void convert(Format p_new_format);

	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error decompress();
	static bool can_decompress(const String &p_format_tag);
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;

	Error generate_mipmaps(bool p_renormalize = false);
	void clear_mipmaps();

	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);

	void crop(int p_width, int p_height) { crop_from_point(0, 0, p_width, p_height); }
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);

	// Filters over the pixels (image_filters.cpp).
	void premultiply_alpha();
	void fix_alpha_edges();
	void srgb_to_linear();
	void linear_to_srgb();
	void normal_map_to_xy();
	Ref<Image> rgbe_to_srgb();
	void bump_map_to_normal_map(float p_bump_scale = 1.0f);
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	Dictionary compute_image_metrics(const Ref<Image> p_compared_image, bool p_luma_metric);
};

// RGBE9995 packing shared by pixel writes and the half-size kernel.
uint32_t image_pack_rgbe9995(float p_r, float p_g, float p_b);
void image_unpack_rgbe9995(uint32_t p_word, float &r_r, float &r_g, float &r_b);
