// Typed reads and writes of FileAccess, built once on the raw byte operations.

#include "core/io/file_access.h"

#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"

#include <cstring>

template <typename T>
static T _read_fixed(const FileAccess *p_file) {
	T value = 0;
	p_file->get_buffer(reinterpret_cast<uint8_t *>(&value), sizeof(T));
	return p_file->is_big_endian() ? BSWAP(value) : value;
}

template <typename T>
static bool _store_fixed(FileAccess *p_file, T p_value) {
	if (p_file->is_big_endian()) {
		p_value = BSWAP(p_value);
	}
	return p_file->store_buffer(reinterpret_cast<const uint8_t *>(&p_value), sizeof(T));
}

uint8_t FileAccess::get_8() const {
	uint8_t byte = 0;
	get_buffer(&byte, 1);
	return byte;
}

uint16_t FileAccess::get_16() const {
	return _read_fixed<uint16_t>(this);
}

uint32_t FileAccess::get_32() const {
	return _read_fixed<uint32_t>(this);
}

uint64_t FileAccess::get_64() const {
	return _read_fixed<uint64_t>(this);
}

float FileAccess::get_half() const {
	return Math::half_to_float(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

float FileAccess::get_real() const {
	return real_is_double ? float(get_double()) : get_float();
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, 1);
}

bool FileAccess::store_16(uint16_t p_dest) {
	return _store_fixed(this, p_dest);
}

bool FileAccess::store_32(uint32_t p_dest) {
	return _store_fixed(this, p_dest);
}

bool FileAccess::store_64(uint64_t p_dest) {
	return _store_fixed(this, p_dest);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(Math::float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_real(float p_real) {
	return store_float(p_real);
}

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	PackedByteArray data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	// The length often comes from a file (a size field, a pack's directory):
	// the buffer grows as bytes arrive instead of trusting it up front.
	constexpr int64_t FIRST_CHUNK = int64_t(1) << 24;
	int64_t capacity = MIN(p_length, FIRST_CHUNK);
	int64_t filled = 0;
	while (true) {
		const Error err = data.resize(capacity);
		ERR_FAIL_COND_V_MSG(err != OK, PackedByteArray(), vformat("Can't resize data to %d elements.", capacity));
		const int64_t length = get_buffer(data.ptrw() + filled, uint64_t(capacity - filled));
		if (length > 0) {
			filled += length;
		}
		if (filled < capacity || capacity == p_length) {
			break;
		}
		capacity = MIN(p_length, capacity * 2);
	}
	data.resize(filled);
	return data;
}

bool FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	if (p_buffer.is_empty()) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), uint64_t(p_buffer.size()));
}

// Bytes of one line: inline for short lines, then a heap block that doubles.
class LineBuffer {
	uint8_t inline_bytes[256];
	uint8_t *heap = nullptr;
	uint64_t capacity = sizeof(inline_bytes);
	uint64_t written = 0;

	bool grow() {
		uint64_t new_capacity = capacity;
		while (new_capacity <= written) {
			new_capacity <<= 1;
		}
		ERR_FAIL_COND_V(written >= new_capacity, false);
		uint8_t *block = static_cast<uint8_t *>(heap ? Memory::realloc_static(heap, new_capacity) : Memory::alloc_static(new_capacity));
		if (block == nullptr) {
			return false;
		}
		if (heap == nullptr) {
			memcpy(block, inline_bytes, written);
		}
		heap = block;
		capacity = new_capacity;
		return true;
	}

public:
	void push_back(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		data()[written++] = p_byte;
	}
	uint8_t *data() { return heap ? heap : inline_bytes; }
	uint64_t size() const { return written; }
	String to_utf8() { return String::utf8(reinterpret_cast<const char *>(data()), int64_t(written)); }

	LineBuffer() = default;
	LineBuffer(const LineBuffer &) = delete;
	LineBuffer &operator=(const LineBuffer &) = delete;
	~LineBuffer() {
		if (heap) {
			Memory::free_static(heap);
		}
	}
};

// The end is tested before each byte, not after: a memory file is at its end
// as soon as its last byte is read, a disk file only after a read past it
// (which gives a zero byte, ending the line). Both keep the last line whole.
String FileAccess::get_line() const {
	LineBuffer line;
	while (!eof_reached()) {
		uint8_t c = get_8();
		if (c == '\n' || c == '\0') {
			break;
		}
		if (c == '\r') {
			// A lone CR ends the line too; the byte after it is given back.
			if (!eof_reached()) {
				const uint64_t after_cr = get_position();
				c = get_8();
				if (c != '\n') {
					const_cast<FileAccess *>(this)->seek(after_cr - 1);
					get_8();
				}
			}
			break;
		}
		// The end itself is not a failure: a memory file reports it with its last byte.
		const Error err = get_error();
		if (err != OK && err != ERR_FILE_EOF) {
			break;
		}
		line.push_back(c);
	}
	return line.to_utf8();
}

String FileAccess::get_next_word() const {
	LineBuffer word;
	while (!eof_reached()) {
		const uint8_t c = get_8();
		if (c > 32) {
			word.push_back(c);
		} else if (word.size() > 0) {
			break;
		}
	}
	return word.to_utf8();
}

PackedStringArray FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	String line;
	int quotes = 0;
	// A record continues over line ends while a quoted field is open.
	do {
		if (eof_reached()) {
			break;
		}
		line += get_line() + "\n";
		quotes = line.count("\"");
	} while (quotes % 2 != 0);
	line = line.substr(0, line.length() - 1);

	const char32_t delim = p_delim[0];
	PackedStringArray fields;
	String current;
	bool in_quote = false;
	const char32_t *chars = line.get_data();
	const int64_t length = line.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = chars[i];
		if (!in_quote && c == delim) {
			fields.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < length && chars[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}
	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	fields.push_back(current);
	return fields;
}

String FileAccess::get_as_utf8_string() const {
	const int64_t len = int64_t(get_length());
	Vector<uint8_t> buffer;
	const int64_t r = int64_t(read_claimed_length(uint64_t(len), buffer));
	ERR_FAIL_COND_V(r != len, String());
	return String::utf8(reinterpret_cast<const char *>(buffer.ptr()), len);
}

String FileAccess::get_as_text() const {
	const uint64_t original_position = get_position();
	FileAccess *self = const_cast<FileAccess *>(this);
	self->seek(0);
	const String text = get_as_utf8_string();
	self->seek(original_position);
	return text;
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString utf8 = p_string.utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const PackedStringArray &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	const int64_t size = p_values.size();
	for (int64_t i = 0; i < size; i++) {
		String value = p_values[i];
		if (value.find_char('"') != -1 || value.contains(p_delim) || value.find_char('\n') != -1) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < size - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	// The length word holds 32 bits; a longer text would be read back cut.
	ERR_FAIL_COND_V(uint64_t(utf8.length()) > UINT32_MAX, false);
	return store_32(uint32_t(utf8.length())) && store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

String FileAccess::get_pascal_string() {
	const int32_t length = int32_t(get_32());
	if (length <= 0) {
		return String();
	}
	// The length comes from the file: the buffer grows with what actually
	// arrives, so a damaged length cannot ask for gigabytes up front.
	static constexpr int64_t CHUNK = 65536; // bytes
	Vector<uint8_t> bytes;
	int64_t read = 0;
	while (read < length) {
		const int64_t want = MIN(CHUNK, int64_t(length) - read);
		bytes.resize(read + want);
		const int64_t got = get_buffer(bytes.ptrw() + read, uint64_t(want));
		if (got > 0) {
			read += got;
		}
		if (got < want) {
			break;
		}
	}
	return read > 0 ? String::utf8(reinterpret_cast<const char *>(bytes.ptr()), read) : String();
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	PackedByteArray buff;
	const Error err = encode_variant_to_bytes(p_var, buff, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");
	if (!store_32(uint32_t(buff.size()))) {
		return false;
	}
	return buff.is_empty() || store_buffer(buff);
}

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	// A damaged length larger than the rest of the file is the same short
	// read, found without reserving that much memory first.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	const uint64_t remaining = length > position ? length - position : 0;
	PackedByteArray buff = get_buffer(int64_t(MIN(uint64_t(len), remaining)));
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());
	Variant value;
	Error err = buff.size() > INT32_MAX ? ERR_INVALID_DATA : decode_variant(value, buff.ptr(), int(buff.size()), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to encode Variant.");
	return value;
}
