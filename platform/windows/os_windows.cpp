#include "platform/windows/os_windows.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/dir_access.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "drivers/windows/file_access_windows_pipe.h"
#include "drivers/windows/ip_windows.h"
#include "drivers/windows/net_socket_winsock.h"
#include "drivers/windows/thread_naming_windows.h"
#include "platform/windows/windows_terminal_logger.h"

#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_system.h"
#include "platform/windows/win32/win32_time.h"

// Graphics-driver vendors' convention: a program on a hybrid-graphics machine
// asks for the high-performance GPU through these exports.
extern "C" {
__attribute__((visibility("default"))) uint32_t NvOptimusEnablement = 1;
__attribute__((visibility("default"))) uint32_t AmdPowerXpressRequestHighPerformance = 1;
__attribute__((visibility("default"))) void NoHotPatch() {}
}

OS_Windows::OS_Windows(void *p_instance_handle)
    : instance_handle(p_instance_handle) {
	_fill_encodings();
	AudioDriverManager::add_driver(&wasapi_driver);

	// A short (8.3) working directory becomes its long form.
	const DWORD cwd_length = GetCurrentDirectoryW(0, nullptr);
	if (cwd_length > 0) {
		Char16String cwd;
		cwd.resize(cwd_length + 1);
		GetCurrentDirectoryW(cwd_length + 1, (LPWSTR)cwd.ptrw());
		const DWORD long_length = GetLongPathNameW((LPCWSTR)cwd.get_data(), nullptr, 0);
		if (long_length > 0) {
			Char16String long_cwd;
			long_cwd.resize(long_length + 1);
			if (GetLongPathNameW((LPCWSTR)cwd.get_data(), (LPWSTR)long_cwd.ptrw(), long_length + 1) > 0) {
				SetCurrentDirectoryW((LPCWSTR)long_cwd.get_data());
			}
		}
	}

	// Attach to the parent's console; handles redirected before stay in force.
	HANDLE std_in = GetStdHandle(STD_INPUT_HANDLE);
	HANDLE std_out = GetStdHandle(STD_OUTPUT_HANDLE);
	HANDLE std_err = GetStdHandle(STD_ERROR_HANDLE);
	if (AttachConsole(ATTACH_PARENT_PROCESS)) {
		if (std_in) {
			SetStdHandle(STD_INPUT_HANDLE, std_in);
		}
		if (std_out) {
			SetStdHandle(STD_OUTPUT_HANDLE, std_out);
		}
		if (std_err) {
			SetStdHandle(STD_ERROR_HANDLE, std_err);
		}
		FILE *streams[3] = {stdin, stdout, stderr};
		const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
		for (int i = 0; i < 3; i++) {
			if (GetStdHandle(which[i]) != INVALID_HANDLE_VALUE && _get_osfhandle(fileno(streams[i])) == -1) {
				if (freopen(i == 0 ? "/dev/tty" : "/dev/tty", i == 0 ? "r" : "w", streams[i])) {
					setvbuf(streams[i], nullptr, _IONBF, 0);
				}
			}
		}
	}
	SetConsoleOutputCP(CP_UTF8);
	SetConsoleCP(CP_UTF8);

	// No audio or display server of this platform is registered yet: their
	// drivers come with the audio and display issues.

	DWORD mode = 0;
	HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
	if (!GetConsoleMode(console, &mode)) {
		mode = 0;
	}
	if (!SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
		print_verbose("Can't set the ENABLE_VIRTUAL_TERMINAL_PROCESSING Windows console mode. `print_rich()` will not work as expected.");
	}

	Vector<Logger *> loggers;
	loggers.push_back(memnew(WindowsTerminalLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
}

OS_Windows::~OS_Windows() {
	if (process_table) {
		memdelete(process_table);
		process_table = nullptr;
	}
}

void OS_Windows::initialize() {
	if (is_initialized()) {
		return; // the program entry and start-up may both ask
	}
	install_thread_naming();

	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_FILESYSTEM);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_FILESYSTEM);
	FileAccess::make_default<FileAccessWindowsPipe>(FileAccess::ACCESS_PIPE);

	NetSocketWinSock::make_default();

	LARGE_INTEGER value;
	QueryPerformanceFrequency(&value);
	counter_frequency = value.QuadPart;
	QueryPerformanceCounter(&value);
	counter_at_start = value.QuadPart;

	TIMECAPS caps;
	if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
		sleep_resolution_usec = uint64_t(caps.wPeriodMin) * 1000;
		timer_period_ms = caps.wPeriodMin;
	} else {
		ERR_PRINT("Unable to detect sleep timer resolution.");
		sleep_resolution_usec = 1000;
		timer_period_ms = 1;
	}
	timeBeginPeriod(timer_period_ms);

	process_table = memnew((HashMap<int64_t, ProcessEntry>));
	ProcessEntry current;
	current.process = GetCurrentProcess();
	current.pid = GetCurrentProcessId();
	process_table->insert(current.pid, current);

	IPWindows::make_default();
	main_loop = nullptr;

	// No DirectWrite here: system font queries answer nothing found.
	dwrite_init = false;
	dwrite2_init = false;
	print_verbose("Unable to load IDWriteFactory, system font support is disabled.");

	FileAccessWindows::initialize();
}

void OS_Windows::delete_main_loop() {
	if (main_loop) {
		memdelete(main_loop); // the object's pre-deletion step may keep it
	}
	main_loop = nullptr;
}

void OS_Windows::finalize() {
	delete_main_loop();
	midi_driver.close();
}

void OS_Windows::finalize_core() {
	if (!is_initialized() || platform_finalized) {
		return; // clean-up and the program entry may both ask
	}
	platform_finalized = true;
	while (!temporary_library_copies.is_empty()) {
		const String copy = temporary_library_copies.begin()->value;
		void *handle = temporary_library_copies.begin()->key;
		DirAccess::remove_absolute(copy);
		temporary_library_copies.erase(handle);
	}
	FileAccessWindows::finalize();
	timeEndPeriod(timer_period_ms);
	if (process_table) {
		MutexLock lock(process_table_mutex);
		memdelete(process_table);
		process_table = nullptr;
	}
	NetSocketWinSock::cleanup();
}

static BOOL console_ctrl_handler(DWORD p_event) {
	if (p_event != CTRL_C_EVENT || !EngineDebugger::is_active()) {
		return FALSE;
	}
	ScriptDebugger *debugger = EngineDebugger::get_script_debugger();
	if (debugger == nullptr) {
		return FALSE;
	}
	debugger->set_depth(-1);
	debugger->set_lines_left(1);
	return TRUE;
}

bool OS_Windows::install_console_break_handler() {
	return SetConsoleCtrlHandler(console_ctrl_handler, TRUE) != FALSE;
}

void OS_Windows::disable_crash_handler() {
	crash_handler_disabled = true;
}

bool OS_Windows::_check_internal_feature_support(const String &p_feature) {
	if (p_feature == "system_fonts") {
		return dwrite_init;
	}
	return p_feature == "pc";
}

Error OS_Windows::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	const LONG status = BCryptGenRandom(nullptr, r_buffer, ULONG(p_bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
	ERR_FAIL_COND_V(status != STATUS_SUCCESS, FAILED);
	return OK;
}

String OS_Windows::get_version() const {
	RTL_OSVERSIONINFOEXW info = {};
	info.dwOSVersionInfoSize = sizeof(info);
	if (RtlGetVersion(&info) != STATUS_SUCCESS) {
		return String();
	}
	return vformat("%d.%d.%d", int64_t(info.dwMajorVersion), int64_t(info.dwMinorVersion), int64_t(info.dwBuildNumber));
}

bool OS_Windows::request_permission(const String &p_name) {
	(void)p_name;
	return true;
}

void OS_Windows::_fill_encodings() {
	struct Entry {
		const char *name;
		uint32_t code_page;
	};
	static const Entry entries[] = {
#include "platform/windows/os_windows_encodings.gen.inc"
	};
	for (const Entry &entry : entries) {
		encodings[String(entry.name).to_upper()] = entry.code_page;
	}
}

String OS_Windows::multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const {
	const uint32_t *encoding = encodings.getptr(p_encoding.to_upper());
	ERR_FAIL_NULL_V_MSG(encoding, String(), "Conversion failed: Unknown encoding");
	const int total_wchars = MultiByteToWideChar(*encoding, 0, (const char *)p_array.ptr(), int(p_array.size()), nullptr, 0);
	if (total_wchars == 0) {
		ERR_FAIL_V_MSG(String(), vformat("Conversion failed: %s", format_system_error(GetLastError())));
	}
	Char16String wide;
	wide.resize(total_wchars + 1);
	if (MultiByteToWideChar(*encoding, 0, (const char *)p_array.ptr(), int(p_array.size()), (LPWSTR)wide.ptrw(), total_wchars) == 0) {
		ERR_FAIL_V_MSG(String(), vformat("Conversion failed: %s", format_system_error(GetLastError())));
	}
	String result;
	result.parse_utf16(wide.get_data(), total_wchars);
	return result;
}

PackedByteArray OS_Windows::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	const uint32_t *encoding = encodings.getptr(p_encoding.to_upper());
	ERR_FAIL_NULL_V_MSG(encoding, PackedByteArray(), "Conversion failed: Unknown encoding");
	const Char16String wide = p_string.utf16();
	const char16_t empty = 0;
	const char16_t *text = wide.length() ? wide.get_data() : &empty;
	const int length = wide.length() + 1; // the terminating NUL too
	const int total_mbchars = WideCharToMultiByte(*encoding, 0, (LPCWSTR)text, length, nullptr, 0, nullptr, nullptr);
	if (total_mbchars == 0) {
		ERR_FAIL_V_MSG(PackedByteArray(), vformat("Conversion failed: %s", format_system_error(GetLastError())));
	}
	PackedByteArray bytes;
	bytes.resize(total_mbchars);
	if (WideCharToMultiByte(*encoding, 0, (LPCWSTR)text, length, (LPSTR)bytes.ptrw(), total_mbchars, nullptr, nullptr) == 0) {
		ERR_FAIL_V_MSG(PackedByteArray(), vformat("Conversion failed: %s", format_system_error(GetLastError())));
	}
	return bytes;
}
