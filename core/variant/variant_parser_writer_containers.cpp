#include "core/variant/variant_parser.h"

#include "core/object/script_language.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_parser_objects.h"

namespace variant_writer_containers {

typedef VariantWriter::StoreFunc StoreFunc;
typedef VariantWriter::ResourceRefFunc ResourceRefFunc;

// Dictionary keys in the writer's order.
struct KeyLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_a, const Variant &p_b) const { return Variant::string_like_less(p_a, p_b); }
};

// The text naming one typed side of a container.
String element_type_text(uint32_t p_type, const StringName &p_class_name, const Variant &p_script, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, const char *p_error) {
	const Ref<Script> script = p_script;
	if (script.is_valid()) {
		const Ref<Resource> script_resource = p_script;
		String text;
		if (p_resource_ref != nullptr) {
			text = p_resource_ref(p_resource_ref_user, script_resource);
		}
		if (text.is_empty() && script_resource.is_valid() && script_resource->get_path().is_resource_file()) {
			text = VariantWriter::resource_path_reference(script_resource->get_path());
		}
		if (!text.is_empty()) {
			return text;
		}
		ERR_PRINT(p_error);
		return p_class_name;
	}
	if (p_class_name != StringName()) {
		return p_class_name;
	}
	if (p_type != Variant::NIL) {
		return variant_type_name(Variant::Type(p_type));
	}
	return "Variant";
}

} // namespace variant_writer_containers

String VariantWriter::resource_path_reference(const String &p_path) {
	const String uid_text = variant_text_objects::path_uid_text(p_path);
	const String quoted_path = quoted_text(p_path, true);
	if (!uid_text.is_empty()) {
		return "Resource(\"" + uid_text + "\", " + quoted_path + ")";
	}
	return "Resource(" + quoted_path + ")";
}

bool VariantWriter::WritePath::holds(const WritePath *p_path, const void *p_id) {
	for (const WritePath *link = p_path; link != nullptr; link = link->outer) {
		if (link->id == p_id) {
			return true;
		}
	}
	return false;
}

void VariantWriter::_write_object(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path) {
	if (p_depth > MAX_DEPTH) {
		ERR_PRINT("Max recursion reached");
		p_store(p_store_user, "null");
		return;
	}
	// A null value holds no id worth a lookup.
	const ObjectID id = p_value;
	Object *object = id.is_null() ? nullptr : ObjectDB::get_instance(id);
	if (object == nullptr) {
		p_store(p_store_user, "null");
		return;
	}

	const Ref<Resource> resource = p_value;
	if (resource.is_valid()) {
		String text;
		if (p_resource_ref != nullptr) {
			text = p_resource_ref(p_resource_ref_user, resource);
		}
		if (text.is_empty() && resource->get_path().is_resource_file()) {
			text = resource_path_reference(resource->get_path());
		}
		if (!text.is_empty()) {
			p_store(p_store_user, text);
			return;
		}
	}

	if (WritePath::holds(p_path, object)) {
		ERR_PRINT("Max recursion reached");
		p_store(p_store_user, "null");
		return;
	}
	const WritePath path = {object, p_path};
	p_store(p_store_user, "Object(" + String(object->get_class_name()) + ",");
	Vector<variant_text_objects::PropertyEntry> properties;
	variant_text_objects::object_model.get_property_list(object, properties);
	bool first = true;
	for (const variant_text_objects::PropertyEntry &property : properties) {
		if (!(property.usage & (variant_text_objects::PROPERTY_USAGE_STORAGE | variant_text_objects::PROPERTY_USAGE_SCRIPT_VARIABLE))) {
			continue;
		}
		if (!first) {
			p_store(p_store_user, ",");
		}
		first = false;
		// Escaped, so any name reads back.
		p_store(p_store_user, quoted_text(property.name, true) + ":");
		_write(variant_text_objects::object_model.get_property(object, StringName(property.name)), p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth + 1, p_compat_forms, &path);
	}
	p_store(p_store_user, ")\n");
}

void VariantWriter::_write_dictionary(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path) {
	const Dictionary dictionary = p_value;
	const bool typed = dictionary.get_typed_key_builtin() != Variant::NIL || dictionary.get_typed_value_builtin() != Variant::NIL;
	if (typed) {
		p_store(p_store_user, "Dictionary[");
		p_store(p_store_user, variant_writer_containers::element_type_text(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), p_resource_ref, p_resource_ref_user, "Failed to encode a path to a custom script for a dictionary key type."));
		p_store(p_store_user, ", ");
		p_store(p_store_user, variant_writer_containers::element_type_text(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), p_resource_ref, p_resource_ref_user, "Failed to encode a path to a custom script for a dictionary value type."));
		p_store(p_store_user, "](");
	}

	if (p_depth > MAX_DEPTH || WritePath::holds(p_path, dictionary.id())) {
		ERR_PRINT("Max recursion reached");
		p_store(p_store_user, "{}");
	} else {
		const WritePath path = {dictionary.id(), p_path};
		Vector<Variant> keys;
		keys.reserve(dictionary.size());
		for (const KeyValue<Variant, Variant> &entry : dictionary) {
			keys.push_back(entry.key);
		}
		const int64_t count = keys.size();
		if (count == 0) {
			p_store(p_store_user, "{}");
		} else {
			SortArray<Variant, variant_writer_containers::KeyLess>().sort(keys.ptrw(), count);
			p_store(p_store_user, "{\n");
			for (int64_t i = 0; i < count; i++) {
				_write(keys[i], p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth + 1, p_compat_forms, &path);
				p_store(p_store_user, ": ");
				const Variant *value = dictionary.getptr(keys[i]);
				_write(value ? *value : Variant(), p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth + 1, p_compat_forms, &path);
				p_store(p_store_user, i + 1 < count ? ",\n" : "\n");
			}
			p_store(p_store_user, "}");
		}
	}

	if (typed) {
		p_store(p_store_user, ")");
	}
}

void VariantWriter::_write_array(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path) {
	const Array array = p_value;
	const bool typed = array.get_typed_builtin() != Variant::NIL;
	if (typed) {
		p_store(p_store_user, "Array[");
		p_store(p_store_user, variant_writer_containers::element_type_text(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), p_resource_ref, p_resource_ref_user, "Failed to encode a path to a custom script for an array type."));
		p_store(p_store_user, "](");
	}

	if (p_depth > MAX_DEPTH || WritePath::holds(p_path, array.shared_id())) {
		ERR_PRINT("Max recursion reached");
		p_store(p_store_user, "[]");
	} else {
		const WritePath path = {array.shared_id(), p_path};
		p_store(p_store_user, "[");
		const int count = array.size();
		for (int i = 0; i < count; i++) {
			if (i > 0) {
				p_store(p_store_user, ", ");
			}
			_write(array[i], p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth + 1, p_compat_forms, &path);
		}
		p_store(p_store_user, "]");
	}

	if (typed) {
		p_store(p_store_user, ")");
	}
}
