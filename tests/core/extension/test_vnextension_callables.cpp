#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface.h"
#include "core/variant/variant.h"

#include "tests/test_utils.h"

#include "tests/core/extension/test_vnextension_entries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_vnextension_callables {

// What a library keeps behind one callable; the callbacks count their calls.
struct Closure {
	int64_t add = 0;
	int calls = 0;
	int frees = 0;
};

static void closure_call(void *p_userdata, const Variant **p_args, int64_t p_count, Variant *r_return, VNExtensionCallError *r_error) {
	Closure *c = static_cast<Closure *>(p_userdata);
	c->calls++;
	if (p_count != 1) {
		r_error->error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->expected = 1;
		return;
	}
	*r_return = int64_t(*p_args[0]) + c->add;
}
static void closure_free(void *p_userdata) {
	static_cast<Closure *>(p_userdata)->frees++;
}
static uint8_t closure_equal(void *p_a, void *p_b) {
	return static_cast<Closure *>(p_a)->add == static_cast<Closure *>(p_b)->add;
}
static uint8_t never_valid(void *) {
	return 0;
}
static void text_confirmed(void *, uint8_t *r_valid, String *r_out) {
	*r_out = "closure";
	*r_valid = 1;
}
static void text_unconfirmed(void *, uint8_t *, String *r_out) {
	*r_out = "ignored";
}
static int64_t one_argument(void *, uint8_t *r_valid) {
	*r_valid = 1;
	return 1;
}

static int hash_calls = 0;
static uint32_t fixed_hash(void *) {
	hash_calls++;
	return 1234;
}
// Orders by descending addend.
static uint8_t closure_less(void *p_a, void *p_b) {
	return static_cast<Closure *>(p_a)->add > static_cast<Closure *>(p_b)->add;
}
static uint8_t closure_less_other(void *p_a, void *p_b) {
	return closure_less(p_a, p_b);
}

// The 32-bit block mix, written out step by step: four blocks, seed
// 0x7F07C65, no finalisation.
static uint32_t mixed_blocks(const uint32_t (&p_blocks)[4]) {
	uint32_t h = 0x7F07C65;
	for (uint32_t k : p_blocks) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	}
	return h;
}

class CustomCallableTest : public InterfaceEntriesTest {
protected:
	int token = 0;

	void SetUp() override {
		InterfaceEntriesTest::SetUp();
	}

	VNExtensionCallableCustomRecord2 record(Closure *p_closure) {
		VNExtensionCallableCustomRecord2 r;
		memset(&r, 0, sizeof(r));
		r.callable_userdata = p_closure;
		r.token = &token;
		r.call_func = &closure_call;
		r.free_func = &closure_free;
		return r;
	}

	// Created through the version-1 entry unless the record asks for more.
	static Callable make(const VNExtensionCallableCustomRecord2 &p_record, bool p_version2 = false) {
		alignas(Callable) uint8_t storage[sizeof(Callable)];
		memset(storage, 0xcd, sizeof(storage));
		Callable *made = reinterpret_cast<Callable *>(storage);
		if (p_version2) {
			entry<void (*)(Callable *, const VNExtensionCallableCustomRecord2 *)>("callable_custom_create2")(made, &p_record);
		} else {
			VNExtensionCallableCustomRecord v1;
			memcpy(&v1, &p_record, sizeof(v1));
			entry<void (*)(Callable *, const VNExtensionCallableCustomRecord *)>("callable_custom_create")(made, &v1);
		}
		Callable out = *made;
		made->~Callable();
		return out;
	}
};

TEST_F(CustomCallableTest, CallsReachTheLibraryAndFreeRunsOnceAtTheLastCopy) {
	Closure closure;
	closure.add = 10;
	{
		Callable callable = make(record(&closure));
		Callable copy = callable;
		EXPECT_TRUE(callable.is_valid());
		EXPECT_EQ(callable.get_object_id(), ObjectID());
		EXPECT_EQ(copy.call(5), Variant(15));

		const Variant *none[] = {nullptr};
		Variant ret;
		Callable::CallError error;
		callable.callp(none, 0, ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, 1);
		EXPECT_EQ(closure.frees, 0);
	}
	EXPECT_EQ(closure.calls, 2);
	EXPECT_EQ(closure.frees, 1);
}

TEST_F(CustomCallableTest, WithoutACallOrWhenTheLibrarySaysSoTheCallableIsInvalid) {
	Closure closure;
	VNExtensionCallableCustomRecord2 no_call = record(&closure);
	no_call.call_func = nullptr;
	VNExtensionCallableCustomRecord2 refused = record(&closure);
	refused.is_valid_func = &never_valid;
	for (const VNExtensionCallableCustomRecord2 &r : {no_call, refused}) {
		Callable callable = make(r);
		EXPECT_FALSE(callable.is_valid());
		Variant ret;
		Callable::CallError error;
		const Variant arg = 1;
		const Variant *args[] = {&arg};
		callable.callp(args, 1, ret, error);
		EXPECT_NE(error.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(closure.calls, 0);
}

TEST_F(CustomCallableTest, EqualityHashAndOrderFollowTheCallbacks) {
	Closure a, b;
	const Callable first = make(record(&a));
	const Callable again = make(record(&a));
	const Callable other = make(record(&b));
	// Same callback and userdata: one value, whatever the object.
	EXPECT_EQ(first.hash(), again.hash());
	EXPECT_TRUE(first == again);
	EXPECT_FALSE(first == other);
	EXPECT_EQ(first < other, uintptr_t(&a) < uintptr_t(&b));
	EXPECT_EQ(other < first, uintptr_t(&b) < uintptr_t(&a));

	// A custom equality is used only between callables that share it.
	VNExtensionCallableCustomRecord2 with_equal = record(&a);
	with_equal.equal_func = &closure_equal;
	const Callable custom = make(with_equal);
	EXPECT_FALSE(custom == first);
	Closure same_add;
	VNExtensionCallableCustomRecord2 twin = record(&same_add);
	twin.equal_func = &closure_equal;
	EXPECT_TRUE(custom == make(twin));
}

TEST_F(CustomCallableTest, HashIsTakenOnceAtCreation) {
	Closure closure;
	VNExtensionCallableCustomRecord2 with_hash = record(&closure);
	with_hash.hash_func = &fixed_hash;
	const uint64_t call = uint64_t(uintptr_t(&closure_call));
	const uint64_t data = uint64_t(uintptr_t(&closure));
	const struct {
		const VNExtensionCallableCustomRecord2 r;
		uint32_t hash;
		int library_calls;
	} cases[] = {
	    {with_hash, 1234, 1},
	    {record(&closure), mixed_blocks({uint32_t(call), uint32_t(call >> 32), uint32_t(data), uint32_t(data >> 32)}), 0},
	};
	for (const auto &c : cases) {
		hash_calls = 0;
		const Callable callable = make(c.r);
		EXPECT_EQ(callable.hash(), c.hash);
		EXPECT_EQ(callable.hash(), c.hash);
		EXPECT_EQ(hash_calls, c.library_calls);
	}
}

TEST_F(CustomCallableTest, OrderUsesTheLibrarysOnlyWhenBothShareIt) {
	Closure low, high;
	low.add = 1;
	high.add = 2;
	VNExtensionCallableCustomRecord2 low_custom = record(&low);
	low_custom.less_than_func = &closure_less;
	VNExtensionCallableCustomRecord2 high_custom = record(&high);
	high_custom.less_than_func = &closure_less;
	// The library orders by descending addend.
	EXPECT_TRUE(make(high_custom) < make(low_custom));
	EXPECT_FALSE(make(low_custom) < make(high_custom));
	// Different callbacks: the default order by userdata address.
	VNExtensionCallableCustomRecord2 high_other = record(&high);
	high_other.less_than_func = &closure_less_other;
	const bool low_first = uintptr_t(&low) < uintptr_t(&high);
	EXPECT_EQ(make(low_custom) < make(high_other), low_first);
	EXPECT_EQ(make(high_other) < make(low_custom), !low_first);
}

TEST_F(CustomCallableTest, TextAndArgumentCountNeedTheLibraryToConfirm) {
	Closure closure;
	struct Case {
		VNExtensionCallableCustomToString to_string;
		const char *text;
	} cases[] = {{nullptr, "<CallableCustom>"}, {&text_unconfirmed, "<CallableCustom>"}, {&text_confirmed, "closure"}};
	for (const Case &c : cases) {
		VNExtensionCallableCustomRecord2 r = record(&closure);
		r.to_string_func = c.to_string;
		EXPECT_EQ(String(make(r)), c.text);
	}

	VNExtensionCallableCustomRecord2 r = record(&closure);
	r.get_argument_count_func = &one_argument;
	bool valid = true;
	// Version 1 has no such callback, even if the bytes after it hold one.
	EXPECT_EQ(make(r).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(make(r, true).get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);
}

TEST_F(CustomCallableTest, UserdataComesBackOnlyWithTheRightToken) {
	typedef void *(*GetUserdata)(const Callable *, void *);
	GetUserdata get_userdata = entry<GetUserdata>("callable_custom_get_userdata");
	Closure closure;
	const Callable callable = make(record(&closure));
	int stranger = 0;
	EXPECT_EQ(get_userdata(&callable, &token), &closure);
	EXPECT_EQ(get_userdata(&callable, &stranger), nullptr);
	Object object;
	const Callable method(&object, "get_class");
	EXPECT_EQ(get_userdata(&method, &token), nullptr);
	const Callable empty;
	EXPECT_EQ(get_userdata(&empty, &token), nullptr);
	// A custom callable of another kind is not taken for one of ours.
	const Callable bound = method.bind(1);
	EXPECT_EQ(get_userdata(&bound, &token), nullptr);
}

} // namespace test_vnextension_callables
