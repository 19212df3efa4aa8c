#include "core/io/file_access_memory.h"

#include "core/error/error_macros.h"

#include <cstring>

uint32_t FileAccessMemory::_get_unix_permissions(const String &) {
	return 0;
}

Error FileAccessMemory::_set_unix_permissions(const String &, uint32_t) {
	return FAILED;
}

bool FileAccessMemory::_get_hidden_attribute(const String &) {
	return false;
}

Error FileAccessMemory::_set_hidden_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

bool FileAccessMemory::_get_read_only_attribute(const String &) {
	return false;
}

Error FileAccessMemory::_set_read_only_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

Error FileAccessMemory::open_internal(const String &, int) {
	const void *files = nullptr; // no named memory files exist in this engine
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);
	return ERR_FILE_NOT_FOUND;
}

uint64_t FileAccessMemory::_get_modified_time(const String &) {
	return 0;
}

uint64_t FileAccessMemory::_get_access_time(const String &) {
	return 0;
}

int64_t FileAccessMemory::_get_size(const String &) {
	return -1;
}

Error FileAccessMemory::open_custom(const uint8_t *p_data, uint64_t p_length) {
	// Writable only when the caller's buffer is; store_buffer trusts that.
	data = const_cast<uint8_t *>(p_data);
	length = p_length;
	position = 0;
	return OK;
}

bool FileAccessMemory::is_open() const {
	return data != nullptr;
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(p_position > length);
	position = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND((int64_t)length + p_position < 0);
	seek(length + p_position);
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return position;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

bool FileAccessMemory::eof_reached() const {
	return position >= length;
}

int64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_NULL_V(data, -1);
	const uint64_t count = MIN(p_length, length - position);
	if (count < p_length) {
		WARN_PRINT("Reading less data than requested");
	}
	memcpy(p_dst, &data[position], count);
	position += count;
	return int64_t(count);
}

Error FileAccessMemory::get_error() const {
	return position >= length ? ERR_FILE_EOF : OK;
}

Error FileAccessMemory::resize(int64_t) {
	return ERR_UNAVAILABLE;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	const uint64_t write = MIN(p_length, length - position);
	if (write > 0) {
		memcpy(&data[position], p_src, write);
		position += write;
	}
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}

void FileAccessMemory::close() {
}

bool FileAccessMemory::_file_exists(const String &) {
	return false;
}
