// Class database, editor and image entries of the function table.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/extension/vnextension_legacy_hashes.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"

Object *vnextension_classdb_construct_object(const StringName *p_class_name) {
	return ClassDB::_instantiate_internal(*p_class_name, true, true);
}

Object *vnextension_classdb_construct_object2(const StringName *p_class_name) {
	return ClassDB::instantiate_without_postinit(*p_class_name);
}

// A hash with any upper bit set matches no bind directly (binds hash to 32
// bits), but its low half may still be an old hash of the method.
static MethodBind *find_bind(const StringName &p_class, const StringName &p_method, int64_t p_hash, bool &r_exists) {
	MethodBind *bind = ClassDB::get_method_with_compatibility(p_class, p_method, uint32_t(p_hash), &r_exists);
	return (uint64_t(p_hash) >> 32) == 0 ? bind : nullptr;
}

MethodBind *vnextension_classdb_get_method_bind(const StringName *p_class_name, const StringName *p_method_name, int64_t p_hash) {
	const StringName class_name = *p_class_name;
	const StringName method_name = *p_method_name;
	bool exists = false;
	MethodBind *mb = find_bind(class_name, method_name, p_hash, exists);
	if (mb == nullptr && exists) {
		uint32_t current_hash = 0;
		if (VNExtensionLegacyHashes::find_current_hash(class_name, method_name, uint32_t(p_hash), &current_hash)) {
			mb = find_bind(class_name, method_name, current_hash, exists);
		}
		if (mb == nullptr) {
			ERR_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", class_name, method_name));
			return nullptr;
		}
	}
	ERR_FAIL_NULL_V(mb, nullptr);
	return mb;
}

void *vnextension_classdb_get_class_tag(const StringName *p_class_name) {
	return ClassDB::get_class_tag(*p_class_name);
}

// The editor is not part of this runtime: these accept any arguments and do
// nothing.
void vnextension_editor_add_plugin(const StringName *p_class_name) {
	VN_UNUSED(p_class_name);
}

void vnextension_editor_remove_plugin(const StringName *p_class_name) {
	VN_UNUSED(p_class_name);
}

void vnextension_editor_help_load_xml_from_utf8_chars(const char *p_data) {
	VN_UNUSED(p_data);
}

void vnextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, int64_t p_size) {
	VN_UNUSED(p_data);
	VN_UNUSED(p_size);
}

uint8_t *vnextension_image_ptrw(Image *p_image) {
	return p_image->ptrw();
}

const uint8_t *vnextension_image_ptr(Image *p_image) {
	return p_image->ptr();
}
