#include "drivers/windows/file_access_windows_pipe.h"

#include "drivers/windows/windows_path.h"
#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_pipe.h"

void FileAccessWindowsPipe::_close() {
	if (fd[0] == nullptr && fd[1] == nullptr) {
		return;
	}
	if (fd[1] && fd[1] != fd[0]) {
		CloseHandle(fd[1]);
	}
	if (fd[0]) {
		CloseHandle(fd[0]);
	}
	fd[0] = nullptr;
	fd[1] = nullptr;
}

Error FileAccessWindowsPipe::open_existing(void *p_read, void *p_write, bool p_blocking) {
	_close();
	path_src = String();
	ERR_FAIL_COND_V_MSG(fd[0] != nullptr || fd[1] != nullptr, ERR_ALREADY_IN_USE, "Pipe is already in use.");
	fd[0] = p_read;
	fd[1] = p_write;
	if (!p_blocking) {
		DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
		if (fd[0]) {
			SetNamedPipeHandleState(fd[0], &mode, nullptr, nullptr);
		}
		if (fd[1]) {
			SetNamedPipeHandleState(fd[1], &mode, nullptr, nullptr);
		}
	}
	last_error = OK;
	return OK;
}

Error FileAccessWindowsPipe::open_internal(const String &p_path, int p_mode_flags) {
	(void)p_mode_flags; // a pipe is always read and written
	_close();
	path_src = p_path;
	ERR_FAIL_COND_V_MSG(fd[0] != nullptr || fd[1] != nullptr, ERR_ALREADY_IN_USE, "Pipe is already in use.");
	path = "\\\\.\\pipe\\LOCAL\\" + p_path.replace("pipe://", "").replace("/", "_");
	const Char16String name = path.utf16();
	HANDLE handle = CreateFileW(wide_text(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		handle = CreateNamedPipeW(wide_text(name), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
		if (handle == INVALID_HANDLE_VALUE) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		ConnectNamedPipe(handle, nullptr);
	}
	fd[0] = handle;
	fd[1] = handle;
	last_error = OK;
	return OK;
}

uint64_t FileAccessWindowsPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] == nullptr, -1, "Pipe must be opened before use.");
	DWORD buf_rem = 0;
	ERR_FAIL_COND_V(!PeekNamedPipe(fd[0], nullptr, 0, nullptr, &buf_rem, nullptr), 0);
	return buf_rem;
}

int64_t FileAccessWindowsPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] == nullptr, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	DWORD read = 0;
	const BOOL ok = ReadFile(fd[0], p_dst, DWORD(p_length), &read, nullptr);
	last_error = (ok && read == p_length) ? OK : ERR_FILE_CANT_READ;
	return read;
}

bool FileAccessWindowsPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] == nullptr, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	DWORD written = 0;
	const bool ok = WriteFile(fd[1], p_src, DWORD(p_length), &written, nullptr) && written == p_length;
	last_error = ok ? OK : ERR_FILE_CANT_WRITE;
	return ok;
}

FileAccessWindowsPipe::~FileAccessWindowsPipe() {
	_close();
}
