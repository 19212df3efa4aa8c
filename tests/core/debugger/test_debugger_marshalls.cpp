#include "core/debugger/debugger_marshalls.h"
#include "core/object/object.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace debugger_marshalls_test {

typedef DebuggerMarshalls::StackFrameInfo Frame;

template <typename... Args>
Array arr(const Args &...p_args) {
	Array out;
	(out.push_back(Variant(p_args)), ...);
	return out;
}

Frame frame(const char *p_file, const char *p_func, int p_line) {
	Frame f;
	f.file = p_file;
	f.func = p_func;
	f.line = p_line;
	return f;
}

TEST(DebuggerMarshallsTest, StackDumpListsFileLineFunction) {
	DebuggerMarshalls::StackDumpRecord dump;
	EXPECT_EQ(dump.serialize(), arr(0));

	dump.frames.push_back(frame("res://a.vn", "_ready", 3));
	dump.frames.push_back(frame("res://b.vn", "go", 40));
	EXPECT_EQ(dump.serialize(), arr(6, "res://a.vn", 3, "_ready", "res://b.vn", 40, "go"));
}

TEST(DebuggerMarshallsTest, ErrorReportListsFileFunctionLine) {
	DebuggerMarshalls::ErrorReportRecord report;
	// 1 h, 2 min, 3 s and 4.5 ms of running time.
	report.set_time(3600000000ull + 2 * 60000000ull + 3 * 1000000ull + 4500);
	report.source_file = "core/x.cpp";
	report.source_func = "f";
	report.source_line = 12;
	report.error = "bad";
	report.error_descr = "very bad";
	report.warning = true;
	EXPECT_EQ(report.serialize(), arr(1, 2, 3, 4, "core/x.cpp", "f", 12, "bad", "very bad", true, 0));

	report.callstack.push_back(frame("res://a.vn", "_ready", 3));
	const Array with_stack = report.serialize();
	ASSERT_EQ(with_stack.size(), 14);
	EXPECT_EQ(int(with_stack[10]), 3);
	EXPECT_EQ(String(with_stack[11]), "res://a.vn");
	EXPECT_EQ(String(with_stack[12]), "_ready");
	EXPECT_EQ(int(with_stack[13]), 3);

	// Hours do not wrap at a day.
	report.set_time(25 * 3600000000ull + 59 * 60000000ull + 59999999ull);
	const Array late = report.serialize();
	EXPECT_EQ(arr(late[0], late[1], late[2], late[3]), arr(25, 59, 59, 999));
}

TEST(DebuggerMarshallsTest, StackVariableValueWithinTheSizeLimit) {
	// "abcd" encodes to 12 bytes: header, length, text.
	struct Case {
		int max_size;
		bool kept;
	};
	const Case cases[] = { { 12, true }, { 11, false }, { 1 << 20, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.max_size);
		DebuggerMarshalls::StackVariableRecord var;
		var.name = "text";
		var.value = "abcd";
		var.kind = DebuggerMarshalls::KIND_MEMBER;
		EXPECT_EQ(var.serialize(c.max_size), arr("text", 1, int(Variant::STRING), c.kept ? Variant("abcd") : Variant()));
	}
}

TEST(DebuggerMarshallsTest, FreedObjectKeepsItsTypeButNotItsValue) {
	Object *object = memnew(Object);
	DebuggerMarshalls::StackVariableRecord var;
	var.name = "obj";
	var.value = object;
	var.kind = DebuggerMarshalls::KIND_LOCAL;
	const Array live = var.serialize();
	EXPECT_EQ(live[3].get_validated_object(), object);
	memdelete(object);
	const Array freed = var.serialize();
	ASSERT_EQ(freed.size(), 4);
	EXPECT_EQ(int(freed[2]), int(Variant::OBJECT));
	EXPECT_EQ(freed[3].get_type(), Variant::NIL);
}

} // namespace debugger_marshalls_test
