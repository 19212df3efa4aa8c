#pragma once

// Shared pieces of the code generator tests: operand records of each kind,
// a generator wrapper that hands out parameters, locals, constants and
// temporaries, and a runner that calls the finished function.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript_byte_codegen.h"
#include "modules/vnscript/vnscript_language.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vnscript_codegen_test {

// Helpers are members so that test bodies find them before any
// same-named helper of another test file in the same unity batch.
class CodegenTest : public testing::Test {
protected:
	typedef VNScriptCodeGenerator::Address A;
	typedef VNScriptFunction F;

	static VNScriptDataType builtin(Variant::Type p_type) {
		return VNScriptDataType::make_builtin(p_type);
	}
	static VNScriptDataType untyped() {
		return VNScriptDataType();
	}
	static VNScriptDataType native(const char *p_class) {
		VNScriptDataType type;
		type.kind = VNScriptDataType::NATIVE;
		type.builtin_type = Variant::OBJECT;
		type.native_type = StringName(p_class);
		return type;
	}
	static VNScriptDataType array_of(const VNScriptDataType &p_element) {
		VNScriptDataType type = builtin(Variant::ARRAY);
		type.container_element_types.push_back(p_element);
		return type;
	}
	static VNScriptDataType dictionary_of(const VNScriptDataType &p_key, const VNScriptDataType &p_value) {
		VNScriptDataType type = builtin(Variant::DICTIONARY);
		type.container_element_types.push_back(p_key);
		type.container_element_types.push_back(p_value);
		return type;
	}

	struct FunctionDeleter {
		void operator()(VNScriptFunction *p_function) const { memdelete(p_function); }
	};
	typedef std::unique_ptr<VNScriptFunction, FunctionDeleter> FunctionPtr;

	// One function under construction.
	struct Gen {
		VNScriptByteCodeGenerator g;

		explicit Gen(const VNScriptDataType &p_return_type = VNScriptDataType()) {
			g.begin_function(nullptr, StringName("generated"), false, Variant(), p_return_type);
		}
		A param(const char *p_name, const VNScriptDataType &p_type = VNScriptDataType(), bool p_optional = false) {
			return A(A::FUNCTION_PARAMETER, g.declare_parameter(StringName(p_name), p_optional, p_type), p_type);
		}
		A local(const char *p_name, const VNScriptDataType &p_type = VNScriptDataType()) {
			return A(A::LOCAL_VARIABLE, g.declare_local(StringName(p_name), p_type), p_type);
		}
		// Literals are typed by their value, objects stay untyped.
		A k(const Variant &p_value) {
			const VNScriptDataType type = p_value.get_type() == Variant::OBJECT ? VNScriptDataType() : builtin(p_value.get_type());
			return A(A::CONSTANT, g.intern_constant(p_value), type);
		}
		A temp(const VNScriptDataType &p_type = VNScriptDataType()) {
			return A(A::TEMPORARY, g.acquire_temporary(p_type), p_type);
		}
		// The code written so far.
		std::vector<int> code() const {
			const Vector<int> &words = g.get_code();
			return std::vector<int>(words.ptr(), words.ptr() + words.size());
		}
		FunctionPtr finish() { return FunctionPtr(g.finish_function()); }
	};

	static std::vector<int> code_of(const VNScriptFunction *p_function) {
		return std::vector<int>(p_function->code.ptr(), p_function->code.ptr() + p_function->code.size());
	}

	static int constant_word(int p_index) {
		return p_index | (F::ADDR_TYPE_CONSTANT << F::ADDR_BITS);
	}

	static Variant run(VNScriptFunction *p_function, std::vector<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError error;
		const Variant result = p_function->call(nullptr, pointers.data(), int(pointers.size()), error);
		if (r_error != nullptr) {
			*r_error = error;
		}
		return result;
	}

	// The engine's error reports as "error|message" lines.
	static std::vector<std::string> reports(const ErrorCapture &p_capture) {
		std::vector<std::string> out;
		for (const ErrorReport &report : p_capture.reports) {
			out.push_back(report.error + "|" + report.message);
		}
		return out;
	}

	VNScriptLanguage *language = nullptr;

	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		language = VNScriptLanguage::get_singleton();
		language->init();
	}
	void TearDown() override {
		language->set_track_call_stack(false);
		language->set_track_locals(false);
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

} // namespace vnscript_codegen_test
