#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

#include <algorithm>
#include <vector>

using namespace ResourceBinary;

namespace {

// The opened body of a binary file, through the decompressing container
// for "RSCC": null when the magic is neither form.
Ref<FileAccess> open_body(Ref<FileAccess> p_f, Error *r_error, bool *r_compressed = nullptr) {
	uint8_t header[4] = {};
	p_f->get_buffer(header, 4);
	*r_error = OK;
	if (memcmp(header, "RSCC", 4) == 0) {
		if (r_compressed) {
			*r_compressed = true;
		}
		Ref<FileAccessCompressed> fac;
		fac = Ref<FileAccessCompressed>::instantiate();
		*r_error = fac->open_after_magic(p_f);
		return *r_error == OK ? Ref<FileAccess>(fac) : Ref<FileAccess>();
	}
	if (r_compressed) {
		*r_compressed = false;
	}
	if (memcmp(header, "RSRC", 4) != 0) {
		*r_error = ERR_FILE_UNRECOGNIZED;
		return Ref<FileAccess>();
	}
	return p_f;
}

// Reads the byte-order words and versions; false for a newer format.
bool read_versions(Ref<FileAccess> p_f, uint32_t r_ver[3]) {
	const bool big_endian = p_f->get_32();
	p_f->get_32();
	p_f->set_big_endian(big_endian);
	for (int i = 0; i < 3; i++) {
		r_ver[i] = p_f->get_32();
	}
	return r_ver[2] <= FORMAT_VERSION && r_ver[0] <= ENGINE_MAJOR;
}

void sorted_lower(List<String> &p_extensions, List<String> *r_extensions) {
	std::vector<String> sorted;
	for (const String &E : p_extensions) {
		sorted.push_back(E);
	}
	std::sort(sorted.begin(), sorted.end());
	for (const String &E : sorted) {
		r_extensions->push_back(E.to_lower());
	}
}

} // namespace

String read_plain_string(Ref<FileAccess> &p_f) {
	const uint32_t len = p_f->get_32();
	if (len == 0) {
		return String();
	}
	const uint64_t position = p_f->get_position();
	const uint64_t length = p_f->get_length();
	// Never trust a count past the end of the stream.
	if (position > length || len > length - position) {
		p_f->seek_end();
		p_f->get_8();
		return String();
	}
	Vector<char> buffer;
	buffer.resize(len);
	p_f->get_buffer(reinterpret_cast<uint8_t *>(buffer.ptrw()), len);
	String s;
	s.append_utf8(buffer.ptr(), int64_t(strnlen(buffer.ptr(), len)));
	return s;
}

void copy_to_end(Ref<FileAccess> &p_from, Ref<FileAccess> &p_to) {
	uint8_t buffer[4096];
	while (true) {
		const int64_t got = p_from->get_buffer(buffer, sizeof(buffer));
		if (got <= 0) {
			break;
		}
		p_to->store_buffer(buffer, uint64_t(got));
	}
}

// --- Reader queries ---

bool ResourceReaderBinary::_open_quietly(Ref<FileAccess> p_f) {
	error = OK;
	f = open_body(p_f, &error);
	if (f.is_null()) {
		return false;
	}
	stream_length = f->get_length();
	uint32_t ver[3];
	if (!read_versions(f, ver)) {
		f.unref();
		return false;
	}
	return true;
}

String ResourceReaderBinary::recognize_type(Ref<FileAccess> p_f) {
	return _open_quietly(p_f) ? read_text_string() : String();
}

String ResourceReaderBinary::recognize_script_class(Ref<FileAccess> p_f) {
	if (!_open_quietly(p_f)) {
		return String();
	}
	read_text_string();
	f->get_64();
	const uint32_t flags = f->get_32();
	f->get_64();
	return (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) ? read_text_string() : String();
}

void ResourceReaderBinary::collect_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f, false, true);
	if (error) {
		return;
	}
	for (const ExtResource &er : external_resources) {
		String dep;
		String fallback_path;
		if (er.uid != ResourceUID::INVALID_ID) {
			dep = ResourceUID::id_to_text(er.uid);
			fallback_path = er.path;
		} else {
			dep = er.path;
		}
		if (p_add_types && !er.type.is_empty()) {
			dep += "::" + er.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::";
			}
			dep += "::" + fallback_path;
		}
		p_dependencies->push_back(dep);
	}
}

void ResourceReaderBinary::collect_classes_used(Ref<FileAccess> p_f, HashMap<StringName, bool> *p_classes) {
	open(p_f, false, true);
	if (error) {
		return;
	}
	for (const IntResource &ir : internal_resources) {
		f->seek(ir.offset);
		const String t = read_text_string();
		if (f->get_error() == OK && error == OK && !t.is_empty() && ClassDB::class_exists(t)) {
			p_classes->insert(t, true);
		}
	}
}

// --- Format loader ---

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	ResourceReaderBinary loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.set_cache_modes(p_cache_mode, CACHE_MODE_REUSE);
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.set_cache_modes(CACHE_MODE_IGNORE, p_cache_mode);
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.set_cache_modes(CACHE_MODE_REPLACE, p_cache_mode);
			break;
	}
	loader.set_use_sub_threads(p_use_sub_threads);
	loader.set_progress(r_progress);
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.set_local_path(ResourceSaver::localize_path(path));
	loader.set_res_path(ResourceSaver::localize_path(path));
	loader.open(f);

	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err) {
		return Ref<Resource>();
	}
	return loader.get_resource();
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_extensions(&extensions);
	sorted_lower(extensions, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	// Native extension libraries are never binary resources.
	if (p_type == "VNExtension") {
		return;
	}
	List<String> extensions;
	ClassDB::get_resource_extensions_for_class(p_type, &extensions);
	sorted_lower(extensions, p_extensions);
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceReaderBinary loader;
	loader.set_local_path(ResourceSaver::localize_path(p_path));
	loader.set_res_path(ResourceSaver::localize_path(p_path));
	const String r = loader.recognize_type(f);
	return String(ClassDB::get_compatibility_remapped_class(r));
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceReaderBinary loader;
	loader.set_local_path(ResourceSaver::localize_path(p_path));
	loader.set_res_path(ResourceSaver::localize_path(p_path));
	return loader.recognize_script_class(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (!ClassDB::is_resource_extension(ext)) {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceReaderBinary loader;
	loader.set_local_path(ResourceSaver::localize_path(p_path));
	loader.set_res_path(ResourceSaver::localize_path(p_path));
	loader.open(f, true);
	if (loader.get_error() != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.get_uid();
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	ResourceReaderBinary loader;
	loader.set_local_path(ResourceSaver::localize_path(p_path));
	loader.set_res_path(ResourceSaver::localize_path(p_path));
	loader.collect_dependencies(f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	ResourceReaderBinary loader;
	loader.set_local_path(ResourceSaver::localize_path(p_path));
	loader.set_res_path(ResourceSaver::localize_path(p_path));
	loader.collect_classes_used(f, r_classes);
	// Packed scenes also name the classes of their nodes; that needs the
	// scene state, which lives above the core layer.
}

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
	const String local_path = p_path.get_base_dir();
	const String depren_file = p_path + ".depren";

	Ref<FileAccess> fw;
	bool compressed = false;
	f = open_body(f, &err, &compressed);
	if (compressed) {
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		Ref<FileAccessCompressed> facw;
		facw = Ref<FileAccessCompressed>::instantiate();
		facw->configure("RSCC", Compression::MODE_ZSTD, 4096);
		err = facw->open_internal(depren_file, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, vformat("Cannot create file '%s'.", depren_file));
		fw = facw;
	} else if (err == ERR_FILE_UNRECOGNIZED) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
	} else {
		fw = FileAccess::open(depren_file, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s'.", depren_file));
		fw->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}

	const bool big_endian = f->get_32();
	const bool use_real64 = f->get_32();
	f->set_big_endian(big_endian);
	fw->store_32(big_endian);
	fw->store_32(use_real64);
	fw->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();

	if (ver_format == 0) {
		fw.unref();
		{
			Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
			da->remove(depren_file);
		}
		WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));
		Ref<FileAccess> again = FileAccess::open(p_path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
		ResourceReaderBinary reader;
		reader.set_local_path(ResourceSaver::localize_path(p_path));
		reader.set_res_path(ResourceSaver::localize_path(p_path));
		reader.remaps = p_map;
		reader.open(again);
		if (reader.load() != OK) {
			return ERR_FILE_CORRUPT;
		}
		const Ref<Resource> res = reader.get_resource();
		ERR_FAIL_COND_V(res.is_null(), ERR_FILE_CORRUPT);
		return ResourceFormatSaverBinary::singleton ? ResourceFormatSaverBinary::singleton->save(res, p_path, 0) : ResourceFormatSaverBinaryInstance().save(p_path, res, 0);
	}

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, ver_format, ver_major, ver_minor, ENGINE_BRANCH));
	}

	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	auto copy_string = [&]() {
		const String s = read_plain_string(f);
		ResourceFormatSaverBinaryInstance::store_text_string(fw, s);
	};
	copy_string(); // main type

	const uint64_t md_at = f->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(0); // patched once the size change is known

	const uint32_t flags = f->get_32();
	const uint64_t uid_data = f->get_64();
	fw->store_32(flags);
	fw->store_64(uid_data);
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		copy_string();
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->get_32();
		fw->store_32(0);
	}

	const uint32_t string_table_size = f->get_32();
	fw->store_32(string_table_size);
	for (uint32_t i = 0; i < string_table_size && !f->eof_reached(); i++) {
		copy_string();
	}

	const uint32_t ext_resources_size = f->get_32();
	fw->store_32(ext_resources_size);
	ResourceUID *registry = ResourceUID::get_singleton();
	for (uint32_t i = 0; i < ext_resources_size && !f->eof_reached(); i++) {
		const String type = read_plain_string(f);
		String path = read_plain_string(f);
		if (flags & FORMAT_FLAG_UIDS) {
			const int64_t uid = int64_t(f->get_64());
			if (uid != ResourceUID::INVALID_ID && registry && registry->has_id(uid)) {
				path = registry->get_id_path(uid);
			}
		}
		bool relative = false;
		if (!path.begins_with("res://")) {
			path = local_path.path_join(path).simplify_path();
			relative = true;
		}
		if (p_map.has(path)) {
			path = *p_map.getptr(path);
		}
		if (relative) {
			path = local_path.relative_file_path(path);
		}
		ResourceFormatSaverBinaryInstance::store_text_string(fw, type);
		ResourceFormatSaverBinaryInstance::store_text_string(fw, path);
		if (flags & FORMAT_FLAG_UIDS) {
			// The path now names the resource.
			fw->store_64(uint64_t(ResourceUID::INVALID_ID));
		}
	}

	const int64_t size_diff = int64_t(fw->get_position()) - int64_t(f->get_position());

	const uint32_t int_resources_size = f->get_32();
	fw->store_32(int_resources_size);
	for (uint32_t i = 0; i < int_resources_size && !f->eof_reached(); i++) {
		copy_string();
		const uint64_t offset = f->get_64();
		fw->store_64(uint64_t(int64_t(offset) + size_diff));
	}

	// The records are copied as they are: every offset before them moved by
	// the same amount.
	copy_to_end(f, fw);
	const bool input_failed = f->get_error() != OK && f->get_error() != ERR_FILE_EOF;
	f.unref();

	const bool output_failed = fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF;
	fw->seek(md_at);
	fw->store_64(uint64_t(int64_t(importmd_ofs) + size_diff));
	fw.unref();
	if (input_failed || output_failed) {
		return ERR_CANT_CREATE;
	}
	return replace_file_with_temporary(depren_file, p_path);
}
