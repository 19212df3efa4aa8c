#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/image.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/variant/variant_parser.h"

void ResourceImporter::_bind_methods() {
	const StringName class_name = get_class_static();
	ClassDB::bind_integer_constant(class_name, "ImportOrder", "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
	ClassDB::bind_integer_constant(class_name, "ImportOrder", "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);
}

namespace {

bool platform_has_feature(const String &p_feature) {
	OS *os = OS::get_singleton();
	return os && os->has_feature(p_feature);
}

} // namespace

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, ImportRemapRecord &r_record, bool p_load_for_use, bool *r_valid) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	if (r_valid) {
		*r_valid = true;
	}

	// Large (its read-ahead buffer): one per call, on the heap.
	VariantParser::StreamFile *stream = memnew(VariantParser::StreamFile);
	stream->file = f;

	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	bool path_found = false;
	bool fallback_found = false;
	String fallback_path;
	bool other_section = false;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::read_tag_or_assignment(stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			break;
		}
		if (err != OK) {
			memdelete(stream);
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, lines, error_text));
			return err;
		}
		if (assign.is_empty()) {
			if (next_tag.name != "remap") {
				other_section = true;
				break;
			}
			continue;
		}
		if (!path_found && assign.begins_with("path.") && r_record.path.is_empty()) {
			const String feature = assign.get_slicec('.', 1);
			if (platform_has_feature(feature)) {
				r_record.path = value;
				path_found = true;
			} else if (p_load_for_use && !fallback_found && Image::can_decompress(feature)) {
				fallback_path = value;
				fallback_found = true;
			}
		} else if (!path_found && assign == "path") {
			r_record.path = value;
			path_found = true;
		} else if (assign == "type") {
			r_record.type = (value.get_type() == Variant::STRING || value.get_type() == Variant::STRING_NAME) ? String(ClassDB::get_compatibility_remapped_class(String(value))) : String();
		} else if (assign == "importer") {
			r_record.importer = value;
		} else if (assign == "uid") {
			r_record.uid = ResourceUID::text_to_id(value);
		} else if (assign == "group_file") {
			r_record.group_file = value;
		} else if (assign == "metadata") {
			r_record.metadata = value;
		} else if (assign == "valid" && r_valid) {
			*r_valid = value.booleanize();
		}
	}
	memdelete(stream);

	const bool use_fallback = p_load_for_use && !path_found && fallback_found;
	if (use_fallback) {
		print_verbose(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, fallback_path));
		r_record.path = fallback_path;
	}
	if (!other_section || use_fallback) {
		return OK;
	}
	if (r_record.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_record.path.is_empty()) {
		return OK;
	}
	// Only an importer that writes no file may leave the path empty.
	if (r_record.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	const Ref<ResourceImporter> importer = find_importer(r_record.importer);
	if (importer.is_null() || !importer->get_output_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	ImportRemapRecord record;
	const Error err = _get_path_and_type(p_path, record, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	return ResourceLoader::_load(record.path, p_path, record.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	get_recognized_extensions_for_type(String(), p_extensions);
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	HashMap<String, bool> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		if (!p_type.is_empty()) {
			const String produced = importer->get_produced_type();
			if (produced.is_empty() || !ClassDB::is_parent_class(produced, p_type)) {
				continue;
			}
		}
		List<String> local;
		importer->get_source_extensions(&local);
		for (const String &E : local) {
			if (!found.has(E)) {
				p_extensions->push_back(E);
				found[E] = true;
			}
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
	VN_UNUSED(p_for_type);
	return FileAccess::file_exists(p_path + ".import");
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::file_exists(p_path + ".import");
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	ImportRemapRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.type : String();
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	ImportRemapRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.uid : ResourceUID::INVALID_ID;
}

Variant ResourceFormatImporter::get_import_metadata(const String &p_path) const {
	ImportRemapRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.metadata : Variant();
}

String ResourceFormatImporter::get_imported_file_path(const String &p_path) const {
	ImportRemapRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.path : String();
}

// The converted files are binary resources; the loader registry offers no
// per-path query yet, so they are asked through a binary loader directly.
void ResourceFormatImporter::get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) {
	ImportRemapRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return;
	}
	Ref<ResourceFormatLoaderBinary> binary = Ref<ResourceFormatLoaderBinary>::instantiate();
	binary->get_classes_used(record.path, r_classes);
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ImportRemapRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return;
	}
	Ref<ResourceFormatLoaderBinary> binary = Ref<ResourceFormatLoaderBinary>::instantiate();
	binary->get_dependencies(record.path, p_dependencies, p_add_types);
}

bool ResourceFormatImporter::check_import_valid(const String &p_path) const {
	ImportRemapRecord record;
	bool valid = true;
	_get_path_and_type(p_path, record, false, &valid);
	return valid;
}

String ResourceFormatImporter::get_import_group(const String &p_path) const {
	ImportRemapRecord record;
	bool valid = true;
	_get_path_and_type(p_path, record, false, &valid);
	return valid ? record.group_file : String();
}

int ResourceFormatImporter::get_import_sort_order(const String &p_path) const {
	Ref<ResourceImporter> chosen;
	if (FileAccess::file_exists(p_path + ".import")) {
		ImportRemapRecord record;
		if (_get_path_and_type(p_path, record, false) == OK) {
			chosen = find_importer(record.importer);
		}
	} else {
		float best = 0.0f;
		for (const Ref<ResourceImporter> &importer : importers) {
			List<String> local;
			importer->get_source_extensions(&local);
			for (const String &E : local) {
				if (p_path.right(E.length()).nocasecmp_to(E) == 0) {
					if (importer->get_selection_priority() > best) {
						chosen = importer;
						best = importer->get_selection_priority();
					}
					break;
				}
			}
		}
	}
	return chosen.is_valid() ? chosen->get_sort_order() : 0;
}

Ref<ResourceImporter> ResourceFormatImporter::find_importer(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->get_importer_identifier() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

void ResourceFormatImporter::remove_importer(const Ref<ResourceImporter> &p_importer) {
	const int64_t at = importers.find(p_importer);
	if (at >= 0) {
		importers.remove_at(at);
	}
}

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	const String import_path = p_path + ".import";
	const Error err = cf->load(import_path);
	if (err != OK) {
		return err;
	}
	cf->set_value("remap", "uid", ResourceUID::id_to_text(p_uid));
	// The UID lives only in this file: a failed write must not pass for a
	// stored UID.
	const Error save_err = cf->save(import_path);
	ERR_FAIL_COND_V_MSG(save_err != OK, save_err, vformat("Cannot save UID to file '%s'.", import_path));
	return OK;
}
