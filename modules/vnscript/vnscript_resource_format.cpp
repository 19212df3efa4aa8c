#include "modules/vnscript/vnscript_resource_format.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer.h"

Ref<Resource> ResourceFormatLoaderVNScript::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	const bool update_from_disk = p_cache_mode == CACHE_MODE_IGNORE || p_cache_mode == CACHE_MODE_IGNORE_DEEP;
	Error err = OK;
	Ref<VNScript> script = VNScriptCache::get_full_script(p_original_path, err, "", update_from_disk);
	if (err != OK && script.is_valid()) {
		// Compile errors still give the script: it loads, merely invalid.
		const String error_name = (err >= 0 && err <= ERR_PRINTER_ON_FIRE) ? String(error_names[err]) : String("(invalid error code)");
		ERR_PRINT_ED(vformat("Failed to load script \"%s\" with error \"%s\".", p_original_path, error_name));
	}
	if (r_error != nullptr) {
		*r_error = script.is_valid() ? OK : err;
	}
	return Ref<Resource>(script.ptr());
}

void ResourceFormatLoaderVNScript::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vn");
	p_extensions->push_back("vnc");
}

bool ResourceFormatLoaderVNScript::handles_type(const String &p_type) const {
	return p_type == "Script" || p_type == "VNScript";
}

String ResourceFormatLoaderVNScript::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	return (extension == "vn" || extension == "vnc") ? String("VNScript") : String();
}

void ResourceFormatLoaderVNScript::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	VN_UNUSED(p_dependencies);
	VN_UNUSED(p_add_types);
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(file.is_null(), "Cannot open file '" + p_path + "'.");
	const String source = file->get_as_utf8_string();
	if (source.is_empty()) {
		return;
	}
	// Parsing registers the parser references of the scripts it names.
	VNScriptParser parser;
	parser.parse(source, p_path, false);
}

// The lookup kinds of a class property and of a class method.
static constexpr int LOOKUP_CLASS_PROPERTY = 3;
static constexpr int LOOKUP_CLASS_METHOD = 4;

static void add_known_class(const String &p_name, HashMap<StringName, bool> *r_classes) {
	if (!p_name.is_empty() && ClassDB::class_exists(StringName(p_name))) {
		(*r_classes)[StringName(p_name)] = true;
	}
}

void ResourceFormatLoaderVNScript::get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) {
	const Ref<Resource> loaded = ResourceLoader::load(p_path, "", CACHE_MODE_REUSE);
	Ref<VNScript> script(Object::cast_to<VNScript>(loaded.ptr()));
	if (script.is_null()) {
		return;
	}
	const String source = script->get_source_code();
	VNScriptTokenizerText tokenizer;
	tokenizer.set_source_code(source);
	for (VNScriptTokenizer::Token token = tokenizer.scan(); token.type != VNScriptTokenizer::Token::END_OF_FILE; token = tokenizer.scan()) {
		if (!token.is_identifier_like()) {
			continue;
		}
		int offset = 0;
		for (int i = 0; i < token.start_line - 1; i++) {
			const int next = source.find("\n", offset);
			offset = next < 0 ? 0 : next + 1;
		}
		String mark;
		mark += char32_t(0xFFFF);
		const String marked = source.insert(offset + token.start_column, mark);
		const StringName name = (token.literal.get_type() == Variant::STRING || token.literal.get_type() == Variant::STRING_NAME) ? StringName(String(token.literal)) : StringName();
		ScriptLanguage::SymbolLookupResult result;
		if (script->get_language()->lookup_code(marked, name, p_path, nullptr, result) != OK) {
			continue;
		}
		add_known_class(result.class_name, r_classes);
		if (result.type == LOOKUP_CLASS_PROPERTY) {
			PropertyInfo info;
			if (ClassDB::get_property_info(StringName(result.class_name), StringName(result.class_member), &info)) {
				add_known_class(info.class_name, r_classes);
				add_known_class(info.hint_string, r_classes);
			}
		} else if (result.type == LOOKUP_CLASS_METHOD) {
			MethodInfo info;
			if (ClassDB::get_method_info(StringName(result.class_name), StringName(result.class_member), &info)) {
				add_known_class(info.return_val.class_name, r_classes);
				add_known_class(info.return_val.hint_string, r_classes);
			}
		}
	}
}

Error ResourceFormatSaverVNScript::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	VN_UNUSED(p_flags);
	Ref<VNScript> sqscr(Object::cast_to<VNScript>(p_resource.ptr()));
	ERR_FAIL_COND_V(sqscr.is_null(), ERR_INVALID_PARAMETER);
	const String source = sqscr->get_source_code();
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, "Cannot save VNScript file '" + p_path + "'.");
	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

bool ResourceFormatSaverVNScript::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<VNScript>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverVNScript::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<VNScript>(p_resource.ptr()) != nullptr) {
		p_extensions->push_back("vn");
	}
}
