#pragma once

// Entries of the function table defined outside the unit that registers
// them; each is registered under its name without the prefix.

#include "core/typedefs.h"

#include <cstdint>

class String;
class StringName;

void vnextension_string_new_with_latin1_chars(String *r_dest, const char *p_contents);
void vnextension_string_new_with_utf8_chars(String *r_dest, const char *p_contents);
void vnextension_string_new_with_utf16_chars(String *r_dest, const char16_t *p_contents);
void vnextension_string_new_with_utf32_chars(String *r_dest, const char32_t *p_contents);
void vnextension_string_new_with_latin1_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size);
void vnextension_string_new_with_utf8_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size);
int64_t vnextension_string_new_with_utf8_chars_and_len2(String *r_dest, const char *p_contents, int64_t p_size);
void vnextension_string_new_with_utf16_chars_and_len(String *r_dest, const char16_t *p_contents, int64_t p_size);
int64_t vnextension_string_new_with_utf16_chars_and_len2(String *r_dest, const char16_t *p_contents, int64_t p_size, bool p_default_little_endian);
void vnextension_string_new_with_utf32_chars_and_len(String *r_dest, const char32_t *p_contents, int64_t p_size);
int64_t vnextension_string_to_latin1_chars(const String *p_self, char *r_text, int64_t p_max_write_length);
int64_t vnextension_string_to_utf8_chars(const String *p_self, char *r_text, int64_t p_max_write_length);
int64_t vnextension_string_to_utf16_chars(const String *p_self, char16_t *r_text, int64_t p_max_write_length);
int64_t vnextension_string_to_utf32_chars(const String *p_self, char32_t *r_text, int64_t p_max_write_length);
char32_t *vnextension_string_operator_index(String *p_self, int64_t p_index);
const char32_t *vnextension_string_operator_index_const(const String *p_self, int64_t p_index);
void vnextension_string_operator_plus_eq_string(String *p_self, const String *p_b);
void vnextension_string_operator_plus_eq_char(String *p_self, char32_t p_char);
void vnextension_string_operator_plus_eq_cstr(String *p_self, const char *p_text);
void vnextension_string_operator_plus_eq_wcstr(String *p_self, const char16_t *p_text);
void vnextension_string_operator_plus_eq_c32str(String *p_self, const char32_t *p_text);
int64_t vnextension_string_resize(String *p_self, int64_t p_size);
void vnextension_string_name_new_with_utf8_chars_and_len(StringName *r_dest, const char *p_contents, int64_t p_size);

// Wide text crosses as UTF-16, as on the platforms whose wide characters
// are 16 bits.
#define vnextension_string_new_with_wide_chars vnextension_string_new_with_utf16_chars
#define vnextension_string_new_with_wide_chars_and_len vnextension_string_new_with_utf16_chars_and_len
#define vnextension_string_to_wide_chars vnextension_string_to_utf16_chars

class MethodBind;
class Object;
class RefCounted;
class Variant;
struct InstanceBindingCallbacks;
struct VNExtensionCallError;
template <typename T>
class Ref;

void vnextension_object_method_bind_call(MethodBind *p_method_bind, Object *p_instance, const Variant **p_args, int64_t p_arg_count, Variant *r_return, VNExtensionCallError *r_error);
void vnextension_object_method_bind_ptrcall(MethodBind *p_method_bind, Object *p_instance, const void **p_args, void *r_ret);
Object *vnextension_global_get_singleton(const StringName *p_name);
void *vnextension_object_get_instance_binding(Object *p_object, void *p_token, const InstanceBindingCallbacks *p_callbacks);
void vnextension_object_set_instance_binding(Object *p_object, void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
void vnextension_object_free_instance_binding(Object *p_object, void *p_token);
Object *vnextension_object_get_instance_from_id(uint64_t p_id);
Object *vnextension_ref_get_object(const Ref<RefCounted> *p_ref);
void vnextension_ref_set_object(Ref<RefCounted> *p_ref, Object *p_object);
