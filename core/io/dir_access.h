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

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return Ref<DirAccess>(memnew(T));
	}

protected:
	AccessType get_access_type() const { return _access_type; }

public:
	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	// Every level from the root to the leaf goes through make_dir.
	virtual Error make_dir_recursive(const String &p_dir);
	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	// A file or an empty directory.
	virtual Error remove(String p_name) = 0;

	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// True when an accessor for the path can change into it.
	static bool exists(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
};
