#include "core/io/file_access_compressed.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"

#include <cstring>

namespace {

constexpr uint64_t COMPRESSED_HEADER_SIZE = 16; // magic, mode, block size, total
constexpr uint64_t COMPRESSED_SIZE_LIMIT = UINT32_MAX; // the header's 32-bit total

uint32_t compressed_decode_u32(const uint8_t *p_bytes) {
	return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[3]) << 24;
}

uint64_t compressed_power_of_two_at_least(uint64_t p_size) {
	uint64_t size = 1;
	while (size < p_size) {
		size <<= 1;
	}
	return size;
}

} // namespace

void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	const CharString text = p_magic.utf8();
	for (int i = 0; i < 4; i++) {
		magic[i] = i < text.length() ? text[i] : ' ';
	}
	mode = p_mode;
	ERR_FAIL_COND_MSG(p_block_size == 0 || p_block_size > MAX_BLOCK_SIZE, vformat("Block size %d is outside 1 to %d.", int64_t(p_block_size), int64_t(MAX_BLOCK_SIZE)));
	block_size = p_block_size;
}

uint32_t FileAccessCompressed::_block_bytes(uint32_t p_block) const {
	return p_block + 1 == block_count ? uint32_t(read_total % block_size) : block_size;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	const uint32_t compressed_size = block_table[p_block].compressed_size;
	uint8_t *src = compressed_block.ptrw();
	const uint32_t expected = _block_bytes(p_block);
	current_block_size = expected;
	// A short block or one that decodes to another size (zstd's error codes
	// included) is corrupt; only an exact decode is served.
	block_valid = f->get_buffer(src, compressed_size) == int64_t(compressed_size) &&
			Compression::decompress(buffer.ptrw(), expected, src, compressed_size, mode) == int64_t(expected);
	return block_valid;
}

Error FileAccessCompressed::_read_header() {
	const String path = f->get_path();
	const uint32_t stored_mode = f->get_32();
	block_size = f->get_32();
	read_total = f->get_32();
	ERR_FAIL_COND_V_MSG(f->eof_reached() || f->get_position() > f->get_length(), ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its header is truncated.", path));
	if (block_size == 0) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", path));
	}
	ERR_FAIL_COND_V_MSG(block_size > MAX_BLOCK_SIZE, ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size %d, larger than %d.", path, int64_t(block_size), int64_t(MAX_BLOCK_SIZE)));
	ERR_FAIL_COND_V_MSG(stored_mode > uint32_t(Compression::MODE_BROTLI), ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with unknown compression mode %d.", path, int64_t(stored_mode)));
	mode = Compression::Mode(stored_mode);

	// Everything the header promises must lie inside the base file, which
	// bounds every allocation below by the file's own size.
	const uint64_t count = read_total / block_size + 1;
	const uint64_t position = f->get_position();
	const uint64_t length = f->get_length();
	const uint64_t available = length > position ? length - position : 0;
	ERR_FAIL_COND_V_MSG(count * 4 > available, ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its block table runs past the end of the file.", path));

	Vector<uint8_t> table;
	ERR_FAIL_COND_V(table.resize(int64_t(count * 4)) != OK, ERR_OUT_OF_MEMORY);
	ERR_FAIL_COND_V_MSG(f->get_buffer(table.ptrw(), count * 4) != int64_t(count * 4), ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its block table is truncated.", path));
	ERR_FAIL_COND_V(block_table.resize(int64_t(count)) != OK, ERR_OUT_OF_MEMORY);
	ReadBlock *blocks = block_table.ptrw();
	uint64_t offset = position + count * 4;
	uint32_t largest = 0;
	for (uint64_t i = 0; i < count; i++) {
		blocks[i].compressed_size = compressed_decode_u32(table.ptr() + i * 4);
		blocks[i].offset = offset;
		offset += blocks[i].compressed_size;
		largest = MAX(largest, blocks[i].compressed_size);
	}
	ERR_FAIL_COND_V_MSG(offset > length, ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its blocks run past the end of the file.", path));

	ERR_FAIL_COND_V(compressed_block.resize(largest) != OK, ERR_OUT_OF_MEMORY);
	ERR_FAIL_COND_V(buffer.resize(int64_t(MIN(uint64_t(block_size), read_total))) != OK, ERR_OUT_OF_MEMORY);
	block_count = uint32_t(count);
	at_end = false;
	read_eof = false;
	current_block = 0;
	read_pos = 0;
	ERR_FAIL_COND_V_MSG(!_load_block(0), ERR_FILE_CORRUPT, "Compressed file is corrupt.");
	return OK;
}

Error FileAccessCompressed::open_after_magic(const Ref<FileAccess> &p_base) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	f = p_base;
	const Error err = _read_header();
	if (err != OK) {
		_close();
	}
	return err;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();

	Error err = OK;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		buffer.clear();
		write_buffer_size = 256;
		ERR_FAIL_COND_V(buffer.resize(int64_t(write_buffer_size)) != OK, ERR_OUT_OF_MEMORY);
		write_ptr = buffer.ptrw();
		write_pos = 0;
		write_max = 0;
		writing = true;
		return OK;
	}

	uint8_t read_magic[4] = {};
	f->get_buffer(read_magic, 4);
	if (memcmp(read_magic, magic, 4) != 0) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}
	return open_after_magic(f);
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}
	if (writing) {
		writing = false;
		f->store_buffer(reinterpret_cast<const uint8_t *>(magic), 4);
		f->store_32(uint32_t(mode));
		f->store_32(block_size);
		f->store_32(uint32_t(write_max));
		const uint64_t count = write_max / block_size + 1;
		for (uint64_t i = 0; i < count; i++) {
			f->store_32(0);
		}

		Vector<uint32_t> sizes;
		Vector<uint8_t> scratch;
		bool stored = sizes.resize(int64_t(count)) == OK;
		const int64_t first_block = count == 1 ? int64_t(write_max % block_size) : int64_t(block_size);
		const int64_t bound = Compression::get_max_compressed_buffer_size(first_block, mode);
		if (bound > 0) {
			stored = stored && scratch.resize(bound) == OK;
		}
		for (uint64_t i = 0; stored && i < count; i++) {
			const int64_t size = i + 1 == count ? int64_t(write_max % block_size) : int64_t(block_size);
			const int64_t compressed_size = Compression::compress(scratch.ptrw(), write_ptr + i * block_size, size, mode);
			if (compressed_size < 0 || uint64_t(compressed_size) > COMPRESSED_SIZE_LIMIT) {
				stored = false;
				ERR_PRINT("FileAccessCompressed: Error compressing data.");
				break;
			}
			f->store_buffer(scratch.ptr(), uint64_t(compressed_size));
			sizes.ptrw()[i] = uint32_t(compressed_size);
		}
		if (stored) {
			f->seek(COMPRESSED_HEADER_SIZE);
			for (uint64_t i = 0; i < count; i++) {
				f->store_32(sizes[i]);
			}
			f->seek_end();
			f->store_buffer(reinterpret_cast<const uint8_t *>(magic), 4);
		}
		write_ptr = nullptr;
		write_buffer_size = 0;
		write_pos = 0;
		write_max = 0;
	}
	buffer.clear();
	compressed_block.clear();
	block_table.clear();
	block_valid = false;
	f.unref();
}

void FileAccessCompressed::close() {
	_close();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_pos = p_position;
		return;
	}
	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		at_end = true;
		return;
	}
	at_end = false;
	read_eof = false;
	const uint32_t block = uint32_t(p_position / block_size);
	if (int64_t(block) != current_block || !block_valid) {
		current_block = int32_t(block);
		f->seek(block_table[block].offset);
		const bool loaded = _load_block(block);
		ERR_FAIL_COND_MSG(!loaded, "Compressed file is corrupt.");
	}
	read_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	seek(uint64_t(p_position + int64_t(get_length())));
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_pos;
	}
	return at_end ? read_total : uint64_t(current_block) * block_size + read_pos;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return writing ? false : read_eof;
}

int64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (at_end) {
		read_eof = true;
		return 0;
	}
	ERR_FAIL_COND_V_MSG(!block_valid, -1, "Compressed file is corrupt.");

	uint64_t copied = 0;
	while (true) {
		const uint64_t chunk = MIN(p_length - copied, uint64_t(current_block_size) - read_pos);
		if (chunk > 0) { // an empty file has no buffer to copy from
			memcpy(p_dst + copied, buffer.ptr() + read_pos, chunk);
		}
		read_pos += chunk;
		copied += chunk;
		if (copied == p_length) {
			return int64_t(p_length);
		}
		if (uint32_t(current_block) + 1 >= block_count) {
			at_end = true;
			// Short by exactly one byte leaves the flag for the next read.
			if (copied + 1 < p_length) {
				read_eof = true;
			}
			return int64_t(copied);
		}
		// Blocks lie back to back: the base file already stands at the next.
		current_block++;
		read_pos = 0;
		const bool loaded = _load_block(uint32_t(current_block));
		ERR_FAIL_COND_V_MSG(!loaded, -1, "Compressed file is corrupt.");
	}
}

Error FileAccessCompressed::get_error() const {
	return read_eof ? ERR_FILE_EOF : OK;
}

Error FileAccessCompressed::resize(int64_t) {
	return ERR_UNAVAILABLE;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	// The header keeps the length in 32 bits.
	ERR_FAIL_COND_V_MSG(p_length > COMPRESSED_SIZE_LIMIT - write_pos, false, "Compressed files hold at most 4294967295 bytes.");
	const uint64_t end = write_pos + p_length;
	if (end > write_buffer_size) {
		const uint64_t grown = compressed_power_of_two_at_least(end);
		ERR_FAIL_COND_V(buffer.resize(int64_t(grown)) != OK, false);
		write_buffer_size = grown;
		write_ptr = buffer.ptrw();
	}
	write_max = MAX(write_max, end);
	memcpy(write_ptr + write_pos, p_src, p_length);
	write_pos = end;
	return true;
}

bool FileAccessCompressed::_file_exists(const String &p_name) {
	Error err = OK;
	return FileAccess::open(p_name, READ, &err).is_valid();
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

uint32_t FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? f->_get_unix_permissions(p_file) : 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	return f.is_valid() ? f->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_hidden_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? f->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_read_only_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? f->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
