#include "platform/windows/drop_target_windows.h"

#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/math/random_pcg.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/variant/variant.h"
#include "drivers/windows/windows_path.h"
#include "platform/windows/win32/win32_file.h"
#include "platform/windows/window_data_windows.h"

namespace {

FORMATETC make_format(CLIPFORMAT p_format, LONG p_index, DWORD p_tymed) {
	FORMATETC format = {};
	format.cfFormat = p_format;
	format.ptd = nullptr;
	format.dwAspect = DVASPECT_CONTENT;
	format.lindex = p_index;
	format.tymed = p_tymed;
	return format;
}

// Windows takes "/" and "\" alike; our layer is handed the native form.
Char16String native_path(const String &p_path) {
	return p_path.replace("/", "\\").utf16();
}

} // namespace

DropTargetWindows::DropTargetWindows(WindowData *p_window_data)
    : window_data(p_window_data) {
	cf_file_group_descriptor = CLIPFORMAT(RegisterClipboardFormatA("FileGroupDescriptorW"));
	cf_file_contents = CLIPFORMAT(RegisterClipboardFormatA("FileContents"));
}

DropTargetWindows::~DropTargetWindows() {}

HRESULT DropTargetWindows::QueryInterface(REFIID p_riid, void **r_object) {
	if (IsEqualGUID(p_riid, IID_IUnknown) || IsEqualGUID(p_riid, IID_IDropTarget)) {
		*r_object = static_cast<IDropTarget *>(this);
		AddRef();
		return S_OK;
	}
	*r_object = nullptr;
	return E_NOINTERFACE;
}

ULONG DropTargetWindows::AddRef() {
	return ULONG(ref_count.fetch_add(1) + 1);
}

ULONG DropTargetWindows::Release() {
	const int32_t count = ref_count.fetch_sub(1) - 1;
	if (count == 0) {
		delete this;
	}
	return ULONG(count);
}

bool DropTargetWindows::has_callback() const {
	return window_data && window_data->drop_files_callback.is_valid();
}

HRESULT DropTargetWindows::DragEnter(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) {
	(void)p_key_state;
	(void)p_point;
	FORMATETC plain = make_format(CLIPFORMAT(CF_HDROP), -1, TYMED_HGLOBAL);
	FORMATETC group = make_format(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	const bool accepted = has_callback() && p_data &&
	                      (p_data->QueryGetData(&plain) == S_OK ||
	                       (cf_file_group_descriptor && cf_file_contents && p_data->QueryGetData(&group) == S_OK));
	*r_effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
	return S_OK;
}

HRESULT DropTargetWindows::DragOver(DWORD p_key_state, POINTL p_point, DWORD *r_effect) {
	(void)p_key_state;
	(void)p_point;
	*r_effect = DROPEFFECT_COPY;
	return S_OK;
}

HRESULT DropTargetWindows::DragLeave() {
	return S_OK;
}

HRESULT DropTargetWindows::read_plain_files(IDataObject *p_data, PackedStringArray &r_files) {
	FORMATETC format = make_format(CLIPFORMAT(CF_HDROP), -1, TYMED_HGLOBAL);
	STGMEDIUM medium = {};
	if (p_data->GetData(&format, &medium) != S_OK) {
		return E_UNEXPECTED;
	}
	HRESULT result = S_OK;
	HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
	if (!drop) {
		result = E_UNEXPECTED;
	} else {
		// DragQueryFileW takes the handle, not the locked bytes.
		const UINT count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0);
		for (UINT i = 0; i < count; i++) {
			const UINT length = DragQueryFileW(medium.hGlobal, i, nullptr, 0);
			Char16String buffer;
			buffer.resize(length + 1);
			if (DragQueryFileW(medium.hGlobal, i, (LPWSTR)buffer.ptrw(), length + 1) == 0) {
				result = E_UNEXPECTED;
				break;
			}
			r_files.push_back(String::utf16(buffer.get_data(), int(length)));
		}
		GlobalUnlock(medium.hGlobal);
	}
	ReleaseStgMedium(&medium);
	return result;
}

bool DropTargetWindows::is_safe_relative_name(const String &p_name) {
	const String name = p_name.replace("\\", "/");
	if (name.is_empty() || name.begins_with("/") || name.contains(":")) {
		return false;
	}
	for (const String &part : name.split("/")) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

String DropTargetWindows::make_tmp_folder() {
	WCHAR buffer[MAX_PATH + 1];
	const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
	String base;
	if (length > 0 && length <= MAX_PATH) {
		base = windows_to_engine_path(String::utf16(buffer, int(length)));
		while (base.length() > 1 && base.ends_with("/") && !base.ends_with(":/")) {
			base = base.substr(0, base.length() - 1);
		}
	}
	PCG32Generator generator;
	generator.seed(OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0);
	for (int attempt = 0; attempt < 4; attempt++) {
		const String folder = base + "/" + ("vantor_tmp_" + String::num_uint64(generator.randi()));
		if (CreateDirectoryW(wide_text(native_path(folder)), nullptr)) {
			return folder;
		}
	}
	return String();
}

void DropTargetWindows::erase_folder_contents(const String &p_folder) {
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(p_folder) == OK) {
		dir->erase_contents();
	}
}

bool DropTargetWindows::write_virtual_item(IDataObject *p_data, int p_index, const FILEDESCRIPTORW &p_descriptor) {
	size_t name_length = 0;
	while (name_length < MAX_PATH && p_descriptor.cFileName[name_length]) {
		name_length++;
	}
	const String name = String::utf16(p_descriptor.cFileName, int(name_length));
	if (!is_safe_relative_name(name)) {
		ERR_PRINT(vformat("Refusing dropped file name outside the temporary folder: \"%s\".", name));
		return false;
	}
	const String path = tmp_path.path_join(name.replace("\\", "/"));
	if (p_descriptor.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
		Ref<DirAccess> dir = DirAccess::create_for_path(path);
		return dir.is_valid() && dir->make_dir_recursive(path) == OK;
	}

	FORMATETC format = make_format(cf_file_contents, p_index, TYMED_ISTREAM);
	STGMEDIUM medium = {};
	if (p_data->GetData(&format, &medium) != S_OK) {
		return false;
	}
	bool ok = medium.tymed == TYMED_ISTREAM && medium.pstm;
	if (ok) {
		Ref<DirAccess> dir = DirAccess::create_for_path(path.get_base_dir());
		ok = dir.is_valid() && dir->make_dir_recursive(path.get_base_dir()) == OK;
	}
	HANDLE file = INVALID_HANDLE_VALUE;
	if (ok) {
		const DWORD attributes = (p_descriptor.dwFlags & FD_ATTRIBUTES) ? p_descriptor.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
		file = CreateFileW(wide_text(native_path(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
		ok = file != INVALID_HANDLE_VALUE;
	}
	if (ok) {
		uint8_t block[4096];
		for (;;) {
			ULONG read = 0;
			const HRESULT hr = medium.pstm->Read(block, sizeof(block), &read);
			if ((hr == S_OK || hr == S_FALSE) && read == 0) {
				break;
			}
			if (hr != S_OK && hr != S_FALSE) {
				ok = false;
				break;
			}
			for (ULONG done = 0; done < read && ok;) {
				DWORD written = 0;
				ok = WriteFile(file, block + done, read - done, &written, nullptr) && written > 0;
				done += written;
			}
			if (!ok) {
				break;
			}
		}
	}
	if (file != INVALID_HANDLE_VALUE) {
		CloseHandle(file);
	}
	ReleaseStgMedium(&medium);
	return ok;
}

HRESULT DropTargetWindows::read_virtual_files(IDataObject *p_data, PackedStringArray &r_files) {
	if (cf_file_group_descriptor == 0 || cf_file_contents == 0) {
		return E_UNEXPECTED;
	}
	FORMATETC format = make_format(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	STGMEDIUM medium = {};
	if (p_data->GetData(&format, &medium) != S_OK) {
		return E_UNEXPECTED;
	}
	const uint8_t *list = static_cast<const uint8_t *>(GlobalLock(medium.hGlobal));
	if (!list) {
		ReleaseStgMedium(&medium);
		return E_UNEXPECTED;
	}

	// The list comes from another program: its count must fit the block.
	const SIZE_T size = GlobalSize(medium.hGlobal);
	UINT count = 0;
	bool ok = size >= sizeof(UINT);
	if (ok) {
		memcpy(&count, list, sizeof(UINT));
		ok = count <= (size - offsetof(FILEGROUPDESCRIPTORW, fgd)) / sizeof(FILEDESCRIPTORW);
		if (!ok) {
			ERR_PRINT(vformat("Dropped file list claims %d entries, more than its %d bytes hold.", count, (int64_t)size));
		}
	}

	tmp_path = make_tmp_folder();
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ok = ok && !tmp_path.is_empty() && dir.is_valid() && dir->change_dir(tmp_path) == OK;
	for (UINT i = 0; ok && i < count; i++) {
		FILEDESCRIPTORW descriptor;
		memcpy(&descriptor, list + offsetof(FILEGROUPDESCRIPTORW, fgd) + i * sizeof(FILEDESCRIPTORW), sizeof(descriptor));
		ok = write_virtual_item(p_data, int(i), descriptor);
	}
	if (ok) {
		for (const String &name : dir->get_files()) {
			r_files.push_back(tmp_path.path_join(name));
		}
		for (const String &name : dir->get_directories()) {
			r_files.push_back(tmp_path.path_join(name));
		}
	}

	GlobalUnlock(medium.hGlobal);
	ReleaseStgMedium(&medium);
	if (!ok) {
		if (!tmp_path.is_empty()) {
			erase_folder_contents(tmp_path);
		}
		tmp_path = String();
		return E_UNEXPECTED;
	}
	return S_OK;
}

HRESULT DropTargetWindows::Drop(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) {
	(void)p_key_state;
	(void)p_point;
	*r_effect = DROPEFFECT_NONE;
	if (!has_callback() || !p_data) {
		return S_OK;
	}

	PackedStringArray files;
	FORMATETC plain = make_format(CLIPFORMAT(CF_HDROP), -1, TYMED_HGLOBAL);
	FORMATETC group = make_format(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	if (p_data->QueryGetData(&plain) == S_OK) {
		if (read_plain_files(p_data, files) != S_OK) {
			return E_UNEXPECTED;
		}
	} else if (p_data->QueryGetData(&group) == S_OK) {
		if (read_virtual_files(p_data, files) != S_OK) {
			return E_UNEXPECTED;
		}
	}
	if (files.is_empty()) {
		return S_OK;
	}

	Variant argument = files;
	const Variant *args[1] = {&argument};
	Variant result;
	Callable::CallError error;
	window_data->drop_files_callback.callp(args, 1, result, error);
	if (!tmp_path.is_empty()) {
		erase_folder_contents(tmp_path);
		tmp_path = String();
	}
	if (error.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(vformat("Failed to execute drop files callback: %s.", Variant::get_callable_error_text(window_data->drop_files_callback, args, 1, error)));
		return E_UNEXPECTED;
	}
	*r_effect = DROPEFFECT_COPY;
	return S_OK;
}
