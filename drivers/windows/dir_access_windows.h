#pragma once

// Directories on local disks. Each object keeps its own current directory,
// independent of the process's, in the system's form (backslashes, drive,
// possibly the long-path prefix).

#include "core/io/dir_access.h"

class DirAccessWindows : public DirAccess {
	struct FindState;
	FindState *find_state = nullptr;
	char drives[26] = {};
	int drive_count = 0;
	String current_dir;
	bool current_is_dir_flag = false;
	bool current_is_hidden_flag = false;

public:
	// Engine path to the absolute long form, relative to this object's directory.
	String resolve_path(const String &p_path) const;

	Error list_dir_begin() override;
	String next_entry() override;
	bool current_is_dir() const override { return current_is_dir_flag; }
	bool current_is_hidden() const override { return current_is_hidden_flag; }
	void list_dir_end() override;

	int get_drive_count() override { return drive_count; }
	String get_drive(int p_drive) override;

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String p_dir) override;

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override;

	// Onto an existing file the target is replaced in one step, so a failed
	// move never loses it; onto a directory it fails.
	Error rename(String p_from, String p_to) override;
	Error remove(String p_name) override;

	bool is_link(String p_file) override;
	String read_link(String p_file) override;
	Error create_link(String p_source, String p_target) override;

	String get_filesystem_type() const override;
	bool is_case_sensitive(const String &p_path) const override;
	bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessWindows();
	~DirAccessWindows() override;
};
