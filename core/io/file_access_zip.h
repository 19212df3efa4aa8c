#pragma once

// ZIP archives (".zip", ".pcz") mounted as packs, read through minizip with
// I/O callbacks over the engine's own FileAccess, so an archive may itself
// sit inside a mounted pack.

#include "core/io/file_access_pack.h"

class ZipArchive : public PackSource {
public:
	struct File {
		int package = -1;
		// minizip's position of the entry: its central directory record and index.
		uint64_t dir_pos = 0;
		uint64_t num_of_file = 0;
	};

private:
	static ZipArchive *instance;

	Vector<String> packages;
	HashMap<String, File> files;

public:
	static ZipArchive *get_singleton();

	// An archive opened for this entry alone, positioned on it and with the
	// entry open for reading; null when it cannot be.
	void *get_file_handle(const String &p_file) const;
	void close_handle(void *p_file) const;
	bool file_exists(const String &p_name) const { return files.has(p_name); }

	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, const PackEntry &p_entry) override;

	ZipArchive();
	~ZipArchive() override;
};

class FileAccessZip : public FileAccessArchived {
	VNCLASS(FileAccessZip, FileAccessArchived);

	void *zfile = nullptr;
	uint64_t uncompressed_size = 0;
	String entry_path;
	uint32_t expected_crc = 0;
	mutable uint32_t running_crc = 0;
	mutable bool corrupt = false;
	mutable bool at_end = false;

	void _close();
	// Reads on from the entry and checks its CRC at the end; -1 once corrupt.
	int _read(uint8_t *p_dst, unsigned p_length) const;

public:
	Error open_internal(const String &p_path, int p_mode_flags) override;

	bool is_open() const override { return zfile != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }

	~FileAccessZip() override { _close(); }
};
