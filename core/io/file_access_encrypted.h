#pragma once

// A container encrypted with AES-256-CFB128 inside another, already open file:
// MD5 of the plaintext, its length and the IV travel in the header, so a wrong
// key or damaged data is caught on opening. The whole plaintext is held in
// memory; reads and writes between opening and closing touch only memory.

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
	VNCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_READ,
		MODE_WRITE_AES256,
		MODE_MAX,
	};
	// ENCRYPTED_MODE_READ / ENCRYPTED_MODE_WRITE, the names the script side uses.
	static constexpr Mode ENCRYPTED_MODE_READ = MODE_READ;
	static constexpr Mode ENCRYPTED_MODE_WRITE = MODE_WRITE_AES256;

	static constexpr uint32_t MAGIC = 0x43454E56; // "VNEC"
	static constexpr int KEY_SIZE = 32;
	static constexpr int IV_SIZE = 16;

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool eofed = false;
	bool use_magic = true;

	void _close();

public:
	// p_iv empty: a random IV when writing. The base file stays positioned
	// where the container begins (reading) or is written at close (writing).
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 lower-case hex digits of the password's MD5.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

	bool is_open() const override;
	String get_path() const override;
	String get_path_absolute() const override;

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

	void close() override;
	bool _file_exists(const String &p_name) override;

	~FileAccessEncrypted() override;
};
