#pragma once

// Resource packs mounted as the read-only res:// tree: the registry of mounted
// files, the sources that recognise packs, the VNPC pack reader, and the file
// and directory accessors that read from mounted packs.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class PackSource;

// MD5 of the normalised path (simplified, without "res://"), as two halves.
struct PathDigest {
	uint64_t a = 0;
	uint64_t b = 0;

	static PathDigest of(const String &p_path);
	// MurmurHash3 x86-32's block step and finaliser over the low 32 bits of
	// each half, without the length; the high bits only take part in equality.
	uint32_t hash() const;
	bool operator==(const PathDigest &p_other) const { return a == p_other.a && b == p_other.b; }
};

struct PackEntry {
	String pack;         // the container, as given to try_open_pack
	uint64_t offset = 0; // absolute position of the data in the container
	uint64_t size = 0;   // plain size
	uint8_t md5[16] = {};
	PackSource *src = nullptr;
	bool encrypted = false;
	bool bundle = false; // sparse pack: the data is the loose file at the path
	bool delta = false;
};

// One node of the mounted tree; the root stands for res://.
struct PackDirectory {
	PackDirectory *parent = nullptr;
	String name;
	HashMap<String, PackDirectory *> subdirs; // in creation order
	// Insertion order; a removal moves the last name into the gap.
	Vector<String> files;
	HashMap<String, uint32_t> file_index;

	void add_file(const String &p_name);
	void remove_file(const String &p_name);
	bool has_file(const String &p_name) const { return file_index.has(p_name); }
};

class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	virtual Ref<FileAccess> get_file(const String &p_path, const PackEntry &p_entry) = 0;
	virtual ~PackSource() {}
};

class PackRegistry {
	static PackRegistry *singleton;

	HashMap<PathDigest, PackEntry> files;
	HashMap<PathDigest, Vector<PackEntry>> delta_patches;
	Vector<PackSource *> sources;
	PackDirectory *root = nullptr;
	bool packs_disabled = false;

	static void _free_directory(PackDirectory *p_dir);
	// The node of the path's directory part; missing nodes are created, or
	// the walk gives null when p_create is false.
	PackDirectory *_walk(const String &p_simplified, bool p_create);

public:
	static constexpr uint32_t PACK_HEADER_MAGIC = 0x43504E56; // "VNPC"
	static constexpr uint32_t PACK_FORMAT_VERSION = 3;
	static constexpr int PACK_KEY_SIZE = 32;

	enum PackFlags {
		PACK_DIR_ENCRYPTED = 1 << 0,
		PACK_REL_FILEBASE = 1 << 1,
		PACK_SPARSE_BUNDLE = 1 << 2,
	};
	enum PackFileFlags {
		PACK_FILE_ENCRYPTED = 1 << 0,
		PACK_FILE_REMOVAL = 1 << 1,
		PACK_FILE_DELTA = 1 << 2,
	};

	static PackRegistry *get_singleton() { return singleton; }
	// The key set when the engine is built; protects encrypted directories and entries.
	static Vector<uint8_t> get_pack_key();

	void add_entry(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_delta = false);
	// Takes the path out of the file table and its directory's file set; the
	// directories and the delta patches stay.
	void remove_entry(const String &p_path);
	void add_source(PackSource *p_source);
	bool mount_pack(const String &p_path, bool p_replace_files = true, uint64_t p_offset = 0);

	const PackEntry *find_entry(const String &p_path) const { return files.getptr(PathDigest::of(p_path)); }
	bool has_path(const String &p_path) const { return files.has(PathDigest::of(p_path)); }
	Vector<PackEntry> delta_patches_for(const String &p_path) const;
	// The registry's file for the path, or null when no source serves it.
	Ref<FileAccess> try_open_path(const String &p_path) const;

	PackDirectory *get_root() const { return root; }
	void set_disabled(bool p_disabled) { packs_disabled = p_disabled; }
	bool is_disabled() const { return packs_disabled; }

	PackRegistry();
	~PackRegistry();
};

class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, const PackEntry &p_entry) override;
};

// The resource directory itself, mounted as if it were a pack.
class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, const PackEntry &p_entry) override;
};

// A read-only file inside an archive has no attributes of its own: neutral
// answers, setters refused.
class FileAccessArchived : public FileAccess {
	VNCLASS(FileAccessArchived, FileAccess);

public:
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return FAILED; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	bool _file_exists(const String &) override { return false; }
};

// One pack entry shown as a read-only file of its own.
class FileAccessPack : public FileAccessArchived {
	VNCLASS(FileAccessPack, FileAccessArchived);

	PackEntry pf;
	String path;
	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t off = 0;
	Ref<FileAccess> f;

	friend class PackedSourcePCK;

public:
	Error open_internal(const String &p_path, int p_mode_flags) override;

	bool is_open() const override;
	String get_path() const override { return path; }
	String get_path_absolute() const override { return path; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return pf.size; }
	bool eof_reached() const override { return eof; }

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	void set_big_endian(bool p_big_endian) override;
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { f.unref(); }
};

// The mounted tree as the res:// directory access.
class DirAccessPack : public DirAccess {
	VNCLASS(DirAccessPack, DirAccess);

	PackDirectory *current = nullptr;
	List<String> list_dirs;
	List<String> list_files;
	bool cdir = false;

	PackDirectory *_find_dir(const String &p_dir) const;

public:
	Error list_dir_begin() override;
	String next_entry() override;
	bool current_is_dir() const override { return cdir; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override;

	int get_drive_count() override { return 0; }
	String get_drive(int) override { return String(); }

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String) override { return ERR_UNAVAILABLE; }

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override { return 0; }

	Error rename(String, String) override { return ERR_UNAVAILABLE; }
	Error remove(String) override { return ERR_UNAVAILABLE; }

	bool is_link(String) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String, String) override { return FAILED; }

	String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};
