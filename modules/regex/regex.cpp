#include "modules/regex/regex.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

namespace {

// PCRE2's allocations go through the engine's allocator.
void *regex_alloc(PCRE2_SIZE p_size, void *) {
	return Memory::alloc_static(p_size);
}

void regex_free(void *p_ptr, void *) {
	if (p_ptr) {
		Memory::free_static(p_ptr);
	}
}

} // namespace

RegEx::RegEx() {
	general_ctx = pcre2_general_context_create(&regex_alloc, &regex_free, nullptr);
}

RegEx::~RegEx() {
	_free_code();
	pcre2_general_context_free(general_ctx);
}

void RegEx::_free_code() {
	if (code) {
		pcre2_code_free(code);
		code = nullptr;
	}
}

Error RegEx::compile(const String &p_pattern, bool p_show_error) {
	pattern = p_pattern;
	_free_code();

	static const char32_t empty = 0;
	const PCRE2_SPTR source = pattern.is_empty() ? reinterpret_cast<PCRE2_SPTR>(&empty) : reinterpret_cast<PCRE2_SPTR>(pattern.ptr());
	int error_code = 0;
	PCRE2_SIZE offset = 0;
	pcre2_compile_context *compile_ctx = pcre2_compile_context_create(general_ctx);
	code = pcre2_compile(source, pattern.length(), PCRE2_DUPNAMES, &error_code, &offset, compile_ctx);
	pcre2_compile_context_free(compile_ctx);

	if (code == nullptr) {
		if (p_show_error) {
			PCRE2_UCHAR text[256];
			const int length = pcre2_get_error_message(error_code, text, 256);
			String message = String::num_int64(int64_t(offset)) + ": ";
			if (length > 0) {
				message += String(reinterpret_cast<const char32_t *>(text));
			}
			// Named after the module's source, whatever file this is built from.
			report_error("compile", "modules/regex/regex", 200, message.utf8().get_data(), nullptr);
		}
		return FAILED;
	}
	return OK;
}

Ref<RegEx> RegEx::create_from_string(const String &p_pattern, bool p_show_error) {
	Ref<RegEx> regex;
	regex = Ref<RegEx>::instantiate();
	regex->compile(p_pattern, p_show_error);
	return regex;
}

Ref<RegEx> RegEx::_create_from_string_bind_compat(const String &p_pattern) {
	return create_from_string(p_pattern, true);
}

Error RegEx::_compile_bind_compat(const String &p_pattern) {
	return compile(p_pattern, true);
}

void RegEx::_bind_methods() {
	ClassDB::bind_static_method<RegEx>(D_METHOD("create_from_string"), &RegEx::create_from_string, true);
	ClassDB::bind_method(D_METHOD("compile"), &RegEx::compile, true);
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_static_method_bind<RegEx>(&RegEx::_create_from_string_bind_compat), true, "create_from_string", nullptr, 0);
	ClassDB::bind_compatibility_method(D_METHOD("compile"), &RegEx::_compile_bind_compat);
}
