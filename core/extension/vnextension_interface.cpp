// The general entries of the function table. Each entry is a plain C-callable
// function named after its interface name; one list registers them all.

#include "core/extension/vnextension_interface.h"

#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface_entries.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/binder_common.h"
#include "core/variant/variant_internal.h"

#include <cstdlib>

// --- Version ---------------------------------------------------------------------------

static const char *const vnextension_build_hash = "4f2c7e0b9a1d83c65e07b4f1a2d9c8e3b6a05f17";

static void vnextension_get_vantor_version(VNExtensionVersion *r_version) {
	r_version->major = VNEXTENSION_VERSION_MAJOR;
	r_version->minor = VNEXTENSION_VERSION_MINOR;
	r_version->patch = VNEXTENSION_VERSION_PATCH;
	r_version->string = VNEXTENSION_VERSION_STRING;
}

static void vnextension_get_vantor_version2(VNExtensionVersion2 *r_version) {
	r_version->major = VNEXTENSION_VERSION_MAJOR;
	r_version->minor = VNEXTENSION_VERSION_MINOR;
	r_version->patch = VNEXTENSION_VERSION_PATCH;
	r_version->hex = VNEXTENSION_VERSION_HEX;
	r_version->status = "stable";
	r_version->build = "official";
	r_version->hash = vnextension_build_hash;
	r_version->timestamp = 0;
	r_version->string = VNEXTENSION_VERSION_STRING;
}

// --- Memory ----------------------------------------------------------------------------

static void *vnextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

static void *vnextension_mem_realloc(void *p_ptr, size_t p_bytes) {
	return Memory::realloc_static(p_ptr, p_bytes, false);
}

static void vnextension_mem_free(void *p_ptr) {
	Memory::free_static(p_ptr, false);
}

static void *vnextension_mem_alloc2(size_t p_bytes, bool p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align);
}

// The engine allocator writes a padded block's size word only once the
// resize has succeeded, so a failure leaves the caller's block untouched.
static void *vnextension_mem_realloc2(void *p_ptr, size_t p_bytes, bool p_pad_align) {
	return Memory::realloc_static(p_ptr, p_bytes, p_pad_align);
}

static void vnextension_mem_free2(void *p_ptr, bool p_pad_align) {
	Memory::free_static(p_ptr, p_pad_align);
}

// --- Printing --------------------------------------------------------------------------

template <int TYPE>
static void vnextension_print_plain(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, bool p_editor_notify) {
	report_error_brief(p_function, p_file, p_line, p_description, p_editor_notify, TYPE);
}

template <int TYPE>
static void vnextension_print_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, bool p_editor_notify) {
	report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, TYPE);
}

#define vnextension_print_error vnextension_print_plain<ERR_HANDLER_ERROR>
#define vnextension_print_error_with_message vnextension_print_with_message<ERR_HANDLER_ERROR>
#define vnextension_print_warning vnextension_print_plain<ERR_HANDLER_WARNING>
#define vnextension_print_warning_with_message vnextension_print_with_message<ERR_HANDLER_WARNING>
#define vnextension_print_script_error vnextension_print_plain<ERR_HANDLER_SCRIPT>
#define vnextension_print_script_error_with_message vnextension_print_with_message<ERR_HANDLER_SCRIPT>

static uint64_t vnextension_get_native_struct_size(const StringName *p_name) {
	return ClassDB::get_native_struct_size(*p_name);
}

// --- Strings ---------------------------------------------------------------------------

static void vnextension_string_name_new_with_latin1_chars(StringName *r_dest, const char *p_contents, uint8_t p_is_static) {
	memnew_placement(r_dest, StringName(p_contents, p_is_static != 0));
}

static void vnextension_string_name_new_with_utf8_chars(StringName *r_dest, const char *p_contents) {
	memnew_placement(r_dest, StringName(String::utf8(p_contents)));
}

// --- Objects ---------------------------------------------------------------------------

static void vnextension_object_destroy(Object *p_object) {
	memdelete(p_object);
}

static void vnextension_object_set_instance(Object *p_object, const StringName *p_class_name, void *p_instance) {
	ClassDB::set_object_extension_instance(p_object, *p_class_name, p_instance);
}

static uint64_t vnextension_object_get_instance_id(const Object *p_object) {
	return uint64_t(p_object->get_instance_id());
}


// The general entries, in their registration order.
#define VNEXTENSION_GENERAL_FUNCTIONS(m_item)         \
	m_item(get_vantor_version)                        \
	m_item(get_vantor_version2)                       \
	m_item(mem_alloc)                                 \
	m_item(mem_realloc)                               \
	m_item(mem_free)                                  \
	m_item(mem_alloc2)                                \
	m_item(mem_realloc2)                              \
	m_item(mem_free2)                                 \
	m_item(print_error)                               \
	m_item(print_error_with_message)                  \
	m_item(print_warning)                             \
	m_item(print_warning_with_message)                \
	m_item(print_script_error)                        \
	m_item(print_script_error_with_message)           \
	m_item(get_native_struct_size)                    \
	m_item(variant_new_copy)                  \
	m_item(variant_new_nil)                   \
	m_item(variant_destroy)                   \
	m_item(variant_call)                      \
	m_item(variant_call_static)               \
	m_item(variant_evaluate)                  \
	m_item(variant_set)                       \
	m_item(variant_set_named)                 \
	m_item(variant_set_keyed)                 \
	m_item(variant_set_indexed)               \
	m_item(variant_get)                       \
	m_item(variant_get_named)                 \
	m_item(variant_get_keyed)                 \
	m_item(variant_get_indexed)               \
	m_item(variant_iter_init)                 \
	m_item(variant_iter_next)                 \
	m_item(variant_iter_get)                  \
	m_item(variant_hash)                      \
	m_item(variant_recursive_hash)            \
	m_item(variant_hash_compare)              \
	m_item(variant_booleanize)                \
	m_item(variant_duplicate)                 \
	m_item(variant_stringify)                 \
	m_item(variant_get_type)                  \
	m_item(variant_has_method)                \
	m_item(variant_has_member)                \
	m_item(variant_has_key)                   \
	m_item(variant_get_object_instance_id)    \
	m_item(variant_get_type_name)             \
	m_item(variant_can_convert)               \
	m_item(variant_can_convert_strict)        \
	m_item(get_variant_from_type_constructor) \
	m_item(get_variant_to_type_constructor)   \
	m_item(variant_get_ptr_internal_getter)   \
	m_item(variant_get_ptr_operator_evaluator)\
	m_item(variant_get_ptr_builtin_method)    \
	m_item(variant_get_ptr_constructor)       \
	m_item(variant_get_ptr_destructor)        \
	m_item(variant_construct)                 \
	m_item(variant_get_ptr_setter)            \
	m_item(variant_get_ptr_getter)            \
	m_item(variant_get_ptr_indexed_setter)    \
	m_item(variant_get_ptr_indexed_getter)    \
	m_item(variant_get_ptr_keyed_setter)      \
	m_item(variant_get_ptr_keyed_getter)      \
	m_item(variant_get_ptr_keyed_checker)     \
	m_item(variant_get_constant_value)        \
	m_item(variant_get_ptr_utility_function)  \
	m_item(string_new_with_latin1_chars)              \
	m_item(string_new_with_utf8_chars)                \
	m_item(string_new_with_utf16_chars)               \
	m_item(string_new_with_utf32_chars)               \
	m_item(string_new_with_wide_chars)                \
	m_item(string_new_with_latin1_chars_and_len)      \
	m_item(string_new_with_utf8_chars_and_len)        \
	m_item(string_new_with_utf8_chars_and_len2)       \
	m_item(string_new_with_utf16_chars_and_len)       \
	m_item(string_new_with_utf16_chars_and_len2)      \
	m_item(string_new_with_utf32_chars_and_len)       \
	m_item(string_new_with_wide_chars_and_len)        \
	m_item(string_to_latin1_chars)                    \
	m_item(string_to_utf8_chars)                      \
	m_item(string_to_utf16_chars)                     \
	m_item(string_to_utf32_chars)                     \
	m_item(string_to_wide_chars)                      \
	m_item(string_operator_index)                     \
	m_item(string_operator_index_const)               \
	m_item(string_operator_plus_eq_string)            \
	m_item(string_operator_plus_eq_char)              \
	m_item(string_operator_plus_eq_cstr)              \
	m_item(string_operator_plus_eq_wcstr)             \
	m_item(string_operator_plus_eq_c32str)            \
	m_item(string_resize)                             \
	m_item(string_name_new_with_latin1_chars)         \
	m_item(string_name_new_with_utf8_chars)           \
	m_item(string_name_new_with_utf8_chars_and_len)   \
	m_item(xml_parser_open_buffer) \
	m_item(file_access_store_buffer) \
	m_item(file_access_get_buffer) \
	m_item(worker_thread_pool_add_native_group_task) \
	m_item(worker_thread_pool_add_native_task) \
	m_item(packed_byte_array_operator_index) \
	m_item(packed_byte_array_operator_index_const) \
	m_item(packed_color_array_operator_index) \
	m_item(packed_color_array_operator_index_const) \
	m_item(packed_float32_array_operator_index) \
	m_item(packed_float32_array_operator_index_const) \
	m_item(packed_float64_array_operator_index) \
	m_item(packed_float64_array_operator_index_const) \
	m_item(packed_int32_array_operator_index) \
	m_item(packed_int32_array_operator_index_const) \
	m_item(packed_int64_array_operator_index) \
	m_item(packed_int64_array_operator_index_const) \
	m_item(packed_string_array_operator_index) \
	m_item(packed_string_array_operator_index_const) \
	m_item(packed_vector2_array_operator_index) \
	m_item(packed_vector2_array_operator_index_const) \
	m_item(packed_vector3_array_operator_index) \
	m_item(packed_vector3_array_operator_index_const) \
	m_item(packed_vector4_array_operator_index) \
	m_item(packed_vector4_array_operator_index_const) \
	m_item(array_operator_index) \
	m_item(array_operator_index_const) \
	m_item(array_ref) \
	m_item(array_set_typed) \
	m_item(dictionary_operator_index) \
	m_item(dictionary_operator_index_const) \
	m_item(dictionary_set_typed) \
	m_item(object_method_bind_call)                   \
	m_item(object_method_bind_ptrcall)                \
	m_item(object_destroy)                            \
	m_item(global_get_singleton)                      \
	m_item(object_get_instance_binding)               \
	m_item(object_set_instance_binding)               \
	m_item(object_free_instance_binding)              \
	m_item(object_set_instance)                       \
	m_item(object_get_class_name) \
	m_item(object_cast_to) \
	m_item(object_get_instance_from_id)               \
	m_item(object_get_instance_id)                    \
	m_item(object_has_script_method) \
	m_item(object_call_script_method) \
	m_item(ref_get_object)                            \
	m_item(ref_set_object)                            \
	m_item(script_instance_create)                    \
	m_item(script_instance_create2)                   \
	m_item(script_instance_create3)                   \
	m_item(placeholder_script_instance_create)        \
	m_item(placeholder_script_instance_update)        \
	m_item(object_get_script_instance)                \
	m_item(object_set_script_instance)                \
	m_item(callable_custom_create)                    \
	m_item(callable_custom_create2)                   \
	m_item(callable_custom_get_userdata)              \
	m_item(classdb_construct_object)                  \
	m_item(classdb_construct_object2)                 \
	m_item(classdb_get_method_bind)                   \
	m_item(classdb_get_class_tag)                     \
	m_item(editor_add_plugin)                         \
	m_item(editor_remove_plugin)                      \
	m_item(editor_help_load_xml_from_utf8_chars)      \
	m_item(editor_help_load_xml_from_utf8_chars_and_len) \
	m_item(image_ptrw)                                \
	m_item(image_ptr)

void vnextension_setup_interface() {
#define VNEXTENSION_REGISTER_GENERAL(m_name) VNExtension::register_interface_function(StringName(#m_name), reinterpret_cast<VNExtensionInterfaceFunctionPtr>(&vnextension_##m_name));
	VNEXTENSION_GENERAL_FUNCTIONS(VNEXTENSION_REGISTER_GENERAL)
#undef VNEXTENSION_REGISTER_GENERAL
}


static const char *const vnextension_general_names[] = {
#define VNEXTENSION_GENERAL_NAME(m_name) #m_name,
	VNEXTENSION_GENERAL_FUNCTIONS(VNEXTENSION_GENERAL_NAME)
#undef VNEXTENSION_GENERAL_NAME
};

const char *const *vnextension_interface_names(int &r_count) {
	static Vector<const char *> names;
	if (names.is_empty()) {
		for (const char *name : vnextension_general_names) {
			names.push_back(name);
		}
		for (int i = 0; i < vnextension_specific_name_count; i++) {
			names.push_back(vnextension_specific_names[i]);
		}
	}
	r_count = int(names.size());
	return names.ptr();
}
