#pragma once

// The OLE drop target of one native window: files dragged onto the window,
// plain paths or virtual files written out to a temporary folder first, reach
// the window's drop-files callback as one PackedStringArray. Only the display
// server's sources include this header.

#include "core/string/ustring.h"
#include "platform/windows/win32/win32_ole.h"

#include <atomic>

struct WindowData;

class DropTargetWindows : public IDropTarget {
	std::atomic<int32_t> ref_count{1};
	WindowData *window_data = nullptr;
	CLIPFORMAT cf_file_group_descriptor = 0;
	CLIPFORMAT cf_file_contents = 0;
	String tmp_path;

	bool has_callback() const;
	HRESULT read_plain_files(IDataObject *p_data, PackedStringArray &r_files);
	HRESULT read_virtual_files(IDataObject *p_data, PackedStringArray &r_files);
	bool write_virtual_item(IDataObject *p_data, int p_index, const FILEDESCRIPTORW &p_descriptor);
	String make_tmp_folder();
	static void erase_folder_contents(const String &p_folder);

public:
	explicit DropTargetWindows(WindowData *p_window_data);
	virtual ~DropTargetWindows();

	HRESULT QueryInterface(REFIID p_riid, void **r_object) override;
	ULONG AddRef() override;
	ULONG Release() override;
	HRESULT DragEnter(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;
	HRESULT DragOver(DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;
	HRESULT DragLeave() override;
	HRESULT Drop(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;

	CLIPFORMAT get_file_group_descriptor_format() const { return cf_file_group_descriptor; }
	CLIPFORMAT get_file_contents_format() const { return cf_file_contents; }
	const String &get_tmp_path() const { return tmp_path; }

	// A virtual file's name is a path below the temporary folder; anything
	// that could leave it (absolute, a drive or stream colon, "..") is refused.
	static bool is_safe_relative_name(const String &p_name);
};
