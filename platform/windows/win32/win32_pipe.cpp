#include "platform/windows/win32/win32_pipe.h"
#include "platform/windows/win32/win32_internal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace win32;

namespace {

const char16_t PIPE_PREFIX[] = u"\\\\.\\pipe\\";

// Where the pipe of p_name lives; false when the folder cannot be made safe
// or the name does not fit a socket address.
bool pipe_socket_path(const WCHAR *p_name, std::string &r_path) {
	std::string name = utf16_to_utf8(p_name + (sizeof(PIPE_PREFIX) / sizeof(char16_t) - 1));
	for (char &c : name) {
		if (c == '\\' || c == '/') {
			c = '_';
		}
	}
	const char *runtime = getenv("XDG_RUNTIME_DIR");
	std::string folder = runtime && *runtime ? std::string(runtime) + "/vantor-pipes" : "/tmp/vantor-pipes-" + std::to_string(getuid());
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
		set_error_from_errno(errno);
		return false;
	}
	// Another user's folder, or a link, is never used.
	struct stat st;
	if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
		SetLastError(ERROR_ACCESS_DENIED);
		return false;
	}
	r_path = folder + "/" + name;
	if (name.empty() || r_path.size() >= sizeof(sockaddr_un::sun_path)) {
		SetLastError(ERROR_INVALID_NAME);
		return false;
	}
	return true;
}

struct NamedPipeObject : Object {
	int listen_fd = -1;
	std::string socket_path;
	bool nowait = false;

	NamedPipeObject()
	    : Object(KIND_PIPE) { named_pipe = true; }

	bool accept_client(bool p_wait) {
		if (fd >= 0) {
			return true;
		}
		if (listen_fd < 0) {
			SetLastError(ERROR_INVALID_HANDLE);
			return false;
		}
		const int flags = fcntl(listen_fd, F_GETFL);
		fcntl(listen_fd, F_SETFL, p_wait ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
		fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | (nowait ? SOCK_NONBLOCK : 0));
		if (fd < 0) {
			SetLastError(errno == EAGAIN ? ERROR_PIPE_LISTENING : ERROR_BROKEN_PIPE);
			return false;
		}
		return true;
	}

	bool prepare_io() override { return accept_client(!nowait); }

	~NamedPipeObject() override {
		if (listen_fd >= 0) {
			::close(listen_fd);
			unlink(socket_path.c_str());
		}
	}
};

NamedPipeObject *as_named_pipe(Object *p_object) {
	return p_object && p_object->named_pipe ? static_cast<NamedPipeObject *>(p_object) : nullptr;
}

} // namespace

namespace win32 {

bool is_pipe_name(const WCHAR *p_name) {
	if (p_name == nullptr) {
		return false;
	}
	for (size_t i = 0; PIPE_PREFIX[i]; i++) {
		if (p_name[i] != PIPE_PREFIX[i]) {
			return false;
		}
	}
	return true;
}

HANDLE connect_named_pipe(const WCHAR *p_name) {
	std::string path;
	if (!pipe_socket_path(p_name, path)) {
		return INVALID_HANDLE_VALUE;
	}
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
		SetLastError(ERROR_FILE_NOT_FOUND); // no server end under that name
		if (fd >= 0) {
			::close(fd);
		}
		return INVALID_HANDLE_VALUE;
	}
	NamedPipeObject *pipe = new NamedPipeObject;
	pipe->fd = fd;
	return to_handle(pipe);
}

} // namespace win32

HANDLE CreateNamedPipeW(LPCWSTR p_name, DWORD p_open_mode, DWORD p_pipe_mode, DWORD p_max_instances, DWORD p_out_size, DWORD p_in_size, DWORD p_timeout, SECURITY_ATTRIBUTES *p_security) {
	(void)p_open_mode;
	(void)p_max_instances;
	(void)p_out_size;
	(void)p_in_size;
	(void)p_timeout;
	(void)p_security;
	std::string path;
	if (!is_pipe_name(p_name)) {
		SetLastError(ERROR_INVALID_NAME);
		return INVALID_HANDLE_VALUE;
	}
	if (!pipe_socket_path(p_name, path)) {
		return INVALID_HANDLE_VALUE;
	}
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(fd, 1) != 0) {
		SetLastError(errno == EADDRINUSE ? ERROR_PIPE_BUSY : ERROR_ACCESS_DENIED);
		if (fd >= 0) {
			::close(fd);
		}
		return INVALID_HANDLE_VALUE;
	}
	NamedPipeObject *pipe = new NamedPipeObject;
	pipe->listen_fd = fd;
	pipe->socket_path = path;
	pipe->nowait = (p_pipe_mode & PIPE_NOWAIT) != 0;
	return to_handle(pipe);
}

BOOL ConnectNamedPipe(HANDLE p_pipe, LPVOID p_overlapped) {
	(void)p_overlapped;
	Object *object = from_handle(p_pipe, Object::KIND_PIPE);
	NamedPipeObject *pipe = as_named_pipe(object);
	if (pipe == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	if (pipe->fd >= 0) {
		SetLastError(ERROR_PIPE_CONNECTED);
		return FALSE;
	}
	return pipe->accept_client(!pipe->nowait) ? TRUE : FALSE;
}

BOOL SetNamedPipeHandleState(HANDLE p_pipe, LPDWORD p_mode, LPDWORD p_max_collection, LPDWORD p_timeout) {
	(void)p_max_collection;
	(void)p_timeout;
	Object *object = from_handle(p_pipe, Object::KIND_PIPE);
	if (object == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	if (p_mode) {
		const bool nowait = (*p_mode & PIPE_NOWAIT) != 0;
		if (NamedPipeObject *pipe = as_named_pipe(object)) {
			pipe->nowait = nowait;
		}
		if (object->fd >= 0) {
			const int flags = fcntl(object->fd, F_GETFL);
			fcntl(object->fd, F_SETFL, nowait ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
		}
	}
	return TRUE;
}

BOOL PeekNamedPipe(HANDLE p_pipe, LPVOID r_buffer, DWORD p_size, LPDWORD r_read, LPDWORD r_available, LPDWORD r_left) {
	Object *object = from_handle(p_pipe, Object::KIND_PIPE);
	if (object == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	if (NamedPipeObject *pipe = as_named_pipe(object)) {
		if (!pipe->accept_client(false)) {
			if (GetLastError() != ERROR_PIPE_LISTENING) {
				return FALSE;
			}
			if (r_available) {
				*r_available = 0; // no client yet: nothing to read
			}
			return TRUE;
		}
	}
	int available = 0;
	if (ioctl(object->fd, FIONREAD, &available) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	DWORD read = 0;
	if (r_buffer && p_size > 0 && available > 0) {
		const ssize_t n = recv(object->fd, r_buffer, p_size, MSG_PEEK | MSG_DONTWAIT);
		if (n < 0 && errno == ENOTSOCK) {
			// An anonymous pipe cannot be peeked into; only its count is known.
			read = 0;
		} else if (n > 0) {
			read = DWORD(n);
		}
	}
	if (r_read) {
		*r_read = read;
	}
	if (r_available) {
		*r_available = DWORD(available);
	}
	if (r_left) {
		*r_left = 0;
	}
	return TRUE;
}
