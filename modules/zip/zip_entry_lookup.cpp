#include "modules/zip/zip_entry_lookup.h"

#include "core/os/memory.h"

static constexpr uLong ZIP_PATH_STACK_BUFFER = 16384;

int get_current_file_info(unzFile p_handle, unz_file_info64 *r_info, String *r_path) {
	// minizip leaves the record untouched for a null archive, so the retry
	// below would size its buffer from whatever the caller's record held.
	if (p_handle == nullptr) {
		return UNZ_PARAMERROR;
	}
	char stack_name[ZIP_PATH_STACK_BUFFER];
	int err = unzGetCurrentFileInfo64(p_handle, r_info, stack_name, ZIP_PATH_STACK_BUFFER, nullptr, 0, nullptr, 0);
	if (err == UNZ_OK && r_info->size_filename <= ZIP_PATH_STACK_BUFFER) {
		*r_path = String::utf8(stack_name, int64_t(r_info->size_filename));
		return UNZ_OK;
	}
	// A longer path: a buffer of exactly its length, read again.
	const uLong length = r_info->size_filename;
	char *name = static_cast<char *>(Memory::alloc_static(MAX(length, uLong(1))));
	ERR_FAIL_NULL_V(name, UNZ_INTERNALERROR);
	err = unzGetCurrentFileInfo64(p_handle, r_info, name, length, nullptr, 0, nullptr, 0);
	if (err == UNZ_OK) {
		*r_path = String::utf8(name, int64_t(r_info->size_filename));
	}
	Memory::free_static(name);
	return err;
}

int locate_file(unzFile p_handle, const String &p_path, bool p_case_sensitive) {
	if (p_handle == nullptr) {
		return UNZ_PARAMERROR;
	}
	int err = unzGoToFirstFile(p_handle);
	while (err == UNZ_OK) {
		unz_file_info64 info;
		String path;
		err = get_current_file_info(p_handle, &info, &path);
		if (err != UNZ_OK) {
			return err;
		}
		if (p_case_sensitive ? path == p_path : path.nocasecmp_to(p_path) == 0) {
			return UNZ_OK;
		}
		err = unzGoToNextFile(p_handle);
	}
	return err;
}
