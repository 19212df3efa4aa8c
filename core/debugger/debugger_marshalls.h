#pragma once

// The records the remote debugger reports to its client, each flattened into
// an Array whose elements the client reads by position.

#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

struct DebuggerMarshalls {
	typedef ScriptLanguage::StackFrameInfo StackFrameInfo;

	// A call stack, level 0 first. Frames go out as file, line, function.
	struct StackDumpRecord {
		List<StackFrameInfo> frames;
		Array serialize() const;
	};

	enum StackVariableKind {
		KIND_LOCAL = 0,
		KIND_MEMBER = 1,
		KIND_GLOBAL = 2,
		KIND_EVALUATION = 3,
	};

	struct StackVariableRecord {
		String name;
		Variant value;
		int kind = KIND_LOCAL;
		// [name, kind, type, value]; the value is nil when it encodes to more
		// than p_max_size bytes or is a freed object.
		Array serialize(int p_max_size = 1 << 20) const;
	};

	// Frames go out as file, function, line.
	struct ErrorReportRecord {
		int hr = -1;
		int min = -1;
		int sec = -1;
		int msec = -1;
		String source_file;
		String source_func;
		int source_line = -1;
		String error;
		String error_descr;
		bool warning = false;
		Vector<StackFrameInfo> callstack;

		// The time fields from a running time in microseconds.
		void set_time(uint64_t p_ticks_usec);
		Array serialize() const;
	};
};
