#include "core/variant/variant_parser_objects.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/object/script_language.h"
#include "core/variant/variant_parser.h"

namespace variant_text_objects {

// Reports and gives null when the class is unknown or cannot be created.
Object *instantiate_by_name(const StringName &p_class) {
	return ClassDB::instantiate(p_class);
}

void set_object_property(Object *p_object, const StringName &p_name, const Variant &p_value) {
	p_object->set(p_name, p_value);
}

Variant get_object_property(const Object *p_object, const StringName &p_name) {
	return p_object->get(p_name);
}

void get_object_property_list(const Object *p_object, Vector<PropertyEntry> &r_list) {
	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	for (const PropertyInfo &info : properties) {
		PropertyEntry entry;
		entry.name = info.name;
		entry.usage = info.usage;
		r_list.push_back(entry);
	}
}

constexpr ObjectModel engine_object_model = {
    instantiate_by_name,
    set_object_property,
    get_object_property,
    get_object_property_list,
};

ObjectModel object_model = engine_object_model;

// Scripts carry no validity flag nor base type yet: any script counts as
// usable, with its base type unknown.
bool script_instance_type(const Variant &p_value, StringName &r_base_type) {
	const Ref<Script> script = p_value;
	if (script.is_null()) {
		return false;
	}
	r_base_type = StringName();
	return true;
}

// A registered UID wins; the path is the fallback when the UID is unknown,
// has no path or its resource does not load.
Ref<Resource> load_resource(const String &p_uid_text, const String &p_path) {
	Ref<Resource> resource;
	const ResourceUID *registry = ResourceUID::get_singleton();
	if (!p_uid_text.is_empty() && registry) {
		const ResourceUID::ID uid = ResourceUID::text_to_id(p_uid_text);
		if (uid != ResourceUID::INVALID_ID && registry->has_id(uid)) {
			const String uid_path = registry->get_id_path(uid);
			if (!uid_path.is_empty()) {
				resource = ResourceLoader::load(uid_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
			}
		}
	}
	if (resource.is_null() && !p_path.is_empty()) {
		resource = ResourceLoader::load(p_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	return resource;
}

String path_uid_text(const String &p_path) {
	const ResourceUID *registry = ResourceUID::get_singleton();
	if (registry == nullptr) {
		return String();
	}
	const ResourceUID::ID uid = registry->get_path_id(ResourceLoader::validate_local_path(p_path));
	return uid == ResourceUID::INVALID_ID ? String() : ResourceUID::id_to_text(uid);
}

Error fail(String &r_err_str, const char *p_message, Error p_code = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_code;
}

// The properties of an Object() form after its class name and comma, up to
// and including ')'.
Error read_properties(Object *p_object, VariantParser::Token &p_token, VariantParser::Stream *p_stream, int &r_line, String &r_err_str, const VariantParser::ResourceResolver *p_resolver, int p_depth) {
	bool expecting_name = true;
	bool property_complete = false;
	String name;

	while (true) {
		if (p_stream->at_end()) {
			return fail(r_err_str, "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
		}
		Error err = VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (!expecting_name) {
			Variant value;
			err = VariantParser::read_value(p_token, value, p_stream, r_line, r_err_str, p_resolver, p_depth);
			if (err != OK) {
				return err;
			}
			object_model.set_property(p_object, StringName(name), value);
			property_complete = true;
			expecting_name = true;
			continue;
		}

		if (p_token.kind == VariantParser::TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (property_complete) {
			if (p_token.kind != VariantParser::TOKEN_COMMA) {
				return fail(r_err_str, "Expected '}' or ','");
			}
			if (p_stream->at_end()) {
				return fail(r_err_str, "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
			}
			err = VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (p_token.kind == VariantParser::TOKEN_PAREN_CLOSE) {
				return OK;
			}
		}
		if (p_token.kind != VariantParser::TOKEN_STRING) {
			return fail(r_err_str, "Expected property name as string");
		}
		name = p_token.value;
		err = VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (p_token.kind != VariantParser::TOKEN_COLON) {
			return fail(r_err_str, "Expected ':'");
		}
		property_complete = false;
		expecting_name = false;
	}
}

} // namespace variant_text_objects

Error VariantParser::_read_object(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	if (p_depth >= MAX_NESTING_DEPTH) {
		return variant_text_objects::fail(r_err_str, "Maximum nesting depth exceeded");
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
		return ERR_PARSE_ERROR;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected identifier with type of object") != OK) {
		return ERR_PARSE_ERROR;
	}
	const String type = p_token.value;

	Object *object = variant_text_objects::object_model.instantiate(StringName(type));
	if (object == nullptr) {
		r_err_str = "Can't instantiate Object() of type '" + type + "'";
		return ERR_PARSE_ERROR;
	}
	Ref<RefCounted> reference;
	if (object->is_ref_counted()) {
		reference = static_cast<RefCounted *>(object);
	}

	get_token(p_stream, p_token, r_line, r_err_str);
	Error err = OK;
	if (p_token.kind != TOKEN_COMMA) {
		err = variant_text_objects::fail(r_err_str, "Expected ',' after object type");
	} else {
		err = variant_text_objects::read_properties(object, p_token, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	}
	if (err != OK) {
		// Nobody else knows the object: free it here. A reference-counted
		// one goes with the parser's reference.
		if (!object->is_ref_counted()) {
			memdelete(object);
		}
		return err;
	}

	r_value = reference.is_valid() ? Variant(reference.ptr()) : Variant(object);
	return OK;
}

Error VariantParser::_read_resource_reference(const String &p_word, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver) {
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
		return ERR_PARSE_ERROR;
	}

	if (p_resolver != nullptr) {
		const bool external = p_word == "ExtResource";
		const ResourceResolver::ResolveFunc resolve = p_word == "Resource" ? p_resolver->resolve_resource : (external ? p_resolver->resolve_ext_resource : p_resolver->resolve_sub_resource);
		if (resolve != nullptr) {
			Ref<Resource> resource;
			const Error err = resolve(p_resolver->user_data, p_stream, resource, r_line, r_err_str);
			// A missing external file reads as a null object.
			const bool accepted = err == OK || (external && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN));
			if (!accepted) {
				return err;
			}
			r_value = resource;
			return OK;
		}
	}

	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string as argument for Resource()") != OK) {
		return ERR_PARSE_ERROR;
	}
	String uid_text;
	String path;
	const String first = p_token.value;
	if (first.begins_with("uid://")) {
		uid_text = first;
	} else {
		path = first;
	}

	get_token(p_stream, p_token, r_line, r_err_str);
	if (p_token.kind == TOKEN_COMMA) {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string in Resource reference") != OK) {
			return ERR_PARSE_ERROR;
		}
		const String second = p_token.value;
		if (second.begins_with("uid://")) {
			if (!uid_text.is_empty()) {
				return variant_text_objects::fail(r_err_str, "Two uid:// paths in one Resource reference");
			}
			uid_text = second;
		} else {
			if (!path.is_empty()) {
				return variant_text_objects::fail(r_err_str, "Two non-uid paths in one Resource reference");
			}
			path = second;
		}
		get_token(p_stream, p_token, r_line, r_err_str);
	}

	const Ref<Resource> resource = variant_text_objects::load_resource(uid_text, path);
	if (resource.is_null()) {
		r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_text;
		return ERR_PARSE_ERROR;
	}
	if (p_token.kind != TOKEN_PAREN_CLOSE) {
		return variant_text_objects::fail(r_err_str, "Expected ')'");
	}
	r_value = resource;
	return OK;
}
