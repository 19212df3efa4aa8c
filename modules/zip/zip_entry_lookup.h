#pragma once

// Entry lookup over an open minizip archive: the current entry's path as a
// String whatever its length, and positioning on an entry by path.

#include "core/string/ustring.h"

#include <minizip/unzip.h>

// Fills r_info and r_path for the archive's current entry; minizip's status
// (UNZ_PARAMERROR for a null archive).
int get_current_file_info(unzFile p_handle, unz_file_info64 *r_info, String *r_path);
// Makes the entry with p_path current; 0 when found, UNZ_END_OF_LIST_OF_FILE
// when not, UNZ_PARAMERROR for a null archive.
int locate_file(unzFile p_handle, const String &p_path, bool p_case_sensitive);
