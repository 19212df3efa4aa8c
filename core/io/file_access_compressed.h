#pragma once

// A file stored as independently compressed blocks behind a header and a
// table of block sizes. Reading keeps one block decompressed; writing keeps
// the whole file in memory and compresses it when the file is closed.
//
// Layout (32-bit little-endian): magic, mode, block size B, total size T,
// N = T / B + 1 compressed block sizes, the blocks, the magic again.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	VNCLASS(FileAccessCompressed, FileAccess);

	struct ReadBlock {
		uint32_t compressed_size = 0;
		uint64_t offset = 0; // of the block's first byte in the base file
	};

	char magic[4] = { 'V', 'C', 'M', 'P' };
	Compression::Mode mode = Compression::MODE_ZSTD;
	uint32_t block_size = 0;
	bool writing = false;

	uint64_t write_pos = 0;
	uint64_t write_max = 0; // the length of the file being written
	uint64_t write_buffer_size = 0;
	uint8_t *write_ptr = nullptr;

	// Reading moves through the blocks from const reads.
	uint64_t read_total = 0;
	Vector<ReadBlock> block_table;
	uint32_t block_count = 0;
	mutable int32_t current_block = 0;
	mutable uint32_t current_block_size = 0;
	mutable uint64_t read_pos = 0;
	mutable bool at_end = false;
	mutable bool read_eof = false;
	mutable bool block_valid = false; // buffer holds current_block decoded

	mutable Vector<uint8_t> buffer;
	mutable Vector<uint8_t> compressed_block;

	Ref<FileAccess> f;

	// Uncompressed bytes in block p_block.
	uint32_t _block_bytes(uint32_t p_block) const;
	// Reads block p_block from the base file's position and decompresses it;
	// false when it is short or does not decode to its size.
	bool _load_block(uint32_t p_block) const;
	Error _read_header();
	void _close();

public:
	// The magic is cut or padded with spaces to four characters.
	// One block is decompressed whole into memory, so a file may not ask for
	// more than this per block (writers use 4096).
	static constexpr uint32_t MAX_BLOCK_SIZE = 64 * 1024 * 1024;

	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);

	// Takes a base file positioned just after the four magic bytes.
	Error open_after_magic(const Ref<FileAccess> &p_base);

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
	using FileAccess::get_buffer;
	Error get_error() const override;
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	using FileAccess::store_buffer;

	// Stores a file being written.
	void close() override;
	bool _file_exists(const String &p_name) override;

	~FileAccessCompressed() override;
};
