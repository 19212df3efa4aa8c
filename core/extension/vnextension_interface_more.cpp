// The XML, file, worker-pool, packed-array, array and dictionary entries of
// the function table, and the object entries that ask an object about its
// class or its script.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/io/file_access.h"
#include "core/io/xml_parser.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// --- XML, file and worker pool ---------------------------------------------------------

int64_t vnextension_xml_parser_open_buffer(XMLParser *p_parser, const uint8_t *p_buffer, uint64_t p_size) {
	return p_parser->_open_buffer(p_buffer, size_t(p_size));
}

uint8_t vnextension_file_access_store_buffer(FileAccess *p_file, const uint8_t *p_src, uint64_t p_length) {
	return p_file->store_buffer(p_src, p_length);
}

uint64_t vnextension_file_access_get_buffer(const FileAccess *p_file, uint8_t *p_dst, uint64_t p_length) {
	return uint64_t(p_file->get_buffer(p_dst, p_length));
}

int64_t vnextension_worker_thread_pool_add_native_group_task(WorkerThreadPool *p_pool, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, uint8_t p_high_priority, const String *p_description) {
	return p_pool->add_function_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority, *p_description);
}

int64_t vnextension_worker_thread_pool_add_native_task(WorkerThreadPool *p_pool, void (*p_func)(void *), void *p_userdata, uint8_t p_high_priority, const String *p_description) {
	return p_pool->add_native_task(p_func, p_userdata, p_high_priority, *p_description);
}

// --- Packed arrays ---------------------------------------------------------------------

// Out-of-range indices give null without a report: the library checks the
// result instead of the engine printing for it.
template <typename T>
static T *packed_array_index(Vector<T> *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= int64_t(p_self->size())) {
		return nullptr;
	}
	return p_self->ptrw() + p_index;
}

template <typename T>
static const T *packed_array_index_const(const Vector<T> *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= int64_t(p_self->size())) {
		return nullptr;
	}
	return p_self->ptr() + p_index;
}

#define VNEXTENSION_PACKED_ARRAY_INDEX(m_kind, m_type)                                                                      \
	m_type *vnextension_packed_##m_kind##_array_operator_index(Vector<m_type> *p_self, int64_t p_index) {                   \
		return packed_array_index(p_self, p_index);                                                                         \
	}                                                                                                                       \
	const m_type *vnextension_packed_##m_kind##_array_operator_index_const(const Vector<m_type> *p_self, int64_t p_index) { \
		return packed_array_index_const(p_self, p_index);                                                                   \
	}

VNEXTENSION_PACKED_ARRAYS(VNEXTENSION_PACKED_ARRAY_INDEX)
#undef VNEXTENSION_PACKED_ARRAY_INDEX

// --- Arrays and dictionaries -----------------------------------------------------------

Variant *vnextension_array_operator_index(Array *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return &p_self->operator[](int(p_index));
}

const Variant *vnextension_array_operator_index_const(const Array *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return &p_self->operator[](int(p_index));
}

// Assignment shares the other array's data, and leaves an array given itself
// (or its own data) alone.
void vnextension_array_ref(Array *p_self, const Array *p_from) {
	*p_self = *p_from;
}

void vnextension_array_set_typed(Array *p_self, int32_t p_type, const StringName *p_class_name, const Variant *p_script) {
	p_self->set_typed(uint32_t(p_type), *p_class_name, *p_script);
}

Variant *vnextension_dictionary_operator_index(Dictionary *p_self, const Variant *p_key) {
	return &p_self->operator[](*p_key);
}

const Variant *vnextension_dictionary_operator_index_const(const Dictionary *p_self, const Variant *p_key) {
	return &p_self->operator[](*p_key);
}

void vnextension_dictionary_set_typed(Dictionary *p_self, int32_t p_key_type, const StringName *p_key_class_name, const Variant *p_key_script, int32_t p_value_type, const StringName *p_value_class_name, const Variant *p_value_script) {
	p_self->set_typed(uint32_t(p_key_type), *p_key_class_name, *p_key_script, uint32_t(p_value_type), *p_value_class_name, *p_value_script);
}

// --- Objects ---------------------------------------------------------------------------

uint8_t vnextension_object_get_class_name(const Object *p_object, const void *p_library, StringName *r_class_name) {
	if (p_object == nullptr) {
		return false;
	}
	memnew_placement(r_class_name, StringName(p_object->get_class_name_for_extension(p_library)));
	return true;
}

Object *vnextension_object_cast_to(Object *p_object, void *p_class_tag) {
	if (p_object == nullptr) {
		return nullptr;
	}
	return p_object->is_class_ptr(p_class_tag) ? p_object : nullptr;
}

uint8_t vnextension_object_has_script_method(const Object *p_object, const StringName *p_method) {
	ScriptInstance *instance = p_object->get_script_instance();
	return instance != nullptr && instance->has_method(*p_method);
}

void vnextension_object_call_script_method(Object *p_object, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error) {
	memnew_placement(r_return, Variant);
	if (!vnextension_argument_count_fits(p_argument_count, r_error)) {
		return;
	}
	Callable::CallError ce;
	*r_return = p_object->callp(*p_method, p_args, int(p_argument_count), ce);
	vnextension_copy_call_error(ce, r_error);
}
