#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	const Error err = _parse_string(p_json_string, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
		err_str = String();
	}
	// Kept text is what a save writes in place of the data, so it must be
	// the text the current data came from: anything else is dropped.
	text = (err == OK && p_keep_text) ? p_json_string : String();
	return err;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json = Ref<JSON>::instantiate();
	const Error error = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text = String();
}

void JSON::_bind_methods() {
	ClassDB::bind_static_method<JSON>("stringify", &JSON::stringify, String(), true, false);
	ClassDB::bind_static_method<JSON>("parse_string", &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, false);
	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);
	ClassDB::bind_static_method<JSON>("from_native", &JSON::from_native, false);
	ClassDB::bind_static_method<JSON>("to_native", &JSON::to_native, false);
	// Nil with NIL_IS_VARIANT: the data may be any value.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	if (!FileAccess::file_exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json = Ref<JSON>::instantiate();
	const Error err = json->parse(FileAccess::get_file_as_string(p_path));
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		ERR_PRINT("Error parsing JSON file at '" + p_path + "', on line " + String::itos(json->get_error_line()) + ": " + json->get_error_message());
		return Ref<Resource>();
	}
	return Ref<Resource>(json.ptr());
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "json" ? String("JSON") : String();
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String &p_path) const {
	VN_UNUSED(p_path);
	return -1;
}

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	VN_UNUSED(p_flags);
	Ref<JSON> json = Object::cast_to<JSON>(p_resource.ptr());
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);
	const String text = json->get_parsed_text().is_empty() ? JSON::stringify(json->get_data(), "\t", false, true) : json->get_parsed_text();
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));
	file->store_string(text);
	const Error state = file->get_error();
	return (state != OK && state != ERR_FILE_EOF) ? ERR_CANT_CREATE : OK;
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	// The class itself, not one derived from it; a script does not change it.
	return p_resource.is_valid() && p_resource->get_class_name() == StringName("JSON");
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<JSON>(p_resource.ptr())) {
		p_extensions->push_back("json");
	}
}
