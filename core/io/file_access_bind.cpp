// The script face of FileAccess: the openers with their per-thread error,
// and the registration of methods, enums and the property.

#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"

static thread_local Error thread_last_open_error = OK;

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> fa = open(p_path, p_mode_flags, &err);
	thread_last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	Ref<FileAccessCompressed> fac = Ref<FileAccessCompressed>(memnew(FileAccessCompressed));
	fac->configure("VCPF", Compression::Mode(p_compress_mode), 4096);
	thread_last_open_error = fac->open_internal(p_path, p_mode_flags);
	if (thread_last_open_error != OK) {
		return Ref<FileAccess>();
	}
	return Ref<FileAccess>(fac.ptr());
}

// Opens the file under an encrypted container. The key and IV are checked
// before the file is opened: opening for writing empties the file, which a
// bad key must not cost.
static Ref<FileAccess> _open_encrypted_with(const String &p_path, FileAccess::ModeFlags p_mode_flags, const String *p_password, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	if (p_password == nullptr) {
		thread_last_open_error = ERR_INVALID_PARAMETER;
		ERR_FAIL_COND_V(p_key.size() != FileAccessEncrypted::KEY_SIZE, Ref<FileAccess>());
		ERR_FAIL_COND_V(!p_iv.is_empty() && p_iv.size() != FileAccessEncrypted::IV_SIZE, Ref<FileAccess>());
	}
	Error err = OK;
	Ref<FileAccess> base = FileAccess::open(p_path, p_mode_flags, &err);
	thread_last_open_error = err;
	if (err != OK || base.is_null()) {
		return Ref<FileAccess>();
	}
	FileAccessEncrypted *fae = memnew(FileAccessEncrypted);
	Ref<FileAccess> encrypted(fae);
	const FileAccessEncrypted::Mode mode = p_mode_flags == FileAccess::WRITE ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ;
	err = p_password ? fae->open_and_parse_password(base, *p_password, mode) : fae->open_and_parse(base, p_key, mode, true, p_iv);
	thread_last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return encrypted;
}

static Ref<FileAccess> _open_encrypted(const String &p_path, FileAccess::ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	return _open_encrypted_with(p_path, p_mode_flags, nullptr, p_key, p_iv);
}

static Ref<FileAccess> _open_encrypted_no_iv(const String &p_path, FileAccess::ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) {
	return _open_encrypted_with(p_path, p_mode_flags, nullptr, p_key, Vector<uint8_t>());
}

static Ref<FileAccess> _open_encrypted_with_pass(const String &p_path, FileAccess::ModeFlags p_mode_flags, const String &p_pass) {
	return _open_encrypted_with(p_path, p_mode_flags, &p_pass, Vector<uint8_t>(), Vector<uint8_t>());
}

Error FileAccess::get_open_error() {
	return thread_last_open_error;
}

Ref<FileAccess> FileAccess::_create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &thread_last_open_error);
}

PackedByteArray FileAccess::_get_file_as_bytes(const String &p_path) {
	Error err = OK;
	PackedByteArray data = get_file_as_bytes(p_path, &err);
	thread_last_open_error = err;
	return data;
}

String FileAccess::_get_file_as_string(const String &p_path) {
	Error err = OK;
	const PackedByteArray data = get_file_as_bytes(p_path, &err);
	thread_last_open_error = err;
	if (err != OK) {
		return String();
	}
	return String::utf8(reinterpret_cast<const char *>(data.ptr()), data.size());
}

String FileAccess::_get_as_text_compat(bool p_skip_cr) const {
	const String text = get_as_text();
	return p_skip_cr ? text.remove_chars("\r") : text;
}

void FileAccess::_bind_methods() {
	typedef FileAccess FA;
	ClassDB::bind_static_method<FA>("open", &FA::_open);
	ClassDB::bind_static_method<FA>("open_compressed", &FA::open_compressed, COMPRESSION_FASTLZ);
	ClassDB::bind_static_method<FA>("open_encrypted", &_open_encrypted, PackedByteArray());
	ClassDB::bind_static_method<FA>("open_encrypted_with_pass", &_open_encrypted_with_pass);
	ClassDB::bind_static_method<FA>("get_open_error", &FA::get_open_error);
	ClassDB::bind_static_method<FA>("create_temp", static_cast<Ref<FileAccess> (*)(int, const String &, const String &, bool)>(&FA::_create_temp), "", "", false);
	ClassDB::bind_static_method<FA>("get_file_as_bytes", &FA::_get_file_as_bytes);
	ClassDB::bind_static_method<FA>("get_file_as_string", &FA::_get_file_as_string);

	ClassDB::bind_method("resize", &FA::resize);
	ClassDB::bind_method("flush", &FA::flush);
	ClassDB::bind_method("get_path", &FA::get_path);
	ClassDB::bind_method("get_path_absolute", &FA::get_path_absolute);
	ClassDB::bind_method("is_open", &FA::is_open);
	ClassDB::bind_method("seek", &FA::seek);
	ClassDB::bind_method("seek_end", &FA::seek_end, int64_t(0));
	ClassDB::bind_method("get_position", &FA::get_position);
	ClassDB::bind_method("get_length", &FA::get_length);
	ClassDB::bind_method("eof_reached", &FA::eof_reached);
	ClassDB::bind_method("get_8", &FA::get_8);
	ClassDB::bind_method("get_16", &FA::get_16);
	ClassDB::bind_method("get_32", &FA::get_32);
	ClassDB::bind_method("get_64", &FA::get_64);
	ClassDB::bind_method("get_half", &FA::get_half);
	ClassDB::bind_method("get_float", &FA::get_float);
	ClassDB::bind_method("get_double", &FA::get_double);
	ClassDB::bind_method("get_real", &FA::get_real);
	ClassDB::bind_method("get_buffer", static_cast<PackedByteArray (FA::*)(int64_t) const>(&FA::get_buffer));
	ClassDB::bind_method("get_line", &FA::get_line);
	ClassDB::bind_method("get_csv_line", &FA::get_csv_line, ",");
	ClassDB::bind_method("get_as_text", &FA::get_as_text);
	ClassDB::bind_static_method<FA>("get_md5", &FA::get_md5);
	ClassDB::bind_static_method<FA>("get_sha256", &FA::get_sha256);
	ClassDB::bind_method("is_big_endian", &FA::is_big_endian);
	ClassDB::bind_method("set_big_endian", &FA::set_big_endian);
	ClassDB::bind_method("get_error", &FA::get_error);
	ClassDB::bind_method("get_var", &FA::get_var, false);
	ClassDB::bind_method("store_8", &FA::store_8);
	ClassDB::bind_method("store_16", &FA::store_16);
	ClassDB::bind_method("store_32", &FA::store_32);
	ClassDB::bind_method("store_64", &FA::store_64);
	ClassDB::bind_method("store_half", &FA::store_half);
	ClassDB::bind_method("store_float", &FA::store_float);
	ClassDB::bind_method("store_double", &FA::store_double);
	ClassDB::bind_method("store_real", &FA::store_real);
	ClassDB::bind_method("store_buffer", static_cast<bool (FA::*)(const PackedByteArray &)>(&FA::store_buffer));
	ClassDB::bind_method("store_line", &FA::store_line);
	ClassDB::bind_method("store_csv_line", &FA::store_csv_line, ",");
	ClassDB::bind_method("store_string", &FA::store_string);
	ClassDB::bind_method("store_var", &FA::store_var, false);
	ClassDB::bind_method("store_pascal_string", &FA::store_pascal_string);
	ClassDB::bind_method("get_pascal_string", &FA::get_pascal_string);
	ClassDB::bind_method("close", &FA::close);
	ClassDB::bind_static_method<FA>("file_exists", &FA::file_exists);
	ClassDB::bind_static_method<FA>("get_modified_time", &FA::get_modified_time);
	ClassDB::bind_static_method<FA>("get_access_time", &FA::get_access_time);
	ClassDB::bind_static_method<FA>("get_size", &FA::get_size);
	ClassDB::bind_static_method<FA>("get_unix_permissions", &FA::get_unix_permissions);
	ClassDB::bind_static_method<FA>("set_unix_permissions", &FA::set_unix_permissions);
	ClassDB::bind_static_method<FA>("get_hidden_attribute", &FA::get_hidden_attribute);
	ClassDB::bind_static_method<FA>("set_hidden_attribute", &FA::set_hidden_attribute);
	ClassDB::bind_static_method<FA>("set_read_only_attribute", &FA::set_read_only_attribute);
	ClassDB::bind_static_method<FA>("get_read_only_attribute", &FA::get_read_only_attribute);
	ClassDB::bind_static_method<FA>("get_extended_attribute", &FA::get_extended_attribute);
	ClassDB::bind_static_method<FA>("get_extended_attribute_string", &FA::get_extended_attribute_string);
	ClassDB::bind_static_method<FA>("set_extended_attribute", &FA::set_extended_attribute);
	ClassDB::bind_static_method<FA>("set_extended_attribute_string", &FA::set_extended_attribute_string);
	ClassDB::bind_static_method<FA>("remove_extended_attribute", &FA::remove_extended_attribute);
	ClassDB::bind_static_method<FA>("get_extended_attributes_list", &FA::get_extended_attributes_list);

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	static const struct {
		const char *enum_name;
		const char *name;
		int64_t value;
		bool bitfield;
	} constants[] = {
	    {"FileAccess.ModeFlags", "READ", READ, false},
	    {"FileAccess.ModeFlags", "WRITE", WRITE, false},
	    {"FileAccess.ModeFlags", "READ_WRITE", READ_WRITE, false},
	    {"FileAccess.ModeFlags", "WRITE_READ", WRITE_READ, false},
	    {"FileAccess.CompressionMode", "COMPRESSION_FASTLZ", COMPRESSION_FASTLZ, false},
	    {"FileAccess.CompressionMode", "COMPRESSION_DEFLATE", COMPRESSION_DEFLATE, false},
	    {"FileAccess.CompressionMode", "COMPRESSION_ZSTD", COMPRESSION_ZSTD, false},
	    {"FileAccess.CompressionMode", "COMPRESSION_GZIP", COMPRESSION_GZIP, false},
	    {"FileAccess.CompressionMode", "COMPRESSION_BROTLI", COMPRESSION_BROTLI, false},
	    {"FileAccess.UnixPermissionFlags", "UNIX_READ_OWNER", UNIX_READ_OWNER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_WRITE_OWNER", UNIX_WRITE_OWNER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_EXECUTE_OWNER", UNIX_EXECUTE_OWNER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_READ_GROUP", UNIX_READ_GROUP, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_WRITE_GROUP", UNIX_WRITE_GROUP, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_EXECUTE_GROUP", UNIX_EXECUTE_GROUP, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_READ_OTHER", UNIX_READ_OTHER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_WRITE_OTHER", UNIX_WRITE_OTHER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_EXECUTE_OTHER", UNIX_EXECUTE_OTHER, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_SET_USER_ID", UNIX_SET_USER_ID, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_SET_GROUP_ID", UNIX_SET_GROUP_ID, true},
	    {"FileAccess.UnixPermissionFlags", "UNIX_RESTRICTED_DELETE", UNIX_RESTRICTED_DELETE, true},
	};
	for (const auto &c : constants) {
		ClassDB::bind_integer_constant(class_name, c.enum_name, c.name, c.value, c.bitfield);
	}

	// Older signatures stay callable under the same names.
	const Variant create_temp_defaults[] = {String(), String(), false};
	const Variant *create_temp_default_ptrs[] = {&create_temp_defaults[0], &create_temp_defaults[1], &create_temp_defaults[2]};
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_static_method_bind<FA>(static_cast<Ref<FileAccess> (*)(int, const String &, const String &, bool)>(&FA::_create_temp)), true, "create_temp", create_temp_default_ptrs, 3);
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_static_method_bind<FA>(&_open_encrypted_no_iv), true, "open_encrypted", nullptr, 0);
	ClassDB::bind_compatibility_method("store_8", &FA::_store_dropping_result<&FA::store_8, uint8_t>);
	ClassDB::bind_compatibility_method("store_16", &FA::_store_dropping_result<&FA::store_16, uint16_t>);
	ClassDB::bind_compatibility_method("store_32", &FA::_store_dropping_result<&FA::store_32, uint32_t>);
	ClassDB::bind_compatibility_method("store_64", &FA::_store_dropping_result<&FA::store_64, uint64_t>);
	ClassDB::bind_compatibility_method("store_half", &FA::_store_dropping_result<&FA::store_half, float>);
	ClassDB::bind_compatibility_method("store_float", &FA::_store_dropping_result<&FA::store_float, float>);
	ClassDB::bind_compatibility_method("store_double", &FA::_store_dropping_result<&FA::store_double, double>);
	ClassDB::bind_compatibility_method("store_real", &FA::_store_dropping_result<&FA::store_real, float>);
	ClassDB::bind_compatibility_method("store_buffer", &FA::_store_dropping_result<static_cast<bool (FA::*)(const PackedByteArray &)>(&FA::store_buffer), const PackedByteArray &>);
	ClassDB::bind_compatibility_method("store_line", &FA::_store_dropping_result<&FA::store_line, const String &>);
	ClassDB::bind_compatibility_method("store_csv_line", &FA::_store_dropping_result<&FA::store_csv_line, const PackedStringArray &, const String &>, ",");
	ClassDB::bind_compatibility_method("store_string", &FA::_store_dropping_result<&FA::store_string, const String &>);
	ClassDB::bind_compatibility_method("store_var", &FA::_store_dropping_result<&FA::store_var, const Variant &, bool>, false);
	ClassDB::bind_compatibility_method("store_pascal_string", &FA::_store_dropping_result<&FA::store_pascal_string, const String &>);
	ClassDB::bind_compatibility_method("get_as_text", &FA::_get_as_text_compat, false);
}
