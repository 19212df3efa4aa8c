#pragma once

// File accessor: one object stands for one open file. Concrete accessors
// (disk files, pipes, files inside a pack, memory) implement the raw
// operations; the typed reads and writes, path translation and the
// whole-file helpers live here once for all of them.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class FileAccess : public RefCounted {
	VNCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_PIPE,
		ACCESS_MAX,
	};

	enum ModeFlags {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Bypasses the mounted packs; never reaches open_internal.
		SKIP_PACK = 16,
	};

	enum CompressionMode {
		COMPRESSION_FASTLZ,
		COMPRESSION_DEFLATE,
		COMPRESSION_ZSTD,
		COMPRESSION_GZIP,
		COMPRESSION_BROTLI,
	};

	enum UnixPermissionFlags {
		UNIX_EXECUTE_OTHER = 0001,
		UNIX_WRITE_OTHER = 0002,
		UNIX_READ_OTHER = 0004,
		UNIX_EXECUTE_GROUP = 0010,
		UNIX_WRITE_GROUP = 0020,
		UNIX_READ_GROUP = 0040,
		UNIX_EXECUTE_OWNER = 0100,
		UNIX_WRITE_OWNER = 0200,
		UNIX_READ_OWNER = 0400,
		UNIX_RESTRICTED_DELETE = 01000,
		UNIX_SET_GROUP_ID = 02000,
		UNIX_SET_USER_ID = 04000,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];
	static bool save_and_swap;

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return Ref<FileAccess>(memnew(T));
	}

	bool big_endian = false;

public:
	// Set by readers of formats whose header declares double-precision reals.
	bool real_is_double = false;

private:
	AccessType access_type = ACCESS_FILESYSTEM;
	bool temp_file = false;
	bool temp_keep = false;
	String temp_path;

protected:
	AccessType get_access_type() const { return access_type; }

	static void _bind_methods();

public:
	// Attributes of a path; the object need not be open.
	virtual uint32_t _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
	virtual PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data);
	virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual PackedStringArray _get_extended_attributes_list(const String &p_file);

	// res://, uid:// and user:// into real paths, by this object's kind.
	virtual String fix_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	// Seconds since the Unix epoch.
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void _set_access_type(AccessType p_access);

	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	// True once a read has asked for more bytes than remained; reading the
	// last byte exactly does not set it.
	virtual bool eof_reached() const = 0;

	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual float get_real() const;

	// Bytes stored at p_dst, at most p_length, fewer when the file ends first;
	// -1 when the file is not open or p_dst is null for a positive length.
	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	PackedByteArray get_buffer(int64_t p_length) const;
	// Ends at LF, CR LF, a lone CR or a zero byte; the end is not kept.
	virtual String get_line() const;
	virtual String get_next_word() const;
	// One record; quoted fields may span lines.
	virtual PackedStringArray get_csv_line(const String &p_delim = ",") const;
	// get_length bytes from the current position, decoded as UTF-8.
	virtual String get_as_utf8_string() const;
	// Reads up to p_length bytes into r_data, which grows with the bytes that
	// arrive rather than with the length claimed; returns the count read.
	uint64_t read_claimed_length(uint64_t p_length, Vector<uint8_t> &r_data) const;
	// The whole file; the position is kept.
	String get_as_text() const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(float p_real);
	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const PackedStringArray &p_values, const String &p_delim = ",");
	// 32-bit UTF-8 byte length, then the bytes.
	// A 32-bit length, then the value's binary encoding.
	bool store_var(const Variant &p_var, bool p_full_objects = false);
	Variant get_var(bool p_allow_objects = false) const;
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	bool store_buffer(const PackedByteArray &p_buffer);

	virtual void close() = 0;
	virtual bool _file_exists(const String &p_name) = 0;
	virtual Error reopen(const String &p_path, int p_mode_flags);

	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access) { return create_func[p_access]; }
	// Reads of packed paths are served by the packs first; no report here,
	// the implementations report their own failures.
	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	// An empty file in the OS temporary directory, removed with its last
	// reference unless p_keep.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error);
	static bool file_exists(const String &p_name);
	// Local date and time as 14 digits, the tick count, then p_counter when
	// not 0: the unique part of temporary file and directory names.
	static String temp_name_stamp(uint32_t p_counter);

	static void set_save_and_swap(bool p_enable) { save_and_swap = p_enable; }
	static bool is_save_and_swap_enabled() { return save_and_swap; }

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// Whole-file helpers; with r_error given a failure to open is silent.
	static PackedByteArray get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	// Lower-case hexadecimal; empty when the file cannot be opened.
	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);

	// Attributes by path, asked of an unopened object of the path's kind.
	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static uint32_t get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, uint32_t p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);
	static PackedByteArray get_extended_attribute(const String &p_file, const String &p_attribute_name);
	static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data);
	static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	static PackedStringArray get_extended_attributes_list(const String &p_file);

	// Script forms: they print nothing when the file cannot be opened and
	// keep the error for get_open_error, per thread.
	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	// A "VCPF" container of 4096-byte blocks over the file at p_path.
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Error get_open_error();
	static Ref<FileAccess> _create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static PackedByteArray _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);
	// Older signatures, bound for compatibility: the store methods returned
	// nothing, and get_as_text could drop carriage returns.
	template <auto M, typename... A>
	void _store_dropping_result(A... p_args) {
		(this->*M)(p_args...);
	}
	String _get_as_text_compat(bool p_skip_cr) const;

	~FileAccess() override;
};
