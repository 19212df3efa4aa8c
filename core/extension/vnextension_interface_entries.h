#pragma once

// Entries of the function table defined outside the unit that registers
// them; each is registered under its name without the prefix.

#include "core/extension/vnextension_interface.h"
#include "core/typedefs.h"
#include "core/variant/callable.h"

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

// XML, file, worker-pool, packed-array, array and dictionary entries.
class Array;
class Dictionary;
class FileAccess;
class WorkerThreadPool;
class XMLParser;
struct Color;
struct Vector2;
struct Vector3;
struct Vector4;
template <typename T>
class Vector;

int64_t vnextension_xml_parser_open_buffer(XMLParser *p_parser, const uint8_t *p_buffer, uint64_t p_size);
uint8_t vnextension_file_access_store_buffer(FileAccess *p_file, const uint8_t *p_src, uint64_t p_length);
uint64_t vnextension_file_access_get_buffer(const FileAccess *p_file, uint8_t *p_dst, uint64_t p_length);
int64_t vnextension_worker_thread_pool_add_native_group_task(WorkerThreadPool *p_pool, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, uint8_t p_high_priority, const String *p_description);
int64_t vnextension_worker_thread_pool_add_native_task(WorkerThreadPool *p_pool, void (*p_func)(void *), void *p_userdata, uint8_t p_high_priority, const String *p_description);

// The packed-array kinds with their element types, in registration order.
#define VNEXTENSION_PACKED_ARRAYS(m_item) \
	m_item(byte, uint8_t)                \
	m_item(color, Color)                 \
	m_item(float32, float)               \
	m_item(float64, double)              \
	m_item(int32, int32_t)               \
	m_item(int64, int64_t)               \
	m_item(string, String)               \
	m_item(vector2, Vector2)             \
	m_item(vector3, Vector3)             \
	m_item(vector4, Vector4)

#define VNEXTENSION_DECLARE_PACKED_ARRAY_INDEX(m_kind, m_type)                                     \
	m_type *vnextension_packed_##m_kind##_array_operator_index(Vector<m_type> *p_self, int64_t p_index); \
	const m_type *vnextension_packed_##m_kind##_array_operator_index_const(const Vector<m_type> *p_self, int64_t p_index);
VNEXTENSION_PACKED_ARRAYS(VNEXTENSION_DECLARE_PACKED_ARRAY_INDEX)
#undef VNEXTENSION_DECLARE_PACKED_ARRAY_INDEX

Variant *vnextension_array_operator_index(Array *p_self, int64_t p_index);
const Variant *vnextension_array_operator_index_const(const Array *p_self, int64_t p_index);
void vnextension_array_ref(Array *p_self, const Array *p_from);
void vnextension_array_set_typed(Array *p_self, int32_t p_type, const StringName *p_class_name, const Variant *p_script);
Variant *vnextension_dictionary_operator_index(Dictionary *p_self, const Variant *p_key);
const Variant *vnextension_dictionary_operator_index_const(const Dictionary *p_self, const Variant *p_key);
void vnextension_dictionary_set_typed(Dictionary *p_self, int32_t p_key_type, const StringName *p_key_class_name, const Variant *p_key_script, int32_t p_value_type, const StringName *p_value_class_name, const Variant *p_value_script);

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
// The record a library hands the binding entries: the object's own callbacks
// record, so it reaches the object unconverted.
typedef InstanceBindingCallbacks VNExtensionInstanceBindingCallbacks;
struct VNExtensionCallError;
template <typename T>
class Ref;

void vnextension_object_method_bind_call(MethodBind *p_method_bind, Object *p_instance, const Variant **p_args, int64_t p_arg_count, Variant *r_return, VNExtensionCallError *r_error);
void vnextension_object_method_bind_ptrcall(MethodBind *p_method_bind, Object *p_instance, const void **p_args, void *r_ret);
Object *vnextension_global_get_singleton(const StringName *p_name);
void *vnextension_object_get_instance_binding(Object *p_object, void *p_token, const VNExtensionInstanceBindingCallbacks *p_callbacks);
void vnextension_object_set_instance_binding(Object *p_object, void *p_token, void *p_binding, const VNExtensionInstanceBindingCallbacks *p_callbacks);
void vnextension_object_free_instance_binding(Object *p_object, void *p_token);
Object *vnextension_object_get_instance_from_id(uint64_t p_id);
uint8_t vnextension_object_get_class_name(const Object *p_object, const void *p_library, StringName *r_class_name);
Object *vnextension_object_cast_to(Object *p_object, void *p_class_tag);
uint8_t vnextension_object_has_script_method(const Object *p_object, const StringName *p_method);
void vnextension_object_call_script_method(Object *p_object, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error);
Object *vnextension_ref_get_object(const Ref<RefCounted> *p_ref);
void vnextension_ref_set_object(Ref<RefCounted> *p_ref, Object *p_object);

// Script instance entries.
class Array;
class Dictionary;
class ScriptInstance;
struct VNExtensionScriptInstanceRecord;
struct VNExtensionScriptInstanceRecord2;
struct VNExtensionScriptInstanceRecord3;
ScriptInstance *vnextension_script_instance_create(const VNExtensionScriptInstanceRecord *p_info, void *p_data);
ScriptInstance *vnextension_script_instance_create2(const VNExtensionScriptInstanceRecord2 *p_info, void *p_data);
ScriptInstance *vnextension_script_instance_create3(const VNExtensionScriptInstanceRecord3 *p_info, void *p_data);
ScriptInstance *vnextension_placeholder_script_instance_create(Object *p_language, Object *p_script, Object *p_owner);
void vnextension_placeholder_script_instance_update(ScriptInstance *p_placeholder, const Array *p_properties, const Dictionary *p_values);
void *vnextension_object_get_script_instance(const Object *p_object, Object *p_language);
void vnextension_object_set_script_instance(Object *p_object, ScriptInstance *p_script_instance);

// Shared by the entries that call: copies an engine call result into the
// library's record (which may be null), and refuses an argument count that
// would not survive the narrowing to int.
void vnextension_copy_call_error(const Callable::CallError &p_error, VNExtensionCallError *r_error);
bool vnextension_argument_count_fits(int64_t p_count, VNExtensionCallError *r_error);

// Variant entries.
void vnextension_variant_new_copy(Variant *r_dest, const Variant *p_src);
void vnextension_variant_new_nil(Variant *r_dest);
void vnextension_variant_destroy(Variant *p_self);
void vnextension_variant_call(Variant *p_self, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error);
void vnextension_variant_call_static(int32_t p_type, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error);
void vnextension_variant_evaluate(int32_t p_operator, const Variant *p_a, const Variant *p_b, Variant *r_return, uint8_t *r_valid);
void vnextension_variant_construct(int32_t p_type, Variant *r_base, const Variant **p_args, int64_t p_argument_count, VNExtensionCallError *r_error);
void vnextension_variant_set(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid);
void vnextension_variant_set_named(Variant *p_self, const StringName *p_name, const Variant *p_value, uint8_t *r_valid);
void vnextension_variant_set_keyed(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid);
void vnextension_variant_set_indexed(Variant *p_self, int64_t p_index, const Variant *p_value, uint8_t *r_valid, uint8_t *r_oob);
void vnextension_variant_get(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid);
void vnextension_variant_get_named(const Variant *p_self, const StringName *p_name, Variant *r_ret, uint8_t *r_valid);
void vnextension_variant_get_keyed(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid);
void vnextension_variant_get_indexed(const Variant *p_self, int64_t p_index, Variant *r_ret, uint8_t *r_valid, uint8_t *r_oob);
uint8_t vnextension_variant_has_key(const Variant *p_self, const Variant *p_key, uint8_t *r_valid);
uint8_t vnextension_variant_iter_init(const Variant *p_self, Variant *r_iter, uint8_t *r_valid);
uint8_t vnextension_variant_iter_next(const Variant *p_self, Variant *r_iter, uint8_t *r_valid);
void vnextension_variant_iter_get(const Variant *p_self, Variant *r_iter, Variant *r_ret, uint8_t *r_valid);
int64_t vnextension_variant_hash(const Variant *p_self);
int64_t vnextension_variant_recursive_hash(const Variant *p_self, int32_t p_recursion_count);
uint8_t vnextension_variant_hash_compare(const Variant *p_self, const Variant *p_other);
uint8_t vnextension_variant_booleanize(const Variant *p_self);
void vnextension_variant_duplicate(const Variant *p_self, Variant *r_ret, uint8_t p_deep);
void vnextension_variant_stringify(const Variant *p_self, String *r_ret);
int32_t vnextension_variant_get_type(const Variant *p_self);
uint8_t vnextension_variant_has_method(const Variant *p_self, const StringName *p_method);
uint8_t vnextension_variant_has_member(int32_t p_type, const StringName *p_member);
uint64_t vnextension_variant_get_object_instance_id(const Variant *p_self);
void vnextension_variant_get_type_name(int32_t p_type, String *r_name);
uint8_t vnextension_variant_can_convert(int32_t p_from, int32_t p_to);
uint8_t vnextension_variant_can_convert_strict(int32_t p_from, int32_t p_to);
void vnextension_variant_get_constant_value(int32_t p_type, const StringName *p_constant, Variant *r_ret);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_operator_evaluator(int32_t p_operator, int32_t p_type_a, int32_t p_type_b);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_builtin_method(int32_t p_type, const StringName *p_method, int64_t p_hash);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_constructor(int32_t p_type, int32_t p_constructor);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_destructor(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_setter(int32_t p_type, const StringName *p_member);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_getter(int32_t p_type, const StringName *p_member);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_indexed_setter(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_indexed_getter(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_setter(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_getter(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_checker(int32_t p_type);
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_utility_function(const StringName *p_function, int64_t p_hash);
VNExtensionVariantFromTypeConstructorFunc vnextension_get_variant_from_type_constructor(int32_t p_type);
VNExtensionTypeFromVariantConstructorFunc vnextension_get_variant_to_type_constructor(int32_t p_type);
VNExtensionVariantInternalGetter vnextension_variant_get_ptr_internal_getter(int32_t p_type);

// Custom callable entries.
class Callable;
void vnextension_callable_custom_create(Callable *r_callable, const VNExtensionCallableCustomRecord *p_record);
void vnextension_callable_custom_create2(Callable *r_callable, const VNExtensionCallableCustomRecord2 *p_record);
void *vnextension_callable_custom_get_userdata(const Callable *p_callable, void *p_token);

// Class database, editor and image entries.
class Image;
Object *vnextension_classdb_construct_object(const StringName *p_class_name);
Object *vnextension_classdb_construct_object2(const StringName *p_class_name);
MethodBind *vnextension_classdb_get_method_bind(const StringName *p_class_name, const StringName *p_method_name, int64_t p_hash);
void *vnextension_classdb_get_class_tag(const StringName *p_class_name);
void vnextension_editor_add_plugin(const StringName *p_class_name);
void vnextension_editor_remove_plugin(const StringName *p_class_name);
void vnextension_editor_help_load_xml_from_utf8_chars(const char *p_data);
void vnextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, int64_t p_size);
uint8_t *vnextension_image_ptrw(Image *p_image);
const uint8_t *vnextension_image_ptr(Image *p_image);
