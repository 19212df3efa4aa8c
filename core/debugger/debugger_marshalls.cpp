#include "core/debugger/debugger_marshalls.h"

#include "core/io/marshalls.h"
#include "core/object/object.h"

Array DebuggerMarshalls::StackDumpRecord::serialize() const {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const StackFrameInfo &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

Array DebuggerMarshalls::StackVariableRecord::serialize(int p_max_size) const {
	Array arr;
	arr.push_back(name);
	arr.push_back(kind);
	arr.push_back(int(value.get_type()));

	Variant var = value;
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}
	arr.push_back(len > p_max_size ? Variant() : var);
	return arr;
}

void DebuggerMarshalls::ErrorReportRecord::set_time(uint64_t p_ticks_usec) {
	hr = int(p_ticks_usec / 3600000000);
	min = int((p_ticks_usec / 60000000) % 60);
	sec = int((p_ticks_usec / 1000000) % 60);
	msec = int((p_ticks_usec / 1000) % 1000);
}

Array DebuggerMarshalls::ErrorReportRecord::serialize() const {
	Array arr;
	arr.push_back(hr);
	arr.push_back(min);
	arr.push_back(sec);
	arr.push_back(msec);
	arr.push_back(source_file);
	arr.push_back(source_func);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_descr);
	arr.push_back(warning);
	arr.push_back(callstack.size() * 3);
	for (const StackFrameInfo &frame : callstack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}
