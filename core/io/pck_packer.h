#pragma once

// Writes a version 3 resource pack from individual files: data as soon as a
// file is added, the directory (optionally encrypted) on flush.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

class PCKPacker : public RefCounted {
	VNCLASS(PCKPacker, RefCounted);

	// The version the packs declare; the reader accepts packs up to it.
	static constexpr uint32_t ENGINE_MAJOR = 4;
	static constexpr uint32_t ENGINE_MINOR = 6;
	static constexpr uint32_t ENGINE_PATCH = 0;

	struct File {
		String path;
		String src_path;
		uint64_t ofs = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		uint8_t md5[16] = {};
	};

	Ref<FileAccess> file;
	int alignment = 0;
	Vector<uint8_t> key; // 32 bytes
	bool enc_dir = false;
	uint64_t file_base = 0;
	uint64_t file_base_ofs = 0;
	uint64_t dir_base_ofs = 0;
	Vector<File> files;

	void _pad();

protected:
	static void _bind_methods();

public:
	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000", bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	~PCKPacker() override;
};
