// Custom callables whose calls run a library's code: the library hands over
// a table of C callbacks and gets a Callable the engine treats as its own.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

#include <cstring>

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	uint64_t object_id = 0;
	VNExtensionCallableCustomCall call_func = nullptr;
	VNExtensionCallableCustomIsValid is_valid_func = nullptr;
	VNExtensionCallableCustomFree free_func = nullptr;
	VNExtensionCallableCustomEqual equal_func = nullptr;
	VNExtensionCallableCustomLessThan less_than_func = nullptr;
	VNExtensionCallableCustomToString to_string_func = nullptr;
	VNExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t stored_hash = 0;

	static bool default_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		return a->call_func == b->call_func && a->userdata == b->userdata;
	}

	static bool default_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->call_func == b->call_func) {
			return uintptr_t(a->userdata) < uintptr_t(b->userdata);
		}
		return uintptr_t(a->call_func) < uintptr_t(b->call_func);
	}

	// Two callables of different libraries (different callbacks) are never
	// equal, whatever their userdata.
	static bool custom_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->equal_func != b->equal_func) {
			return false;
		}
		return a->equal_func(a->userdata, b->userdata);
	}

	static bool custom_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->less_than_func != b->less_than_func) {
			return default_less(p_a, p_b);
		}
		return a->less_than_func(a->userdata, b->userdata);
	}

public:
	CallableCustomExtension(const VNExtensionCallableCustomRecord2 &p_record, bool p_has_argument_count) {
		userdata = p_record.callable_userdata;
		token = p_record.token;
		object_id = p_record.object_id;
		call_func = p_record.call_func;
		is_valid_func = p_record.is_valid_func;
		free_func = p_record.free_func;
		equal_func = p_record.equal_func;
		less_than_func = p_record.less_than_func;
		to_string_func = p_record.to_string_func;
		get_argument_count_func = p_has_argument_count ? p_record.get_argument_count_func : nullptr;
		if (p_record.hash_func) {
			stored_hash = p_record.hash_func(userdata);
		} else {
			// Mixed once here, so hashing never calls into the library.
			const uint64_t call_address = uint64_t(uintptr_t(call_func));
			const uint64_t data_address = uint64_t(uintptr_t(userdata));
			uint32_t h = HASH_MURMUR3_SEED;
			h = hash_murmur3_one_32(uint32_t(call_address), h);
			h = hash_murmur3_one_32(uint32_t(call_address >> 32), h);
			h = hash_murmur3_one_32(uint32_t(data_address), h);
			h = hash_murmur3_one_32(uint32_t(data_address >> 32), h);
			stored_hash = h;
		}
	}

	~CallableCustomExtension() override {
		if (free_func) {
			free_func(userdata);
		}
	}

	uint32_t hash() const override { return stored_hash; }

	String get_as_text() const override {
		if (to_string_func) {
			uint8_t valid = 0;
			String text;
			to_string_func(userdata, &valid, &text);
			if (valid) {
				return text;
			}
		}
		return "<CallableCustom>";
	}

	CompareEqualFunc get_compare_equal_func() const override { return equal_func ? &custom_equal : &default_equal; }
	CompareLessFunc get_compare_less_func() const override { return less_than_func ? &custom_less : &default_less; }

	bool is_valid() const override {
		if (is_valid_func && !is_valid_func(userdata)) {
			return false;
		}
		return call_func != nullptr;
	}

	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return ObjectID(object_id); }

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		VNExtensionCallError error = {0, 0, 0};
		call_func(userdata, p_arguments, int64_t(p_argcount), &r_return_value, &error);
		r_call_error.error = Callable::CallError::Error(error.error);
		r_call_error.argument = error.argument;
		r_call_error.expected = error.expected;
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = false;
		if (get_argument_count_func == nullptr) {
			return 0;
		}
		uint8_t valid = 0;
		const int64_t count = get_argument_count_func(userdata, &valid);
		if (!valid) {
			return 0;
		}
		r_is_valid = true;
		return int(count);
	}

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	// Recognised by its comparison functions, which no other class uses.
	static const CallableCustomExtension *from(const CallableCustom *p_custom) {
		const CompareEqualFunc equal = p_custom->get_compare_equal_func();
		return (equal == &default_equal || equal == &custom_equal) ? static_cast<const CallableCustomExtension *>(p_custom) : nullptr;
	}
};

static void create_custom_callable(Callable *r_callable, const VNExtensionCallableCustomRecord2 &p_record, bool p_has_argument_count) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_record, p_has_argument_count))));
}

void vnextension_callable_custom_create(Callable *r_callable, const VNExtensionCallableCustomRecord *p_record) {
	// The version-1 record is the version-2 one without its last field.
	VNExtensionCallableCustomRecord2 record = {};
	memcpy(&record, p_record, sizeof(VNExtensionCallableCustomRecord));
	create_custom_callable(r_callable, record, false);
}

void vnextension_callable_custom_create2(Callable *r_callable, const VNExtensionCallableCustomRecord2 *p_record) {
	create_custom_callable(r_callable, *p_record, true);
}

void *vnextension_callable_custom_get_userdata(const Callable *p_callable, void *p_token) {
	if (!p_callable->is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = CallableCustomExtension::from(p_callable->get_custom());
	return custom ? custom->get_userdata(p_token) : nullptr;
}
