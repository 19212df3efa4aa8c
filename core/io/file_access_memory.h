#pragma once

// A FileAccess over a byte buffer the caller already holds. The buffer is
// never owned, copied or grown: reads and writes stay inside it.

#include "core/io/file_access.h"

class FileAccessMemory : public FileAccess {
	VNCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0; // bytes
	mutable uint64_t position = 0; // 0..length after every successful seek; reads are const

public:
	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	// Opening by path has no registry of named buffers behind it.
	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

	bool is_open() const override;
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;
	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;
	// Leaves the object pointed at its buffer.
	void close() override;
	bool _file_exists(const String &p_name) override;

	// Points the object at p_data; may be called again to re-point it.
	virtual Error open_custom(const uint8_t *p_data, uint64_t p_length);
};
