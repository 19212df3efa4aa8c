#pragma once

// A callable that records the arguments of every call into a list the test
// owns, so deferred and forwarded calls can be observed.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <memory>
#include <vector>

namespace test_display_server {

typedef std::vector<std::vector<Variant>> CallLog;

class RecordingCallable : public CallableCustom {
	std::shared_ptr<CallLog> log;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	explicit RecordingCallable(std::shared_ptr<CallLog> p_log)
	    : log(std::move(p_log)) {}
	uint32_t hash() const override { return uint32_t(reinterpret_cast<uintptr_t>(this)); }
	String get_as_text() const override { return "RecordingCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; } // bound to no object, always callable
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		log->push_back(args);
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

// A callable recording into p_log.
inline Callable recording_callable(const std::shared_ptr<CallLog> &p_log) {
	return Callable(memnew(RecordingCallable(p_log)));
}

} // namespace test_display_server
