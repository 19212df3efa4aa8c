#pragma once

// Files on local disks through the Windows C runtime's buffered streams:
// absolute long paths, refusal of reserved device names, the optional
// save-and-swap write and file metadata.

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessWindows : public FileAccess {
	FILE *f = nullptr;
	int flags = 0;
	// Last stream operation in a read/write mode: a C stream needs a flush or
	// seek between a write and a read and a seek between a read and a write.
	enum PrevOp {
		PREV_OP_NONE,
		PREV_OP_READ,
		PREV_OP_WRITE,
	};
	mutable PrevOp prev_op = PREV_OP_NONE;
	mutable Error last_error = OK;
	String path; // resolved; the temporary file during a save-and-swap write
	String path_src;
	String save_path; // target of a save-and-swap write

	void _close();
	void check_errors_read() const;
	void check_errors_write() const;
	// The resolved path, without a trailing backslash, for handle queries.
	String _metadata_path(const String &p_file) const;

protected:
	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

public:
	// Base translation of the prefixes, then the absolute Windows form with
	// the long-path prefix (network shares keep theirs).
	String fix_path(const String &p_path) const override;
	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return path_src; }
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }
	bool _file_exists(const String &p_name) override;

	// The file name part, lower-cased and cut at its first ".", is one of
	// the 24 device names Windows reserves (con, prn, aux, nul, com0-9, lpt0-9).
	static bool is_reserved_device_name(const String &p_path);
	static void initialize();
	static void finalize();

	~FileAccessWindows() override;
};
