#pragma once

// Directory accessor: one object stands in one directory. Paths are of three
// kinds by prefix (res://, user://, anything else), each with its factory,
// which the platform (or a mounted pack) installs.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class DirAccess : public RefCounted {
	VNCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];

	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool temp_dir = false;
	bool temp_keep = false;
	String temp_path;

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return Ref<DirAccess>(memnew(T));
	}

	void remove_temp_dir();

protected:
	AccessType get_access_type() const { return _access_type; }

	static void _bind_methods();

public:
	// "res://" or "user://" for those kinds; implementations give their
	// current directory back in this form.
	virtual String get_root_prefix() const;
	// res:// and user:// into real paths; never refuses a path.
	virtual String fix_path(const String &p_path) const;

	// The raw listing: next_entry gives every name ("." and ".." included),
	// then the empty String, where the listing ends by itself.
	virtual Error list_dir_begin() = 0;
	virtual String next_entry() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual int get_current_drive();
	virtual bool has_drive_shortcuts() const { return false; }

	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	// Every level from the base to the leaf goes through make_dir.
	virtual Error make_dir_recursive(const String &p_dir);
	// Everything inside the current directory; the directory stays.
	virtual Error erase_contents();

	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	virtual bool is_readable(String) { return true; }
	virtual bool is_writable(String) { return true; }
	// Free bytes on the volume of the current directory.
	virtual uint64_t get_space_left() = 0;

	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(String p_from, String p_to) = 0;
	// A file or an empty directory.
	virtual Error remove(String p_name) = 0;

	virtual bool is_link(String p_file) = 0;
	virtual String read_link(String p_file) = 0;
	virtual Error create_link(String p_source, String p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &) const { return true; }
	virtual bool is_bundle(const String &) const { return false; }
	// The base compares the texts; implementations compare what they name.
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	// The real directory the root prefix stands for; empty for file-system paths.
	String get_root_dir() const;

	// The next entry after the include filters; empty at the end.
	String get_next();
	// Sorted names of the files, or of the directories, of the current directory.
	PackedStringArray list_contents(bool p_directories);
	PackedStringArray get_files() { return list_contents(false); }
	PackedStringArray get_directories() { return list_contents(true); }

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	// An accessor standing in p_path, or null with change_dir's error in r_error.
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// A new, uniquely named directory in the OS temporary directory, removed
	// with the accessor's last reference unless p_keep. The outcome is kept
	// for get_open_error.
	static Ref<DirAccess> create_temp(const String &p_prefix = "", bool p_keep = false);

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// True when an accessor for the path can change into it.
	static bool exists(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	// Both paths globalised, through a file-system accessor.
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);
	static int get_filesystem_drive_count();
	static String get_filesystem_drive_name(int p_idx);

	// The script openers' per-thread error.
	static Error get_open_error();
	static Ref<DirAccess> _open(const String &p_path);

	~DirAccess() override;
};
