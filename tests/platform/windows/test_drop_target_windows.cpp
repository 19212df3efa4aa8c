#include "platform/windows/drop_target_windows.h"

#include "platform/windows/win32/win32_file.h"
#include "platform/windows/window_data_windows.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace test_drop_target_windows {

using windows_test_environment::TempDir;

// A callable that runs a test function, or fails the call when it has none.
class FunctionCallable : public CallableCustom {
	std::function<void(const PackedStringArray &)> function;
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	explicit FunctionCallable(std::function<void(const PackedStringArray &)> p_function)
	    : function(std::move(p_function)) {}
	uint32_t hash() const override { return uint32_t(reinterpret_cast<uintptr_t>(this)); }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	StringName get_method() const override { return "on_files_dropped"; }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		if (!function) {
			r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return;
		}
		if (p_argcount != 1) {
			r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			return;
		}
		function(*p_arguments[0]);
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

// A stream over fixed bytes that hands them out in small reads.
class ByteStream final : public IStream {
	std::atomic<int32_t> refs{1};
	std::string bytes;
	size_t pos = 0;
	HRESULT fail_with;

public:
	ByteStream(std::string p_bytes, HRESULT p_fail_with)
	    : bytes(std::move(p_bytes)), fail_with(p_fail_with) {}
	HRESULT QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ULONG(++refs); }
	ULONG Release() override {
		const int32_t left = --refs;
		if (left == 0) {
			delete this;
		}
		return ULONG(left);
	}
	HRESULT Read(void *r_buffer, ULONG p_bytes, ULONG *r_read) override {
		if (fail_with != S_OK) {
			*r_read = 0;
			return fail_with;
		}
		const size_t count = std::min<size_t>({p_bytes, bytes.size() - pos, 1000});
		memcpy(r_buffer, bytes.data() + pos, count);
		pos += count;
		*r_read = ULONG(count);
		return count < p_bytes ? S_FALSE : S_OK;
	}
	HRESULT Write(const void *, ULONG, ULONG *) override { return E_NOTIMPL; }
};

struct VirtualItem {
	std::u16string name;
	bool directory = false;
	std::string content;
	HRESULT read_result = S_OK;
};

// The dragged object: a shell drop list, virtual files, or both.
class FakeDataObject : public IDataObject {
public:
	std::vector<std::u16string> plain;
	std::vector<VirtualItem> items;
	bool offer_plain = false;
	bool offer_virtual = false;
	UINT claimed_count = 0; // 0: the real count
	int get_data_calls = 0;

	HRESULT QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return 2; }
	ULONG Release() override { return 1; }

	HRESULT QueryGetData(FORMATETC *p_format) override {
		if (p_format->cfFormat == CF_HDROP) {
			return offer_plain ? S_OK : DV_E_FORMATETC;
		}
		if (p_format->cfFormat == RegisterClipboardFormatA("FileGroupDescriptorW")) {
			return offer_virtual ? S_OK : DV_E_FORMATETC;
		}
		return DV_E_FORMATETC;
	}

	HRESULT GetData(FORMATETC *p_format, STGMEDIUM *r_medium) override {
		get_data_calls++;
		if (QueryGetData(p_format) == S_OK && p_format->cfFormat == CF_HDROP) {
			std::u16string list;
			for (const std::u16string &path : plain) {
				list += path;
				list.push_back(0);
			}
			list.push_back(0);
			HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * 2);
			uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(memory));
			DROPFILES header = {};
			header.pFiles = sizeof(DROPFILES);
			header.fWide = TRUE;
			memcpy(bytes, &header, sizeof(header));
			memcpy(bytes + sizeof(header), list.data(), list.size() * 2);
			GlobalUnlock(memory);
			*r_medium = {};
			r_medium->tymed = TYMED_HGLOBAL;
			r_medium->hGlobal = memory;
			return S_OK;
		}
		if (QueryGetData(p_format) == S_OK) {
			HGLOBAL memory = GlobalAlloc(GHND, sizeof(UINT) + 4 + items.size() * sizeof(FILEDESCRIPTORW));
			uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(memory));
			const UINT count = claimed_count ? claimed_count : UINT(items.size());
			memcpy(bytes, &count, sizeof(count));
			for (size_t i = 0; i < items.size(); i++) {
				FILEDESCRIPTORW descriptor = {};
				descriptor.dwFlags = FD_ATTRIBUTES;
				descriptor.dwFileAttributes = items[i].directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
				memcpy(descriptor.cFileName, items[i].name.c_str(), (items[i].name.size() + 1) * 2);
				memcpy(bytes + offsetof(FILEGROUPDESCRIPTORW, fgd) + i * sizeof(FILEDESCRIPTORW), &descriptor, sizeof(descriptor));
			}
			GlobalUnlock(memory);
			*r_medium = {};
			r_medium->tymed = TYMED_HGLOBAL;
			r_medium->hGlobal = memory;
			return S_OK;
		}
		if (p_format->cfFormat == RegisterClipboardFormatA("FileContents") && p_format->tymed == TYMED_ISTREAM &&
		    p_format->lindex >= 0 && size_t(p_format->lindex) < items.size()) {
			const VirtualItem &item = items[p_format->lindex];
			*r_medium = {};
			r_medium->tymed = TYMED_ISTREAM;
			r_medium->pstm = new ByteStream(item.content, item.read_result);
			return S_OK;
		}
		return DV_E_FORMATETC;
	}
	HRESULT GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
};

// Runs one drop with a temporary folder of the test's own.
struct DropRun {
	TempDir tmp;
	WindowData window;
	DropTargetWindows *target = nullptr;
	std::vector<std::string> delivered;
	std::vector<std::string> contents_during_call;
	std::string old_tmpdir;

	explicit DropRun(bool p_with_callback = true, bool p_callback_fails = false) {
		const char *old = getenv("TMPDIR");
		old_tmpdir = old ? old : "";
		setenv("TMPDIR", tmp.path.c_str(), 1);
		if (p_with_callback) {
			std::function<void(const PackedStringArray &)> function;
			if (!p_callback_fails) {
				function = [this](const PackedStringArray &p_files) {
					for (const String &file : p_files) {
						delivered.push_back(u8(file));
						std::string data;
						FILE *f = fopen(u8(file.replace("C:", "")).c_str(), "rb");
						if (f) {
							char buffer[256];
							size_t n;
							while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
								data.append(buffer, n);
							}
							fclose(f);
						}
						contents_during_call.push_back(data);
					}
				};
			}
			window.drop_files_callback = Callable(memnew(FunctionCallable(function)));
		}
		target = new DropTargetWindows(&window);
	}
	~DropRun() {
		target->Release();
		if (old_tmpdir.empty()) {
			unsetenv("TMPDIR");
		} else {
			setenv("TMPDIR", old_tmpdir.c_str(), 1);
		}
	}
	HRESULT drop(FakeDataObject &p_data, DWORD &r_effect) {
		return target->Drop(&p_data, 0, POINTL{10, 20}, &r_effect);
	}
	// Entries left inside the drop folders under the test's temporary folder.
	std::string leftovers() const { return windows_test_environment::run("cd '" + tmp.path + "' && find . -mindepth 2 | sort"); }
};

TEST(DropTargetWindowsTest, ComIdentityAndReferenceCounting) {
	WindowData window;
	DropTargetWindows *target = new DropTargetWindows(&window);
	void *object = nullptr;
	EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &object), S_OK);
	EXPECT_EQ(object, static_cast<IDropTarget *>(target));
	EXPECT_EQ(target->QueryInterface(IID_IUnknown, &object), S_OK);
	const IID other = {0x12345678, 0, 0, {0}};
	EXPECT_EQ(target->QueryInterface(other, &object), E_NOINTERFACE);
	EXPECT_EQ(object, nullptr);
	EXPECT_EQ(target->Release(), 2u);
	EXPECT_EQ(target->Release(), 1u);
	EXPECT_NE(target->get_file_group_descriptor_format(), 0);
	EXPECT_GE(target->get_file_contents_format(), 0xC000);
	EXPECT_EQ(target->get_file_group_descriptor_format(), RegisterClipboardFormatA("filegroupdescriptorw"));
	DWORD effect = 7;
	EXPECT_EQ(target->DragOver(0, POINTL{0, 0}, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	EXPECT_EQ(target->DragLeave(), S_OK);
	EXPECT_EQ(target->Release(), 0u);
}

TEST(DropTargetWindowsTest, EnteringShowsCopyOnlyWithACallbackAndAFileFormat) {
	struct Case {
		bool callback, plain, virtual_files;
		DWORD effect;
	} cases[] = {
	    {true, true, false, DROPEFFECT_COPY},
	    {true, false, true, DROPEFFECT_COPY},
	    {true, false, false, DROPEFFECT_NONE},
	    {false, true, true, DROPEFFECT_NONE},
	};
	for (const Case &c : cases) {
		DropRun run(c.callback);
		FakeDataObject data;
		data.offer_plain = c.plain;
		data.offer_virtual = c.virtual_files;
		DWORD effect = 99;
		EXPECT_EQ(run.target->DragEnter(&data, 0, POINTL{0, 0}, &effect), S_OK);
		EXPECT_EQ(effect, c.effect) << c.callback << c.plain << c.virtual_files;
	}
}

TEST(DropTargetWindowsTest, PlainFilesArriveInListOrderAndWinOverVirtualFiles) {
	DropRun run;
	FakeDataObject data;
	data.offer_plain = true;
	data.offer_virtual = true;
	data.plain = {u"C:\\Users\\a\\b.txt", u"C:\\c d\\é.png", u"D:\\x"};
	data.items = {{u"ignored.txt", false, "x"}};
	DWORD effect = 0;
	EXPECT_EQ(run.drop(data, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	EXPECT_EQ(run.delivered, (std::vector<std::string>{"C:\\Users\\a\\b.txt", "C:\\c d\\é.png", "D:\\x"}));
	EXPECT_EQ(data.get_data_calls, 1);
}

TEST(DropTargetWindowsTest, VirtualFilesAreWrittenOutForTheCallOnly) {
	DropRun run;
	FakeDataObject data;
	data.offer_virtual = true;
	std::string big(10000, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = char(i * 7);
	}
	data.items = {
	    {u"b.bin", false, big},
	    {u"a.txt", false, ""},
	    {u"folder", true, ""},
	    {u"folder\\inner.txt", false, "inner"},
	    {u"folder\\deep\\x.txt", false, "deep"},
	};
	DWORD effect = 0;
	EXPECT_EQ(run.drop(data, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	ASSERT_EQ(run.delivered.size(), 3u); // files first, then the top-level folder
	const std::string prefix = "C:" + run.tmp.path + "/vantor_tmp_";
	for (const std::string &path : run.delivered) {
		ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
	}
	const std::string folder = run.delivered[0].substr(0, run.delivered[0].rfind('/'));
	EXPECT_NE(folder.find_first_of("0123456789", prefix.size()), std::string::npos);
	EXPECT_EQ(run.delivered[0], folder + "/a.txt");
	EXPECT_EQ(run.delivered[1], folder + "/b.bin");
	EXPECT_EQ(run.delivered[2], folder + "/folder");
	EXPECT_EQ(run.contents_during_call[0], "");
	EXPECT_EQ(run.contents_during_call[1], big);
	// Only the folder's contents go; the folder itself stays.
	EXPECT_EQ(run.leftovers(), "");
	struct stat st;
	EXPECT_EQ(stat(folder.substr(2).c_str(), &st), 0);
	EXPECT_TRUE(run.target->get_tmp_path().is_empty());
}

TEST(DropTargetWindowsTest, FailuresReturnUnexpectedAndLeaveNothingBehind) {
	struct Case {
		const char *what;
		std::vector<VirtualItem> items;
		UINT claimed_count;
		const char *error; // expected report, or null
	} cases[] = {
	    {"stream read fails", {{u"ok.txt", false, "ok"}, {u"bad.txt", false, "x", E_FAIL}}, 0, nullptr},
	    {"parent escape", {{u"ok.txt", false, "ok"}, {u"..\\..\\evil.txt", false, "x"}}, 0, "Refusing dropped file name outside the temporary folder: \"..\\..\\evil.txt\"."},
	    {"absolute", {{u"\\etc\\evil", false, "x"}}, 0, "Refusing dropped file name outside the temporary folder: \"\\etc\\evil\"."},
	    {"drive", {{u"C:\\evil.txt", false, "x"}}, 0, "Refusing dropped file name outside the temporary folder: \"C:\\evil.txt\"."},
	    {"nested escape", {{u"a/../../evil", true, ""}}, 0, "Refusing dropped file name outside the temporary folder: \"a/../../evil\"."},
	    {"count past the block", {{u"a.txt", false, "a"}}, 1000, "Dropped file list claims 1000 entries, more than its 600 bytes hold."},
	};
	for (const Case &c : cases) {
		DropRun run;
		FakeDataObject data;
		data.offer_virtual = true;
		data.items = c.items;
		data.claimed_count = c.claimed_count;
		ErrorCapture capture;
		DWORD effect = 5;
		EXPECT_EQ(run.drop(data, effect), E_UNEXPECTED) << c.what;
		EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
		EXPECT_TRUE(run.delivered.empty()) << c.what;
		EXPECT_EQ(run.leftovers(), "") << c.what;
		EXPECT_EQ(windows_test_environment::run("find '" + run.tmp.path + "/..' -maxdepth 1 -name evil.txt"), "") << c.what;
		if (c.error) {
			ASSERT_EQ(capture.count(), 1u) << c.what;
			EXPECT_EQ(capture.reports[0].error, c.error);
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.what;
		}
	}
}

TEST(DropTargetWindowsTest, SafeNamesStayBelowTheFolder) {
	const struct {
		const char *name;
		bool safe;
	} cases[] = {
	    {"a.txt", true},
	    {"sub\\b.txt", true},
	    {"sub/./c", true},
	    {"..a", true},
	    {"", false},
	    {"..", false},
	    {"a\\..\\..\\b", false},
	    {"\\\\server\\share", false},
	    {"/abs", false},
	    {"C:x", false},
	    {"file.txt:stream", false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(DropTargetWindows::is_safe_relative_name(String::utf8(c.name)), c.safe) << c.name;
	}
}

TEST(DropTargetWindowsTest, NoCallbackRefusesWithoutTouchingTheData) {
	DropRun run(false);
	FakeDataObject data;
	data.offer_plain = true;
	data.plain = {u"C:\\a"};
	DWORD effect = 3;
	EXPECT_EQ(run.drop(data, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_EQ(data.get_data_calls, 0);
}

TEST(DropTargetWindowsTest, AFailingCallbackIsReportedAndTheFilesStillGo) {
	DropRun run(true, true);
	FakeDataObject data;
	data.offer_virtual = true;
	data.items = {{u"a.txt", false, "a"}};
	ErrorCapture capture;
	DWORD effect = 0;
	EXPECT_EQ(run.drop(data, effect), E_UNEXPECTED);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "Drop");
	EXPECT_EQ(capture.reports[0].error, "Failed to execute drop files callback: 'on_files_dropped': Method not found.");
	EXPECT_EQ(run.leftovers(), "");
}

TEST(DropTargetWindowsTest, DropListReaderStaysInsideItsBlock) {
	// A list whose last path runs to the block's end with no terminator.
	const char16_t text[] = u"C:\\one";
	HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + 6 * 2);
	uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(memory));
	DROPFILES header = {};
	header.pFiles = sizeof(DROPFILES);
	header.fWide = TRUE;
	memcpy(bytes, &header, sizeof(header));
	memcpy(bytes + sizeof(header), text, 6 * 2);
	GlobalUnlock(memory);
	EXPECT_EQ(DragQueryFileW(memory, 0xFFFFFFFFu, nullptr, 0), 0u);
	header.pFiles = 4000; // past the block
	memcpy(bytes, &header, sizeof(header));
	EXPECT_EQ(DragQueryFileW(memory, 0xFFFFFFFFu, nullptr, 0), 0u);
	GlobalFree(memory);
}

} // namespace test_drop_target_windows
