#include "core/object/vnvirtual.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>

namespace test_virtual_calls {

class HookedRefCounted : public RefCounted {
	VNCLASS(HookedRefCounted, RefCounted);
};

class VirtualCallsHost : public Object {
	VNCLASS(VirtualCallsHost, Object);

public:
	VNVIRTUAL_CONST(_count, int64_t(int64_t))
	VNVIRTUAL_CONST(_address, void *())
	VNVIRTUAL(_make, Ref<HookedRefCounted>(const Ref<HookedRefCounted> &))
	VNVIRTUAL_REQUIRED_CONST(_needed, String())
};

// A resolver that counts how often it is asked, from any thread.
struct CountingExtension {
	static inline std::atomic<int> asked{0};
	static inline Ref<HookedRefCounted> kept;

	static void count(void *, const void **p_args, void *r_ret) {
		*static_cast<int64_t *>(r_ret) = *static_cast<const int64_t *>(p_args[0]) + 1;
	}
	static void address(void *p_instance, const void **, void *r_ret) {
		*static_cast<void **>(r_ret) = p_instance;
	}
	// Hands back its argument as a pointer that carries one reference.
	static void make(void *, const void **p_args, void *r_ret) {
		const Ref<HookedRefCounted> &given = *static_cast<const Ref<HookedRefCounted> *>(p_args[0]);
		kept = given;
		given->reference();
		*static_cast<HookedRefCounted **>(r_ret) = given.ptr();
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t) {
		asked.fetch_add(1);
		if (*p_name == StringName("_count")) {
			return reinterpret_cast<void *>(&count);
		}
		if (*p_name == StringName("_address")) {
			return reinterpret_cast<void *>(&address);
		}
		if (*p_name == StringName("_make")) {
			return reinterpret_cast<void *>(&make);
		}
		return nullptr;
	}
};

} // namespace test_virtual_calls

using namespace test_virtual_calls;

TEST(VirtualCallHash, SignaturesHashToTheirPublishedValues) {
	struct Case {
		MethodInfo info;
		uint32_t hash;
	};
	const Case cases[] = {
	    {VirtualHook<void()>::method_info("_a", false, false), 0xBFDD6D64},
	    {VirtualHook<bool()>::method_info("_b", true, true), 0x0232A5E1},
	    {VirtualHook<bool()>::method_info("_c", false, true), 0x859196D4},
	    {VirtualHook<String()>::method_info("_d", true, false), 0x0C053DD0},
	    {VirtualHook<void(bool)>::method_info("_e", false, false), 0x9A2976C2},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.info.get_compatibility_hash(), c.hash) << c.info.name.utf8().get_data();
	}
	// The required flag and the name do not enter the hash; the class name of
	// an enum result does.
	EXPECT_EQ(VirtualHook<bool()>::method_info("_x", true, false).get_compatibility_hash(), 0x0232A5E1u);
	EXPECT_NE(VirtualHook<Error()>::method_info("_x", false, true).get_compatibility_hash(), VirtualHook<int64_t()>::method_info("_x", false, true).get_compatibility_hash());
}

TEST(VirtualCallHash, DescriptionsCarryFlagsAndPointerHints) {
	const MethodInfo info = VirtualHook<Error(void *, int)>::method_info("_h", true, true);
	EXPECT_EQ(info.flags, 140u);
	EXPECT_EQ(info.return_val.class_name, StringName("Error"));
	EXPECT_EQ(info.return_val.usage, 65542u);
	EXPECT_EQ(info.arguments[0].type, Variant::INT);
	EXPECT_EQ(info.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(info.arguments[0].hint_string, "void");
	EXPECT_EQ(VirtualHook<void()>::method_info("_h", false, false).flags, 8u);
	EXPECT_EQ(VirtualHook<void()>::method_info("_h", false, true).flags, 136u);
	const MethodInfo ref_info = VirtualHook<Ref<HookedRefCounted>()>::method_info("_r", true, false);
	EXPECT_EQ(ref_info.return_val.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(ref_info.return_val.class_name, StringName("HookedRefCounted"));
}

TEST(VirtualCalls, RacingFirstCallsResolveToTheSameEntry) {
	VirtualCallsHost *host = memnew(VirtualCallsHost);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &CountingExtension::by_hash;
	host->_set_extension(&extension, nullptr);
	CountingExtension::asked = 0;

	constexpr int THREADS = 4;
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 200; i++) {
				int64_t result = 0;
				if (!host->_vnvirtual__count_call(int64_t(t * 1000 + i), result) || result != t * 1000 + i + 1) {
					wrong.fetch_add(1);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_GE(CountingExtension::asked.load(), 1);
	EXPECT_LE(CountingExtension::asked.load(), THREADS);
	EXPECT_EQ(host->_vnvirtual__count, reinterpret_cast<uintptr_t>(&CountingExtension::count));
	host->_set_extension(nullptr, nullptr);
	memdelete(host);
}

TEST(VirtualCalls, AScriptCannotAnswerANativePointer) {
	VirtualCallsHost *host = memnew(VirtualCallsHost);
	StubScriptInstance *script = memnew(StubScriptInstance);
	script->answers.push_back({"_address", Variant(int64_t(0x1000))});
	host->set_script_instance(script);

	ErrorCapture capture;
	void *address = reinterpret_cast<void *>(0x20);
	EXPECT_TRUE(host->_vnvirtual__address_call(address));
	EXPECT_EQ(address, nullptr);
	EXPECT_EQ(capture.count(), 1u);

	// The extension path hands the pointer through.
	host->set_script_instance(nullptr);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &CountingExtension::by_hash;
	int instance = 0;
	host->_set_extension(&extension, &instance);
	EXPECT_TRUE(host->_vnvirtual__address_call(address));
	EXPECT_EQ(address, &instance);
	host->_set_extension(nullptr, nullptr);
	memdelete(host);
}

TEST(VirtualCalls, AReferenceResultTakesOverTheCarriedReference) {
	VirtualCallsHost *host = memnew(VirtualCallsHost);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &CountingExtension::by_hash;
	host->_set_extension(&extension, nullptr);
	{
		Ref<HookedRefCounted> given = memnew(HookedRefCounted);
		Ref<HookedRefCounted> result;
		EXPECT_TRUE(host->_vnvirtual__make_call(given, result));
		EXPECT_EQ(result.ptr(), given.ptr());
		// given, result and the extension's copy; the call's own temporary
		// and the carried reference are gone.
		EXPECT_EQ(given->get_reference_count(), 3);
		CountingExtension::kept.unref();
	}
	host->_set_extension(nullptr, nullptr);
	memdelete(host);
}

TEST(VirtualCalls, TheMissingReportNamesTheDeclaringHeaderAndTheClassOfTheTypeRecord) {
	VirtualCallsHost *host = memnew(VirtualCallsHost);
	ErrorCapture capture;
	String text = "kept";
	EXPECT_FALSE(host->_vnvirtual__needed_call(text));
	EXPECT_FALSE(host->_vnvirtual__needed_call(text));
	EXPECT_EQ(text, "kept");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_vnvirtual__needed_call");
	EXPECT_NE(capture.reports[0].file.find("test_virtual_calls.cpp"), std::string::npos);
	EXPECT_EQ(capture.reports[0].error, "Required virtual method VirtualCallsHost::_needed must be overridden before calling.");
	memdelete(host);
}
