// The method table of PackedByteArray: element access and the methods every
// packed array has, then its own, which treat the bytes as encoded data
// (text, compressed streams, little-endian numbers at byte offsets, other
// packed arrays). Every method is one function; the three call forms run it.

#include "core/variant/variant_call_packed_byte_array.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_packed.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "byte arrays are read and written in the platform's (little-endian) order");

int64_t packed_byte_array_hex_length(int64_t p_size) {
	// Two digits per byte and the terminator, as code points of 4 bytes.
	constexpr int64_t max_bytes = (INT64_MAX / int64_t(sizeof(char32_t)) - 1) / 2;
	return p_size < 0 || p_size > max_bytes ? -1 : p_size * 2;
}

// Named, not anonymous: in a unity batch the other packed arrays' tables
// may share the translation unit.
namespace packed_byte_array_call {

// -- Text ---------------------------------------------------------------------

String func_PackedByteArray_get_string_from_ascii(const PackedByteArray &p_self) {
	String s;
	if (!p_self.is_empty()) {
		// Bytes up to the first zero, each its own code point.
		const void *zero = memchr(p_self.ptr(), 0, size_t(p_self.size()));
		const int64_t length = zero ? static_cast<const uint8_t *>(zero) - p_self.ptr() : p_self.size();
		s.append_latin1(reinterpret_cast<const char *>(p_self.ptr()), length);
	}
	return s;
}
String func_PackedByteArray_get_string_from_utf8(const PackedByteArray &p_self) {
	String s;
	if (!p_self.is_empty()) {
		s.append_utf8(reinterpret_cast<const char *>(p_self.ptr()), p_self.size());
	}
	return s;
}
// Wide characters are UTF-16 units on the engine's platform.
String func_PackedByteArray_get_string_from_utf16(const PackedByteArray &p_self) {
	String s;
	if (!p_self.is_empty()) {
		s.parse_utf16(reinterpret_cast<const char16_t *>(p_self.ptr()), p_self.size() / 2, true);
	}
	return s;
}
String func_PackedByteArray_get_string_from_utf32(const PackedByteArray &p_self) {
	String s;
	if (!p_self.is_empty()) {
		s.append_utf32(reinterpret_cast<const char32_t *>(p_self.ptr()), p_self.size() / 4);
	}
	return s;
}
String func_PackedByteArray_get_string_from_multibyte_char(const PackedByteArray &p_self, const String &p_encoding) {
	if (p_self.is_empty()) {
		return String();
	}
	const OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, String());
	return os->multibyte_to_string(p_encoding, p_self);
}

// Two lower-case digits per byte, written as one 8-byte pair from a table.
struct HexPairs {
	uint64_t pairs[256];
	constexpr HexPairs()
	    : pairs() {
		constexpr char digits[] = "0123456789abcdef";
		for (int i = 0; i < 256; i++) {
			pairs[i] = uint64_t(uint8_t(digits[i >> 4])) | (uint64_t(uint8_t(digits[i & 15])) << 32);
		}
	}
};
constexpr HexPairs HEX_PAIRS;

String func_PackedByteArray_hex_encode(const PackedByteArray &p_self) {
	const int64_t size = p_self.size();
	if (size == 0) {
		return String();
	}
	const int64_t length = packed_byte_array_hex_length(size);
	ERR_FAIL_COND_V_MSG(length < 0, String(), "Hexadecimal text of this many bytes does not fit in a String.");
	String result;
	result.resize_unfilled(length + 1);
	char32_t *out = result.ptrw();
	const uint8_t *in = p_self.ptr();
	for (int64_t i = 0; i < size; i++) {
		memcpy(out + 2 * i, &HEX_PAIRS.pairs[in[i]], sizeof(uint64_t));
	}
	out[length] = 0;
	return result;
}

// -- Compression ----------------------------------------------------------------

// Sizes r_buffer for the service to write into; false (reported) when it
// could not be given that many bytes, so nothing writes through no storage.
bool pba_size_output(PackedByteArray &r_buffer, int64_t p_size) {
	r_buffer.resize_unfilled(p_size);
	ERR_FAIL_COND_V_MSG(r_buffer.size() != p_size || r_buffer.ptrw() == nullptr, false, "No output buffer of the requested size.");
	return true;
}

PackedByteArray func_PackedByteArray_compress(const PackedByteArray &p_self, int p_mode) {
	PackedByteArray compressed;
	if (p_self.is_empty()) {
		return compressed;
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	const int64_t bound = Compression::get_max_compressed_buffer_size(p_self.size(), mode);
	if (bound < 0) {
		return compressed; // the service has said why
	}
	if (!pba_size_output(compressed, bound)) {
		return PackedByteArray();
	}
	const int64_t written = Compression::compress(compressed.ptrw(), p_self.ptr(), p_self.size(), mode);
	compressed.resize(MAX(written, int64_t(0)));
	return compressed;
}

PackedByteArray func_PackedByteArray_decompress(const PackedByteArray &p_self, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	if (p_self.is_empty()) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	if (p_buffer_size > Compression::get_max_decompressed_buffer_size(mode)) {
		// The service refuses this size before touching any output; let it
		// say so without a buffer that large being made first.
		Compression::decompress(nullptr, p_buffer_size, p_self.ptr(), p_self.size(), mode);
		return decompressed;
	}
	if (!pba_size_output(decompressed, p_buffer_size)) {
		return PackedByteArray();
	}
	const int64_t written = Compression::decompress(decompressed.ptrw(), p_buffer_size, p_self.ptr(), p_self.size(), mode);
	decompressed.resize(MAX(written, int64_t(0)));
	return decompressed;
}

PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray &p_self, int64_t p_max_output_size, int p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_self.ptr(), p_self.size(), Compression::Mode(p_mode));
	if (result != 0) {
		decompressed.clear();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

// -- Numbers at byte offsets ------------------------------------------------------
// Offsets are 64-bit all the way: a large offset never wraps into range.

const char *pba_read_condition(int p_width) {
	switch (p_width) {
	case 1:
		return "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0";
	case 2:
		return "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0";
	case 4:
		return "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0";
	default:
		return "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 8)\" is true. Returning: 0";
	}
}
const char *pba_write_condition(int p_width) {
	switch (p_width) {
	case 1:
		return "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true.";
	case 2:
		return "Condition \"p_offset < 0 || p_offset > int64_t(size) - 2\" is true.";
	case 4:
		return "Condition \"p_offset < 0 || p_offset > int64_t(size) - 4\" is true.";
	default:
		return "Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true.";
	}
}

// The W bytes at p_offset, little-endian; 0 (reported) when they are not
// all inside the array.
template <typename T>
T pba_read(const PackedByteArray &p_self, int64_t p_offset, const char *p_function) {
	const int64_t size = p_self.size();
	if (unlikely(p_offset < 0 || p_offset > size - int64_t(sizeof(T)))) {
		report_error_brief(p_function, __FILE__, __LINE__, pba_read_condition(sizeof(T)));
		return T(0);
	}
	T value;
	memcpy(&value, p_self.ptr() + p_offset, sizeof(T));
	return value;
}

template <typename T>
void pba_write(PackedByteArray &p_self, int64_t p_offset, T p_value, const char *p_function) {
	const int64_t size = p_self.size();
	if (unlikely(p_offset < 0 || p_offset > size - int64_t(sizeof(T)))) {
		report_error_brief(p_function, __FILE__, __LINE__, pba_write_condition(sizeof(T)));
		return;
	}
	memcpy(p_self.ptrw() + p_offset, &p_value, sizeof(T));
}

#define PBA_DECODE(m_name, m_type, m_result)                                                  \
	m_result func_PackedByteArray_##m_name(const PackedByteArray &p_self, int64_t p_offset) { \
		return m_result(pba_read<m_type>(p_self, p_offset, FUNCTION_STR));                    \
	}
#define PBA_ENCODE(m_name, m_type, m_value)                                                          \
	void func_PackedByteArray_##m_name(PackedByteArray &p_self, int64_t p_offset, m_value p_value) { \
		pba_write<m_type>(p_self, p_offset, m_type(p_value), FUNCTION_STR);                          \
	}

PBA_DECODE(decode_u8, uint8_t, int64_t)
PBA_DECODE(decode_s8, int8_t, int64_t)
PBA_DECODE(decode_u16, uint16_t, int64_t)
PBA_DECODE(decode_s16, int16_t, int64_t)
PBA_DECODE(decode_u32, uint32_t, int64_t)
PBA_DECODE(decode_s32, int32_t, int64_t)
PBA_DECODE(decode_u64, uint64_t, int64_t)
PBA_DECODE(decode_s64, int64_t, int64_t)
PBA_DECODE(decode_float, float, double)
PBA_DECODE(decode_double, double, double)

double func_PackedByteArray_decode_half(const PackedByteArray &p_self, int64_t p_offset) {
	const uint16_t half = pba_read<uint16_t>(p_self, p_offset, FUNCTION_STR);
	return Math::half_to_float(half);
}

// Integers keep their low bits, unsigned and signed alike.
PBA_ENCODE(encode_u8, uint8_t, int64_t)
PBA_ENCODE(encode_s8, uint8_t, int64_t)
PBA_ENCODE(encode_u16, uint16_t, int64_t)
PBA_ENCODE(encode_s16, uint16_t, int64_t)
PBA_ENCODE(encode_u32, uint32_t, int64_t)
PBA_ENCODE(encode_s32, uint32_t, int64_t)
PBA_ENCODE(encode_u64, uint64_t, int64_t)
PBA_ENCODE(encode_s64, uint64_t, int64_t)
PBA_ENCODE(encode_float, float, double)
PBA_ENCODE(encode_double, double, double)

void func_PackedByteArray_encode_half(PackedByteArray &p_self, int64_t p_offset, double p_value) {
	pba_write<uint16_t>(p_self, p_offset, Math::float_to_half(float(p_value)), FUNCTION_STR);
}

#undef PBA_DECODE
#undef PBA_ENCODE

// -- Encoded Variants at an offset ---------------------------------------------------

// The bytes from p_offset on, for the decoder: a count it refuses (under 4)
// when the offset is at or past the end, never more than it can take.
static int pba_var_span(const PackedByteArray &p_self, int64_t p_offset) {
	const int64_t available = p_self.size() - p_offset;
	return available < 0 ? -1 : int(MIN(available, int64_t(INT32_MAX)));
}

static const uint8_t *pba_var_bytes(const PackedByteArray &p_self, int64_t p_offset) {
	return p_offset < p_self.size() ? p_self.ptr() + p_offset : nullptr;
}

bool func_PackedByteArray_has_encoded_var(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
	if (unlikely(p_offset < 0)) {
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_offset < 0\" is true. Returning: false");
		return false;
	}
	Variant value;
	return decode_variant(value, pba_var_bytes(p_self, p_offset), pba_var_span(p_self, p_offset), nullptr, p_allow_objects) == OK;
}

Variant func_PackedByteArray_decode_var(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
	if (unlikely(p_offset < 0)) {
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_offset < 0\" is true. Returning: Variant()");
		return Variant();
	}
	Variant value;
	if (decode_variant(value, pba_var_bytes(p_self, p_offset), pba_var_span(p_self, p_offset), nullptr, p_allow_objects) != OK) {
		return Variant();
	}
	return value;
}

int64_t func_PackedByteArray_decode_var_size(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
	if (unlikely(p_offset < 0)) {
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_offset < 0\" is true. Returning: 0");
		return 0;
	}
	Variant value;
	int length = 0;
	if (decode_variant(value, pba_var_bytes(p_self, p_offset), pba_var_span(p_self, p_offset), &length, p_allow_objects) != OK) {
		return 0;
	}
	return length;
}

// Measured, then written through a writer bounded by the bytes left: a
// value that grows between the two passes cannot write past the array.
int64_t func_PackedByteArray_encode_var(PackedByteArray &p_self, int64_t p_offset, const Variant &p_value, bool p_full_objects) {
	if (unlikely(p_offset < 0)) {
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_offset < 0\" is true. Returning: -1");
		return -1;
	}
	const int64_t size = p_self.size();
	uint8_t *bytes = size > 0 ? p_self.ptrw() : nullptr;
	int length = 0;
	if (encode_variant(p_value, nullptr, length, p_full_objects) != OK) {
		return -1;
	}
	if (uint64_t(p_offset) + uint64_t(length) > uint64_t(size)) {
		return -1;
	}
	int64_t written = 0;
	if (encode_variant_bounded(p_value, bytes + p_offset, size - p_offset, written, p_full_objects) != OK || written != length) {
		return -1;
	}
	return length;
}

// -- Reinterpretation --------------------------------------------------------------

// Plain elements are left unwritten: the bytes overwrite them at once.
template <typename T>
void pba_size_elements(Vector<T> &r_dest, int64_t p_count) {
	if constexpr (std::is_trivially_default_constructible_v<T>) {
		r_dest.resize_unfilled(p_count);
	} else {
		r_dest.resize(p_count);
	}
}

#define PBA_REINTERPRET(m_name, m_type, m_message)                                \
	Vector<m_type> func_PackedByteArray_##m_name(const PackedByteArray &p_self) { \
		Vector<m_type> dest;                                                      \
		const int64_t size = p_self.size();                                       \
		if (size == 0) {                                                          \
			return dest;                                                          \
		}                                                                         \
		ERR_FAIL_COND_V_MSG(size % sizeof(m_type), dest, m_message);              \
		pba_size_elements(dest, size / int64_t(sizeof(m_type)));                  \
		ERR_FAIL_COND_V(dest.is_empty(), dest);                                   \
		memcpy(static_cast<void *>(dest.ptrw()), p_self.ptr(), size_t(size));     \
		return dest;                                                              \
	}
#define PBA_VECTOR_MESSAGE(m_type, m_tail) String("PackedByteArray size must be a multiple of ") + String::num_int64(sizeof(m_type)) + m_tail

PBA_REINTERPRET(decode_s32_array, int32_t, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.")
PBA_REINTERPRET(decode_s64_array, int64_t, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.")
PBA_REINTERPRET(decode_float_array, float, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.")
PBA_REINTERPRET(decode_double_array, double, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.")
PBA_REINTERPRET(decode_vector2_array, Vector2, PBA_VECTOR_MESSAGE(Vector2, " (size of Vector2) to convert to PackedVector2Array."))
PBA_REINTERPRET(decode_vector3_array, Vector3, PBA_VECTOR_MESSAGE(Vector3, " (size of Vector3) to convert to PackedVector3Array."))
PBA_REINTERPRET(decode_vector4_array, Vector4, PBA_VECTOR_MESSAGE(Vector4, " (size of Vector4) to convert to PackedVector4Array."))
PBA_REINTERPRET(decode_color_array, Color, PBA_VECTOR_MESSAGE(Color, " (size of Color variant) to convert to PackedColorArray."))

#undef PBA_REINTERPRET
#undef PBA_VECTOR_MESSAGE

// -- Byte swaps ----------------------------------------------------------------------

// Texts name the unit width; U is the unsigned type of that width.
template <typename U>
void pba_bswap(PackedByteArray &p_self, int64_t p_offset, int64_t p_count, const char *p_function, const char *p_offset_text, const char *p_count_text) {
	const int64_t sz = p_self.size();
	constexpr int64_t width = int64_t(sizeof(U));
	if (sz == 0 || p_count == 0) {
		return;
	}
	if (p_offset < 0 || p_offset > sz - width) {
		report_error_brief(p_function, __FILE__, __LINE__, p_offset_text);
		return;
	}
	const int64_t available = (sz - p_offset) / width;
	const int64_t count = p_count < 0 ? available : p_count;
	if (count > available) {
		report_error_brief(p_function, __FILE__, __LINE__, p_count_text);
		return;
	}
	uint8_t *w = p_self.ptrw() + p_offset;
	for (int64_t i = 0; i < count; i++, w += width) {
		U unit;
		memcpy(&unit, w, sizeof(U));
		unit = BSWAP(unit);
		memcpy(w, &unit, sizeof(U));
	}
}

#define PBA_BSWAP(m_bits, m_bytes)                                                                                  \
	void func_PackedByteArray_bswap##m_bits(PackedByteArray &p_self, int64_t p_offset, int64_t p_count) {           \
		pba_bswap<uint##m_bits##_t>(p_self, p_offset, p_count, FUNCTION_STR,                                        \
		                            "Condition \"p_offset < 0 || p_offset > int64_t(sz) - " #m_bytes "\" is true.", \
		                            "Condition \"p_count > floor((sz - p_offset) / " #m_bytes ")\" is true.");      \
	}
PBA_BSWAP(16, 2)
PBA_BSWAP(32, 4)
PBA_BSWAP(64, 8)
#undef PBA_BSWAP

// -- Binding ---------------------------------------------------------------------------

// In-place writers (set, the numeric encoders, the swaps) leave the general
// call's result Variant as the caller had it.
template <auto F, typename Args = typename MethodSignature<decltype(F)>::Args>
struct ByteWriterCall;

template <auto F, typename... A>
struct ByteWriterCall<F, TypeList<A...>> {
	typedef BuiltinMethodForms<F, PackedByteArray, PackedByteArray, void, A...> Forms;

	template <size_t... I>
	static void _call(std::index_sequence<I...>, Variant *p_base, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals) {
		F(VariantInternal::get<PackedByteArray>(*p_base), MethodArgOf<A>::from_variant(Forms::Sig::_select(int(I), p_args, p_argcount, p_defvals))...);
	}
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		VN_UNUSED(r_ret);
		if (unlikely(p_argcount < Forms::Sig::ARG_COUNT) && p_argcount + int(p_defvals.size()) < Forms::Sig::ARG_COUNT) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = Forms::Sig::ARG_COUNT;
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		_call(std::index_sequence_for<A...>{}, p_base, p_args, p_argcount, p_defvals);
	}
};

template <auto F>
void bind_bytes_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_method<F, PackedByteArray>(p_name, p_defaults);
}

template <auto F>
void bind_bytes_writer(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	BuiltinMethodInfo info = make_builtin_method_info<F, PackedByteArray>(p_defaults);
	info.call = &ByteWriterCall<F>::call;
	register_builtin_method<BuiltinType<Variant::PACKED_BYTE_ARRAY>>(StringName(p_name), info);
}

} // namespace packed_byte_array_call

void register_builtin_packed_byte_array_methods() {
	using namespace packed_byte_array_call;

	bind_packed_get<uint8_t>();
	bind_packed_set<uint8_t>();
	bind_packed_common_methods<uint8_t>();

	// Text, compression.
	bind_bytes_method<&func_PackedByteArray_get_string_from_ascii>("get_string_from_ascii");
	bind_bytes_method<&func_PackedByteArray_get_string_from_utf8>("get_string_from_utf8");
	bind_bytes_method<&func_PackedByteArray_get_string_from_utf16>("get_string_from_utf16");
	bind_bytes_method<&func_PackedByteArray_get_string_from_utf32>("get_string_from_utf32");
	bind_bytes_method<&func_PackedByteArray_get_string_from_utf16>("get_string_from_wchar");
	bind_bytes_method<&func_PackedByteArray_get_string_from_multibyte_char>("get_string_from_multibyte_char", {String()});
	bind_bytes_method<&func_PackedByteArray_hex_encode>("hex_encode");
	bind_bytes_method<&func_PackedByteArray_compress>("compress", {0});
	bind_bytes_method<&func_PackedByteArray_decompress>("decompress", {0});
	bind_bytes_method<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", {0});

	// Reads at byte offsets.
	bind_bytes_method<&func_PackedByteArray_decode_u8>("decode_u8");
	bind_bytes_method<&func_PackedByteArray_decode_s8>("decode_s8");
	bind_bytes_method<&func_PackedByteArray_decode_u16>("decode_u16");
	bind_bytes_method<&func_PackedByteArray_decode_s16>("decode_s16");
	bind_bytes_method<&func_PackedByteArray_decode_u32>("decode_u32");
	bind_bytes_method<&func_PackedByteArray_decode_s32>("decode_s32");
	bind_bytes_method<&func_PackedByteArray_decode_u64>("decode_u64");
	bind_bytes_method<&func_PackedByteArray_decode_s64>("decode_s64");
	bind_bytes_method<&func_PackedByteArray_decode_half>("decode_half");
	bind_bytes_method<&func_PackedByteArray_decode_float>("decode_float");
	bind_bytes_method<&func_PackedByteArray_decode_double>("decode_double");
	bind_bytes_method<&func_PackedByteArray_has_encoded_var>("has_encoded_var", {false});
	bind_bytes_method<&func_PackedByteArray_decode_var>("decode_var", {false});
	bind_bytes_method<&func_PackedByteArray_decode_var_size>("decode_var_size", {false});

	// The bytes as another packed array.
	bind_bytes_method<&func_PackedByteArray_decode_s32_array>("to_int32_array");
	bind_bytes_method<&func_PackedByteArray_decode_s64_array>("to_int64_array");
	bind_bytes_method<&func_PackedByteArray_decode_float_array>("to_float32_array");
	bind_bytes_method<&func_PackedByteArray_decode_double_array>("to_float64_array");
	bind_bytes_method<&func_PackedByteArray_decode_vector2_array>("to_vector2_array");
	bind_bytes_method<&func_PackedByteArray_decode_vector3_array>("to_vector3_array");
	bind_bytes_method<&func_PackedByteArray_decode_vector4_array>("to_vector4_array");
	bind_bytes_method<&func_PackedByteArray_decode_color_array>("to_color_array");

	// Writes in place.
	bind_bytes_writer<&func_PackedByteArray_bswap16>("bswap16", {0, -1});
	bind_bytes_writer<&func_PackedByteArray_bswap32>("bswap32", {0, -1});
	bind_bytes_writer<&func_PackedByteArray_bswap64>("bswap64", {0, -1});
	bind_bytes_writer<&func_PackedByteArray_encode_u8>("encode_u8");
	bind_bytes_writer<&func_PackedByteArray_encode_s8>("encode_s8");
	bind_bytes_writer<&func_PackedByteArray_encode_u16>("encode_u16");
	bind_bytes_writer<&func_PackedByteArray_encode_s16>("encode_s16");
	bind_bytes_writer<&func_PackedByteArray_encode_u32>("encode_u32");
	bind_bytes_writer<&func_PackedByteArray_encode_s32>("encode_s32");
	bind_bytes_writer<&func_PackedByteArray_encode_u64>("encode_u64");
	bind_bytes_writer<&func_PackedByteArray_encode_s64>("encode_s64");
	bind_bytes_writer<&func_PackedByteArray_encode_half>("encode_half");
	bind_bytes_writer<&func_PackedByteArray_encode_float>("encode_float");
	bind_bytes_writer<&func_PackedByteArray_encode_double>("encode_double");
	bind_bytes_method<&func_PackedByteArray_encode_var>("encode_var", {false});
}
