#pragma once

// Named pipes ("pipe://a/b") and the anonymous pipes of child processes: a
// byte stream read from one handle and written to another.

#include "core/io/file_access.h"

class FileAccessWindowsPipe : public FileAccess {
	void *fd[2] = {nullptr, nullptr}; // read, write; one handle twice for a named pipe
	mutable Error last_error = OK;
	String path;
	String path_src;

	void _close();

protected:
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }

public:
	// Adopts two handles made elsewhere (either may be null); without
	// blocking both are switched to no-wait mode.
	Error open_existing(void *p_read, void *p_write, bool p_blocking);
	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }

	bool is_open() const override { return fd[0] != nullptr || fd[1] != nullptr; }
	String get_path() const override { return path_src; }
	String get_path_absolute() const override { return path_src; }
	// The system name the pipe was opened under.
	String get_system_name() const { return path; }

	void seek(uint64_t) override {}
	void seek_end(int64_t = 0) override {}
	uint64_t get_position() const override { return 0; }
	// Bytes waiting to be read.
	uint64_t get_length() const override;
	bool eof_reached() const override { return false; }

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return last_error; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }
	bool _file_exists(const String &) override { return false; }

	~FileAccessWindowsPipe() override;
};
