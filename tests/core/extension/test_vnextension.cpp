#include "core/extension/vnextension.h"
#include "core/extension/vnextension_function_loader.h"
#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/extension/vnextension_manager.h"
#include "core/io/config_file.h"
#include "core/object/class_db.h"

#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_vnextension {

// The registry and the classes an extension registers under, for one test.
class ExtensionEnvironment {
public:
	ExtensionEnvironment() {
		Object::initialize_class();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
	}
	~ExtensionEnvironment() { VNExtension::clear_interface_registry(); }
};

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(VNExtension::get_proc_address(p_name));
}

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorReport &r : p_capture.reports) {
		if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
			return true;
		}
	}
	return false;
}

// --- The function table --------------------------------------------------------------

class InterfaceTableTest : public ::testing::Test {
protected:
	ExtensionEnvironment env;
};

TEST_F(InterfaceTableTest, EveryListedNameResolvesAndNothingElse) {
	int count = 0;
	const char *const *names = vnextension_interface_names(count);
	ASSERT_GT(count, 40);
	EXPECT_EQ(VNExtension::get_interface_function_count(), count);
	for (int i = 0; i < count; i++) {
		EXPECT_NE(VNExtension::get_proc_address(names[i]), nullptr) << names[i];
	}
	// General entries come first, then the extension-specific ones.
	EXPECT_STREQ(names[0], "get_vantor_version");
	EXPECT_STREQ(names[count - 1], "register_main_loop_callbacks");

	ErrorCapture capture;
	EXPECT_EQ(VNExtension::get_proc_address("mem_aloc"), nullptr);
	EXPECT_TRUE(has_report(capture, "Attempt to get non-existent interface function: 'mem_aloc'."));
}

TEST_F(InterfaceTableTest, ASecondRegistrationKeepsTheFirstPointer) {
	const VNExtensionInterfaceFunctionPtr first = VNExtension::get_proc_address("mem_alloc");
	ErrorCapture capture;
	VNExtension::register_interface_function("mem_alloc", VNExtension::get_proc_address("mem_free"));
	EXPECT_TRUE(has_report(capture, "Attempt to register interface function 'mem_alloc', which appears to be already registered."));
	EXPECT_EQ(VNExtension::get_proc_address("mem_alloc"), first);
}

TEST_F(InterfaceTableTest, VersionEntriesReportTheEngineVersion) {
	VNExtensionVersion v1;
	lookup<void (*)(VNExtensionVersion *)>("get_vantor_version")(&v1);
	EXPECT_EQ(v1.major, 4u);
	EXPECT_EQ(v1.minor, 6u);
	EXPECT_EQ(v1.patch, 3u);
	EXPECT_STREQ(v1.string, "Vantor Engine v4.6.3.stable.official");

	VNExtensionVersion2 v2;
	memset(&v2, 0xff, sizeof(v2));
	lookup<void (*)(VNExtensionVersion2 *)>("get_vantor_version2")(&v2);
	EXPECT_EQ(v2.hex, 0x040603u);
	EXPECT_EQ(v2.timestamp, 0u);
	EXPECT_STREQ(v2.status, "stable");
	EXPECT_STREQ(v2.build, "official");
	EXPECT_EQ(strlen(v2.hash), 40u);
	EXPECT_STREQ(v2.string, v1.string);
}

TEST_F(InterfaceTableTest, PaddedBlocksCarryTheirSizeAndResize) {
	auto alloc2 = lookup<void *(*)(size_t, bool)>("mem_alloc2");
	auto realloc2 = lookup<void *(*)(void *, size_t, bool)>("mem_realloc2");
	auto free2 = lookup<void (*)(void *, bool)>("mem_free2");

	uint8_t *p = static_cast<uint8_t *>(alloc2(24, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*reinterpret_cast<uint64_t *>(p - 16), 24u);
	memset(p, 7, 24);
	p = static_cast<uint8_t *>(realloc2(p, 4096, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*reinterpret_cast<uint64_t *>(p - 16), 4096u);
	EXPECT_EQ(p[23], 7);
	// A size of zero frees the block.
	EXPECT_EQ(realloc2(p, 0, true), nullptr);

	// A null pointer allocates as mem_alloc2 does.
	uint8_t *q = static_cast<uint8_t *>(realloc2(nullptr, 8, true));
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(*reinterpret_cast<uint64_t *>(q - 16), 8u);
	free2(q, true);
}

TEST_F(InterfaceTableTest, AFailedPaddedResizeLeavesTheHeaderAsItWas) {
	auto alloc2 = lookup<void *(*)(size_t, bool)>("mem_alloc2");
	auto realloc2 = lookup<void *(*)(void *, size_t, bool)>("mem_realloc2");
	auto free2 = lookup<void (*)(void *, bool)>("mem_free2");
	uint8_t *p = static_cast<uint8_t *>(alloc2(32, true));
	ASSERT_NE(p, nullptr);
	ErrorCapture capture;
	EXPECT_EQ(realloc2(p, SIZE_MAX - 4, true), nullptr);
	EXPECT_TRUE(has_report(capture, "Parameter \"mem\" is null."));
	EXPECT_EQ(*reinterpret_cast<uint64_t *>(p - 16), 32u);
	free2(p, true);
}

TEST_F(InterfaceTableTest, FreeingNullIsReportedAndHarmless) {
	ErrorCapture capture;
	lookup<void (*)(void *)>("mem_free")(nullptr);
	EXPECT_TRUE(has_report(capture, "Parameter \"p_ptr\" is null."));
}

TEST_F(InterfaceTableTest, PrintEntriesReportWithTheirTypeAndMessage) {
	typedef void (*Plain)(const char *, const char *, const char *, int32_t, bool);
	typedef void (*WithMessage)(const char *, const char *, const char *, const char *, int32_t, bool);
	const struct {
		const char *name;
		int type;
		bool message;
	} cases[] = {
		{ "print_error", ERR_HANDLER_ERROR, false },
		{ "print_error_with_message", ERR_HANDLER_ERROR, true },
		{ "print_warning", ERR_HANDLER_WARNING, false },
		{ "print_warning_with_message", ERR_HANDLER_WARNING, true },
		{ "print_script_error", ERR_HANDLER_SCRIPT, false },
		{ "print_script_error_with_message", ERR_HANDLER_SCRIPT, true },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		if (c.message) {
			lookup<WithMessage>(c.name)("desc", "msg", "fn", "file.c", 12, false);
		} else {
			lookup<Plain>(c.name)("desc", "fn", "file.c", 12, false);
		}
		ASSERT_EQ(capture.count(), 1u) << c.name;
		const ErrorReport &r = capture.reports[0];
		EXPECT_EQ(r.type, c.type) << c.name;
		EXPECT_EQ(r.error, "desc") << c.name;
		EXPECT_EQ(r.message, c.message ? "msg" : "") << c.name;
		EXPECT_EQ(r.function, "fn");
		EXPECT_EQ(r.file, "file.c");
		EXPECT_EQ(r.line, 12);
	}
}

TEST_F(InterfaceTableTest, NativeStructSizesComeFromTheClassDatabase) {
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", 8);
	auto size_of = lookup<uint64_t (*)(const StringName *)>("get_native_struct_size");
	const StringName known("ObjectID");
	EXPECT_EQ(size_of(&known), 8u);
	ErrorCapture capture;
	const StringName unknown("NoSuchStruct");
	EXPECT_EQ(size_of(&unknown), 0u);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(InterfaceTableTest, VariantEntriesConvertAndDestroyInPlace) {
	auto from_type = lookup<VNExtensionVariantFromTypeConstructorFunc (*)(int32_t)>("get_variant_from_type_constructor");
	auto to_type = lookup<VNExtensionTypeFromVariantConstructorFunc (*)(int32_t)>("get_variant_to_type_constructor");
	auto destructor = lookup<void (*(*)(int32_t))(void *)>("variant_get_ptr_destructor");
	auto get_type = lookup<int32_t (*)(const Variant *)>("variant_get_type");
	auto booleanize = lookup<uint8_t (*)(const Variant *)>("variant_booleanize");
	auto stringify = lookup<void (*)(const Variant *, String *)>("variant_stringify");

	alignas(Variant) uint8_t storage[sizeof(Variant)];
	Variant *v = reinterpret_cast<Variant *>(storage);
	int64_t n = 42;
	from_type(Variant::INT)(v, &n);
	EXPECT_EQ(get_type(v), int32_t(Variant::INT));
	EXPECT_EQ(booleanize(v), 1);
	int64_t back = 0;
	to_type(Variant::INT)(&back, v);
	EXPECT_EQ(back, 42);
	alignas(String) uint8_t text_storage[sizeof(String)];
	stringify(v, reinterpret_cast<String *>(text_storage));
	EXPECT_EQ(*reinterpret_cast<String *>(text_storage), "42");
	destructor(Variant::STRING)(text_storage);
	lookup<void (*)(Variant *)>("variant_destroy")(v);

	String s("abc");
	from_type(Variant::STRING)(v, &s);
	alignas(String) uint8_t copy_storage[sizeof(String)];
	to_type(Variant::STRING)(copy_storage, v);
	EXPECT_EQ(*reinterpret_cast<String *>(copy_storage), "abc");
	destructor(Variant::STRING)(copy_storage);
	lookup<void (*)(Variant *)>("variant_destroy")(v);

	// Plain values need no clean-up.
	EXPECT_EQ(destructor(Variant::INT), nullptr);
	EXPECT_NE(destructor(Variant::STRING_NAME), nullptr);
}

TEST_F(InterfaceTableTest, RecordLayoutsMatchTheirPublishedSizes) {
	EXPECT_EQ(sizeof(Variant), 24u);
	EXPECT_EQ(sizeof(String), 8u);
	EXPECT_EQ(sizeof(Callable), 16u);
	EXPECT_EQ(sizeof(VNExtensionClassMethodRecord), 88u);
	EXPECT_EQ(sizeof(VNExtensionPropertyRecord), 48u);
	EXPECT_EQ(sizeof(VNExtensionClassCreationRecord5), 160u);
}

} // namespace test_vnextension
