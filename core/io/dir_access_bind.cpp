// The script face of DirAccess: its methods and the two filter properties.

#include "core/io/dir_access.h"
#include "core/object/class_db.h"

void DirAccess::_bind_methods() {
	typedef DirAccess DA;
	ClassDB::bind_static_method<DA>("open", &DA::_open);
	ClassDB::bind_static_method<DA>("get_open_error", &DA::get_open_error);
	ClassDB::bind_static_method<DA>("create_temp", &DA::create_temp, "", false);

	ClassDB::bind_method("list_dir_begin", &DA::list_dir_begin);
	ClassDB::bind_method("get_next", &DA::get_next);
	ClassDB::bind_method("current_is_dir", &DA::current_is_dir);
	ClassDB::bind_method("list_dir_end", &DA::list_dir_end);
	ClassDB::bind_method("get_files", &DA::get_files);
	ClassDB::bind_static_method<DA>("get_files_at", &DA::get_files_at);
	ClassDB::bind_method("get_directories", &DA::get_directories);
	ClassDB::bind_static_method<DA>("get_directories_at", &DA::get_directories_at);
	ClassDB::bind_static_method<DA>("get_drive_count", &DA::get_filesystem_drive_count);
	ClassDB::bind_static_method<DA>("get_drive_name", &DA::get_filesystem_drive_name);
	ClassDB::bind_method("get_current_drive", &DA::get_current_drive);
	ClassDB::bind_method("change_dir", &DA::change_dir);
	ClassDB::bind_method("get_current_dir", &DA::get_current_dir, true);
	ClassDB::bind_method("make_dir", &DA::make_dir);
	ClassDB::bind_static_method<DA>("make_dir_absolute", &DA::make_dir_absolute);
	ClassDB::bind_method("make_dir_recursive", &DA::make_dir_recursive);
	ClassDB::bind_static_method<DA>("make_dir_recursive_absolute", &DA::make_dir_recursive_absolute);
	ClassDB::bind_method("file_exists", &DA::file_exists);
	ClassDB::bind_method("dir_exists", &DA::dir_exists);
	ClassDB::bind_static_method<DA>("dir_exists_absolute", &DA::dir_exists_absolute);
	ClassDB::bind_method("get_space_left", &DA::get_space_left);
	ClassDB::bind_method("copy", &DA::copy, -1);
	ClassDB::bind_static_method<DA>("copy_absolute", &DA::copy_absolute, -1);
	ClassDB::bind_method("rename", &DA::rename);
	ClassDB::bind_static_method<DA>("rename_absolute", &DA::rename_absolute);
	ClassDB::bind_method("remove", &DA::remove);
	ClassDB::bind_static_method<DA>("remove_absolute", &DA::remove_absolute);
	ClassDB::bind_method("is_link", &DA::is_link);
	ClassDB::bind_method("read_link", &DA::read_link);
	ClassDB::bind_method("create_link", &DA::create_link);
	ClassDB::bind_method("is_bundle", &DA::is_bundle);
	ClassDB::bind_method("set_include_navigational", &DA::set_include_navigational);
	ClassDB::bind_method("get_include_navigational", &DA::get_include_navigational);
	ClassDB::bind_method("set_include_hidden", &DA::set_include_hidden);
	ClassDB::bind_method("get_include_hidden", &DA::get_include_hidden);
	ClassDB::bind_method("get_filesystem_type", &DA::get_filesystem_type);
	ClassDB::bind_method("is_case_sensitive", &DA::is_case_sensitive);
	ClassDB::bind_method("is_equivalent", &DA::is_equivalent);

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
