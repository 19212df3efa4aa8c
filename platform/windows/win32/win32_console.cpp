#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_internal.h"

#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

using namespace win32;

namespace {

// The quoting CommandLineToArgvW undoes: backslashes double only before a
// quote or the closing quote.
std::u16string quote_argument(const std::u16string &p_arg) {
	if (!p_arg.empty() && p_arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
		return p_arg;
	}
	std::u16string out = u"\"";
	size_t backslashes = 0;
	for (char16_t c : p_arg) {
		if (c == u'\\') {
			backslashes++;
			continue;
		}
		if (c == u'"') {
			out.append(backslashes * 2 + 1, u'\\');
		} else {
			out.append(backslashes, u'\\');
		}
		backslashes = 0;
		out += c;
	}
	out.append(backslashes * 2, u'\\');
	out += u'"';
	return out;
}

std::u16string &command_line() {
	static std::u16string line = [] {
		std::ifstream in("/proc/self/cmdline", std::ios::binary);
		const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::u16string result;
		size_t start = 0;
		bool first = true;
		while (start < raw.size()) {
			size_t end = raw.find('\0', start);
			if (end == std::string::npos) {
				end = raw.size();
			}
			std::string arg = raw.substr(start, end - start);
			if (first) {
				// The program is named by the path of the running image.
				char exe[4096];
				const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
				if (n > 0) {
					exe[n] = 0;
					arg = exe;
				}
				result += u"\"" + to_windows_path(arg) + u"\"";
			} else {
				result += u" " + quote_argument(utf8_to_utf16(arg));
			}
			first = false;
			start = end + 1;
		}
		return result;
	}();
	return line;
}

struct StdObject : Object {
	DWORD console_mode = ENABLE_PROCESSED_OUTPUT;
	explicit StdObject(int p_fd)
	    : Object(KIND_FILE) {
		fd = p_fd;
		persistent = true;
	}
	~StdObject() override { fd = -1; } // the process's own descriptors stay open
};

StdObject std_objects[3] = {StdObject(0), StdObject(1), StdObject(2)};
HANDLE std_handles[3] = {&std_objects[0], &std_objects[1], &std_objects[2]};
std::mutex std_mutex;
WORD console_attributes = 7; // white on black, as a new console starts
UINT console_output_cp = 437;
UINT console_input_cp = 437;

int std_index(DWORD p_which) {
	switch (p_which) {
	case STD_INPUT_HANDLE:
		return 0;
	case STD_OUTPUT_HANDLE:
		return 1;
	case STD_ERROR_HANDLE:
		return 2;
	default:
		return -1;
	}
}

int handle_fd(HANDLE p_handle) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		return -1;
	}
	return static_cast<Object *>(p_handle)->fd;
}

const char *iconv_name(UINT p_code_page) {
	switch (p_code_page) {
	case 437:
		return "CP437";
	case 850:
		return "CP850";
	case 866:
		return "CP866";
	case 874:
		return "CP874";
	case 932:
		return "SHIFT_JIS";
	case 936:
		return "GBK";
	case 949:
		return "CP949";
	case 950:
		return "BIG5";
	case 1250:
		return "CP1250";
	case 1251:
		return "CP1251";
	case 1252:
		return "CP1252";
	case 1253:
		return "CP1253";
	case 1254:
		return "CP1254";
	case 1255:
		return "CP1255";
	case 1256:
		return "CP1256";
	case 1257:
		return "CP1257";
	case 1258:
		return "CP1258";
	case 20127:
		return "ASCII";
	case 20866:
		return "KOI8-R";
	case 20932:
	case 51932:
		return "EUC-JP";
	case 28591:
		return "ISO-8859-1";
	case 28592:
		return "ISO-8859-2";
	case 28605:
		return "ISO-8859-15";
	case 54936:
		return "GB18030";
	default:
		return nullptr;
	}
}

// Converts through iconv; false when the code page is unknown or the input
// holds something the target cannot express.
bool convert(const char *p_from, const char *p_to, const char *p_in, size_t p_in_size, std::string &r_out) {
	iconv_t cd = iconv_open(p_to, p_from);
	if (cd == iconv_t(-1)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return false;
	}
	r_out.assign(p_in_size * 4 + 16, '\0');
	char *in = const_cast<char *>(p_in);
	size_t in_left = p_in_size;
	char *out = r_out.data();
	size_t out_left = r_out.size();
	const size_t result = iconv(cd, &in, &in_left, &out, &out_left);
	iconv_close(cd);
	if (result == size_t(-1)) {
		SetLastError(ERROR_NO_UNICODE_TRANSLATION);
		return false;
	}
	r_out.resize(r_out.size() - out_left);
	return true;
}

bool is_utf8_page(UINT p_code_page) {
	// The active code pages are UTF-8 here, as with the UTF-8 manifest.
	return p_code_page == CP_UTF8 || p_code_page == CP_ACP || p_code_page == CP_OEMCP;
}

bool valid_utf8(const char *p_bytes, size_t p_size) {
	const std::u16string wide = utf8_to_utf16(std::string(p_bytes, p_size));
	return utf16_to_utf8(wide.data(), ptrdiff_t(wide.size())) == std::string(p_bytes, p_size);
}

void seed_environment() {
	static std::once_flag once;
	std::call_once(once, [] {
		const char *home = getenv("HOME");
		const std::string home_dir = home && *home ? home : "/";
		auto seed = [](const char *p_name, const char *p_xdg, const std::string &p_fallback) {
			if (getenv(p_name)) {
				return;
			}
			const char *xdg = p_xdg ? getenv(p_xdg) : nullptr;
			const std::string dir = xdg && *xdg ? xdg : p_fallback;
			setenv(p_name, utf16_to_utf8(to_windows_path(dir).c_str()).c_str(), 0);
		};
		seed("APPDATA", "XDG_CONFIG_HOME", home_dir + "/.config");
		seed("LOCALAPPDATA", "XDG_DATA_HOME", home_dir + "/.local/share");
		seed("TEMP", "TMPDIR", "/tmp");
		seed("TMP", "TMPDIR", "/tmp");
		seed("USERPROFILE", nullptr, home_dir);
	});
}

// Console control: SIGINT wakes a thread that runs the handlers, newest first.
std::mutex ctrl_mutex;
std::vector<PHANDLER_ROUTINE> ctrl_handlers;
int ctrl_pipe[2] = {-1, -1};

void on_sigint(int) {
	const char event = char(CTRL_C_EVENT);
	const ssize_t n = write(ctrl_pipe[1], &event, 1);
	(void)n;
}

void *ctrl_thread(void *) {
	for (;;) {
		char event = 0;
		const ssize_t n = read(ctrl_pipe[0], &event, 1);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			return nullptr;
		}
		std::vector<PHANDLER_ROUTINE> handlers;
		{
			std::lock_guard<std::mutex> lock(ctrl_mutex);
			handlers = ctrl_handlers;
		}
		bool handled = false;
		for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it) {
			handled = (*it)(DWORD(event)) != FALSE;
		}
		if (!handled) {
			signal(SIGINT, SIG_DFL);
			raise(SIGINT);
		}
	}
}

} // namespace

LPWSTR GetCommandLineW() {
	return reinterpret_cast<LPWSTR>(command_line().data());
}

LPWSTR *CommandLineToArgvW(LPCWSTR p_command_line, int *r_count) {
	if (r_count == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	std::vector<std::u16string> args;
	const WCHAR *p = p_command_line;
	if (p == nullptr || *p == 0) {
		// An empty command line names the running program.
		char exe[4096];
		const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
		args.push_back(to_windows_path(n > 0 ? std::string(exe, size_t(n)) : std::string()));
	} else {
		// The program name: up to the closing quote or the first blank, no escapes.
		std::u16string program;
		if (*p == u'"') {
			p++;
			while (*p && *p != u'"') {
				program += *p++;
			}
			if (*p == u'"') {
				p++;
			}
		} else {
			while (*p && *p != u' ' && *p != u'\t') {
				program += *p++;
			}
		}
		args.push_back(program);
		for (;;) {
			while (*p == u' ' || *p == u'\t') {
				p++;
			}
			if (*p == 0) {
				break;
			}
			std::u16string arg;
			bool quoted = false;
			while (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
				if (*p == u'\\') {
					size_t backslashes = 0;
					while (*p == u'\\') {
						backslashes++;
						p++;
					}
					if (*p == u'"') {
						arg.append(backslashes / 2, u'\\');
						if (backslashes % 2) {
							arg += u'"';
							p++;
						}
					} else {
						arg.append(backslashes, u'\\');
					}
				} else if (*p == u'"') {
					if (quoted && p[1] == u'"') {
						arg += u'"';
						p += 2;
					} else {
						quoted = !quoted;
						p++;
					}
				} else {
					arg += *p++;
				}
			}
			args.push_back(arg);
		}
	}
	size_t text_units = 0;
	for (const std::u16string &arg : args) {
		text_units += arg.size() + 1;
	}
	const size_t table = (args.size() + 1) * sizeof(LPWSTR);
	char *block = static_cast<char *>(malloc(table + text_units * sizeof(WCHAR)));
	if (block == nullptr) {
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	LPWSTR *argv = reinterpret_cast<LPWSTR *>(block);
	WCHAR *text = reinterpret_cast<WCHAR *>(block + table);
	for (size_t i = 0; i < args.size(); i++) {
		argv[i] = text;
		memcpy(text, args[i].data(), args[i].size() * sizeof(WCHAR));
		text[args[i].size()] = 0;
		text += args[i].size() + 1;
	}
	argv[args.size()] = nullptr;
	*r_count = int(args.size());
	return argv;
}

int WideCharToMultiByte(UINT p_code_page, DWORD p_flags, LPCWSTR p_wide, int p_wide_length, LPSTR r_bytes, int p_capacity, LPCSTR p_default_char, BOOL *r_used_default) {
	(void)p_flags;
	(void)p_default_char;
	if (r_used_default) {
		*r_used_default = FALSE;
	}
	if (p_wide == nullptr || p_capacity < 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	// A length of -1 takes the text with its NUL, and counts the NUL.
	const size_t length = p_wide_length < 0 ? wide_length(p_wide) + 1 : size_t(p_wide_length);
	std::string out;
	if (is_utf8_page(p_code_page)) {
		out = utf16_to_utf8(p_wide, ptrdiff_t(length));
	} else {
		const char *name = iconv_name(p_code_page);
		if (name == nullptr) {
			SetLastError(ERROR_INVALID_PARAMETER);
			return 0;
		}
		if (!convert("UTF-16LE", name, reinterpret_cast<const char *>(p_wide), length * sizeof(WCHAR), out)) {
			return 0;
		}
	}
	if (p_capacity == 0) {
		return int(out.size());
	}
	if (out.size() > size_t(p_capacity)) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	memcpy(r_bytes, out.data(), out.size());
	return int(out.size());
}

int MultiByteToWideChar(UINT p_code_page, DWORD p_flags, LPCSTR p_bytes, int p_length, LPWSTR r_wide, int p_capacity) {
	if (p_bytes == nullptr || p_capacity < 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	const size_t length = p_length < 0 ? strlen(p_bytes) + 1 : size_t(p_length);
	std::u16string out;
	if (is_utf8_page(p_code_page)) {
		if ((p_flags & MB_ERR_INVALID_CHARS) && !valid_utf8(p_bytes, length)) {
			SetLastError(ERROR_NO_UNICODE_TRANSLATION);
			return 0;
		}
		out = utf8_to_utf16(std::string(p_bytes, length));
	} else {
		const char *name = iconv_name(p_code_page);
		if (name == nullptr) {
			SetLastError(ERROR_INVALID_PARAMETER);
			return 0;
		}
		std::string bytes;
		if (!convert(name, "UTF-16LE", p_bytes, length, bytes)) {
			return 0;
		}
		out.assign(reinterpret_cast<const char16_t *>(bytes.data()), bytes.size() / 2);
	}
	if (p_capacity == 0) {
		return int(out.size());
	}
	if (out.size() > size_t(p_capacity)) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	memcpy(r_wide, out.data(), out.size() * sizeof(WCHAR));
	return int(out.size());
}

UINT GetACP() {
	return CP_UTF8;
}

HANDLE GetStdHandle(DWORD p_which) {
	const int index = std_index(p_which);
	if (index < 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return INVALID_HANDLE_VALUE;
	}
	std::lock_guard<std::mutex> lock(std_mutex);
	return std_handles[index];
}

BOOL SetStdHandle(DWORD p_which, HANDLE p_handle) {
	const int index = std_index(p_which);
	if (index < 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	std::lock_guard<std::mutex> lock(std_mutex);
	std_handles[index] = p_handle;
	return TRUE;
}

DWORD GetFileType(HANDLE p_file) {
	const int fd = handle_fd(p_file);
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FILE_TYPE_UNKNOWN;
	}
	if (isatty(fd)) {
		return FILE_TYPE_CHAR;
	}
	if (S_ISREG(st.st_mode)) {
		return FILE_TYPE_DISK;
	}
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
		return FILE_TYPE_PIPE;
	}
	return S_ISCHR(st.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_UNKNOWN;
}

BOOL AttachConsole(DWORD p_process) {
	(void)p_process;
	// The parent's console is the terminal the process was started on.
	if (isatty(0) || isatty(1) || isatty(2)) {
		return TRUE;
	}
	SetLastError(ERROR_INVALID_HANDLE);
	return FALSE;
}

BOOL SetConsoleOutputCP(UINT p_code_page) {
	console_output_cp = p_code_page;
	return TRUE;
}

BOOL SetConsoleCP(UINT p_code_page) {
	console_input_cp = p_code_page;
	return TRUE;
}

UINT GetConsoleOutputCP() {
	return console_output_cp;
}

BOOL GetConsoleMode(HANDLE p_console, LPDWORD r_mode) {
	const int fd = handle_fd(p_console);
	if (fd < 0 || !isatty(fd) || r_mode == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	*r_mode = ENABLE_PROCESSED_OUTPUT;
	for (StdObject &object : std_objects) {
		if (&object == p_console) {
			*r_mode = object.console_mode;
		}
	}
	return TRUE;
}

BOOL SetConsoleMode(HANDLE p_console, DWORD p_mode) {
	const int fd = handle_fd(p_console);
	if (fd < 0 || !isatty(fd)) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	for (StdObject &object : std_objects) {
		if (&object == p_console) {
			object.console_mode = p_mode;
		}
	}
	return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE p_console, CONSOLE_SCREEN_BUFFER_INFO *r_info) {
	const int fd = handle_fd(p_console);
	if (fd < 0 || !isatty(fd) || r_info == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	memset(r_info, 0, sizeof(*r_info));
	r_info->dwSize = {80, 25};
	r_info->srWindow = {0, 0, 79, 24};
	r_info->dwMaximumWindowSize = {80, 25};
	r_info->wAttributes = console_attributes;
	return TRUE;
}

BOOL SetConsoleTextAttribute(HANDLE p_console, WORD p_attributes) {
	const int fd = handle_fd(p_console);
	if (fd < 0 || !isatty(fd)) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	console_attributes = p_attributes;
	// Windows colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
	auto ansi = [](unsigned p_bits) { return ((p_bits & 4) ? 1 : 0) | (p_bits & 2) | ((p_bits & 1) ? 4 : 0); };
	std::string sequence;
	if (p_attributes == 7) {
		sequence = "\x1b[0m";
	} else {
		const unsigned fg = p_attributes & 0xF;
		const unsigned bg = (p_attributes >> 4) & 0xF;
		sequence = "\x1b[0;" + std::to_string(((fg & 8) ? 90 : 30) + ansi(fg & 7));
		if (bg) {
			sequence += ";" + std::to_string(((bg & 8) ? 100 : 40) + ansi(bg & 7));
		}
		sequence += "m";
	}
	const ssize_t n = write(fd, sequence.data(), sequence.size());
	return n == ssize_t(sequence.size()) ? TRUE : FALSE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE p_handler, BOOL p_add) {
	std::lock_guard<std::mutex> lock(ctrl_mutex);
	if (p_handler == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	if (!p_add) {
		for (auto it = ctrl_handlers.begin(); it != ctrl_handlers.end(); ++it) {
			if (*it == p_handler) {
				ctrl_handlers.erase(it);
				return TRUE;
			}
		}
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	if (ctrl_pipe[0] < 0) {
		if (pipe2(ctrl_pipe, O_CLOEXEC) != 0) {
			set_error_from_errno(errno);
			return FALSE;
		}
		pthread_t thread;
		pthread_attr_t attributes;
		pthread_attr_init(&attributes);
		pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
		pthread_create(&thread, &attributes, ctrl_thread, nullptr);
		pthread_attr_destroy(&attributes);
		struct sigaction action = {};
		action.sa_handler = on_sigint;
		sigemptyset(&action.sa_mask);
		action.sa_flags = SA_RESTART;
		sigaction(SIGINT, &action, nullptr);
	}
	ctrl_handlers.push_back(p_handler);
	return TRUE;
}

intptr_t _get_osfhandle(int p_fd) {
	if (p_fd < 0 || fcntl(p_fd, F_GETFD) < 0) {
		return -1;
	}
	return p_fd <= 2 ? reinterpret_cast<intptr_t>(&std_objects[p_fd]) : -1;
}

DWORD GetEnvironmentVariableW(LPCWSTR p_name, LPWSTR r_buffer, DWORD p_capacity) {
	seed_environment();
	const std::string name = utf16_to_utf8(p_name);
	const char *value = getenv(name.c_str());
	if (value == nullptr) {
		SetLastError(ERROR_ENVVAR_NOT_FOUND);
		return 0;
	}
	return copy_out(utf8_to_utf16(value), r_buffer, p_capacity);
}

BOOL SetEnvironmentVariableW(LPCWSTR p_name, LPCWSTR p_value) {
	seed_environment();
	const std::string name = utf16_to_utf8(p_name);
	if (name.empty() || name.find('=') != std::string::npos) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	const int result = p_value ? setenv(name.c_str(), utf16_to_utf8(p_value).c_str(), 1) : unsetenv(name.c_str());
	if (result != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}
