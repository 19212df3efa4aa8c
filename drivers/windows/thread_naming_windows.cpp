#include "drivers/windows/thread_naming_windows.h"

#include "core/os/thread.h"
#include "platform/windows/win32/win32_module.h"
#include "platform/windows/win32/win32_system.h"

typedef HRESULT (*SetThreadDescriptionFn)(HANDLE p_thread, LPCWSTR p_description);
static SetThreadDescriptionFn set_thread_description_fn = nullptr;

void install_thread_naming() {
	HMODULE kernel32 = LoadLibraryW((LPCWSTR)u"kernel32.dll");
	set_thread_description_fn = kernel32 ? reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void *>(GetProcAddress(kernel32, "SetThreadDescription"))) : nullptr;
	Thread::PlatformFunctions functions;
	functions.set_name = &set_current_thread_name;
	Thread::set_platform_functions(functions);
}

Error set_current_thread_name(const String &p_name) {
	HANDLE thread = GetCurrentThread();
	if (set_thread_description_fn == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	const Char16String name = p_name.utf16();
	const HRESULT result = set_thread_description_fn(thread, name.length() ? (LPCWSTR)name.get_data() : (LPCWSTR)u"");
	return result < 0 ? ERR_INVALID_PARAMETER : OK;
}
