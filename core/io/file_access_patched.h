#pragma once

// A packed file with delta patches: on first use the whole unpatched content
// is read, every patch is applied in order, and the result is served from
// memory. Nothing is ever written back.

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"

class FileAccessPatched : public FileAccess {
	VNCLASS(FileAccessPatched, FileAccess);

public:
	// One registered patch: where its bytes lie in which pack.
	struct Patch {
		String pack_path;
		uint64_t offset = 0; // bytes
		uint64_t size = 0; // bytes
		bool encrypted = false;
		bool bundle = false;
	};
	// Where the patches for a path come from; null (the default) asks the
	// mounted packs. Tests put their own list here.
	typedef Vector<Patch> (*PatchListFunc)(const String &p_path);
	static inline PatchListFunc patch_list_func = nullptr;

private:
	Ref<FileAccess> old_file;
	mutable Vector<uint8_t> patched_data; // outlives patched_file, which points into it
	mutable Ref<FileAccessMemory> patched_file;
	mutable Error last_error = OK;

	Error _apply_patch() const;
	// False when the patches failed now or earlier; they are applied once.
	bool _ensure_patched() const;

public:
	// Wraps an open unpatched file.
	Error open_custom(const Ref<FileAccess> &p_old_file);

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
	void close() override;
	bool _file_exists(const String &p_name) override;

	~FileAccessPatched() override;
};
