#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstring>
#include <type_traits>

using namespace ResourceBinary;

// --- Bounded reading ---

uint64_t ResourceReaderBinary::_remaining() const {
	const uint64_t position = f->get_position();
	return position < stream_length ? stream_length - position : 0;
}

bool ResourceReaderBinary::_fits(uint64_t p_count, uint64_t p_item_size) {
	// Counts come from the file: one that could not be backed by the bytes
	// left is corrupt, and must not drive an allocation.
	if (p_item_size != 0 && p_count > _remaining() / p_item_size) {
		error = ERR_FILE_CORRUPT;
		return false;
	}
	return true;
}

String ResourceReaderBinary::read_text_string() {
	const uint32_t len = f->get_32();
	if (len == 0) {
		return String();
	}
	if (!_fits(len, 1)) {
		return String();
	}
	if (str_buf.size() < int64_t(len)) {
		str_buf.resize(len);
	}
	f->get_buffer(reinterpret_cast<uint8_t *>(str_buf.ptrw()), len);
	String s;
	s.append_utf8(str_buf.ptr(), int64_t(strnlen(str_buf.ptr(), len)));
	return s;
}

StringName ResourceReaderBinary::read_name() {
	const uint32_t id = f->get_32();
	if (id & 0x80000000) {
		const uint32_t len = id & 0x7FFFFFFF;
		if (len == 0 || !_fits(len, 1)) {
			return StringName();
		}
		if (str_buf.size() < int64_t(len)) {
			str_buf.resize(len);
		}
		f->get_buffer(reinterpret_cast<uint8_t *>(str_buf.ptrw()), len);
		String s;
		s.append_utf8(str_buf.ptr(), int64_t(strnlen(str_buf.ptr(), len)));
		return s;
	}
	// An index past the table reads as the empty name, which the callers
	// treat as corrupt.
	if (id >= uint32_t(string_map.size())) {
		error = ERR_FILE_CORRUPT;
		return StringName();
	}
	return string_map[id];
}

String ResourceReaderBinary::_resolve_relative(const String &p_path) const {
	if (!p_path.contains("://") && !p_path.is_absolute_path()) {
		return ResourceSaver::localize_path(res_path.get_base_dir().path_join(p_path));
	}
	return p_path;
}

// --- Values ---

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool MACHINE_IS_BIG_ENDIAN = true;
#else
constexpr bool MACHINE_IS_BIG_ENDIAN = false;
#endif

namespace {

uint64_t file_component_size(const FileAccess *p_f, Component p_kind) {
	return p_kind == Component::REAL && p_f->real_is_double ? 8 : component_size(p_kind);
}

bool is_machine_layout(const FileAccess *p_f, Component p_kind) {
	return p_f->is_big_endian() == MACHINE_IS_BIG_ENDIAN && file_component_size(p_f, p_kind) == component_size(p_kind);
}

// A value made of nothing but components of one kind, in the order the
// file stores them (static_asserted layouts of the math types).
template <typename T, Component K>
T read_flat(FileAccess *p_f) {
	static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> && sizeof(T) % component_size(K) == 0);
	T v;
	read_components(p_f, &v, sizeof(T) / component_size(K), K);
	return v;
}

} // namespace

void ResourceBinary::read_components(FileAccess *p_f, void *r_dst, uint64_t p_count, Component p_kind) {
	const uint64_t size = component_size(p_kind);
	if (is_machine_layout(p_f, p_kind)) {
		uint8_t *dst = static_cast<uint8_t *>(r_dst);
		const int64_t got = p_f->get_buffer(dst, p_count * size);
		const uint64_t filled = got > 0 ? uint64_t(got) : 0;
		if (filled < p_count * size) {
			memset(dst + filled, 0, p_count * size - filled);
		}
		return;
	}
	for (uint64_t i = 0; i < p_count; i++) {
		switch (p_kind) {
			case Component::INT32:
				static_cast<int32_t *>(r_dst)[i] = int32_t(p_f->get_32());
				break;
			case Component::INT64:
				static_cast<int64_t *>(r_dst)[i] = int64_t(p_f->get_64());
				break;
			case Component::FLOAT:
				static_cast<float *>(r_dst)[i] = p_f->get_float();
				break;
			case Component::DOUBLE:
				static_cast<double *>(r_dst)[i] = p_f->get_double();
				break;
			case Component::REAL:
				static_cast<real_t *>(r_dst)[i] = p_f->get_real();
				break;
		}
	}
}

void ResourceBinary::store_components(FileAccess *p_f, const void *p_src, uint64_t p_count, Component p_kind) {
	if (is_machine_layout(p_f, p_kind)) {
		p_f->store_buffer(static_cast<const uint8_t *>(p_src), p_count * component_size(p_kind));
		return;
	}
	for (uint64_t i = 0; i < p_count; i++) {
		switch (p_kind) {
			case Component::INT32:
				p_f->store_32(uint32_t(static_cast<const int32_t *>(p_src)[i]));
				break;
			case Component::INT64:
				p_f->store_64(uint64_t(static_cast<const int64_t *>(p_src)[i]));
				break;
			case Component::FLOAT:
				p_f->store_float(static_cast<const float *>(p_src)[i]);
				break;
			case Component::DOUBLE:
				p_f->store_double(static_cast<const double *>(p_src)[i]);
				break;
			case Component::REAL:
				p_f->store_real(static_cast<const real_t *>(p_src)[i]);
				break;
		}
	}
}

Error ResourceReaderBinary::_parse_variant(Variant &r_v, int p_depth) {
	const uint32_t prop_type = f->get_32();
	if (f->eof_reached()) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", local_path));
	}
	ERR_FAIL_COND_V_MSG(p_depth > MAX_VALUE_DEPTH, ERR_FILE_CORRUPT, vformat("'%s': Values nest deeper than %d levels.", local_path, MAX_VALUE_DEPTH));
	bool packed_fits = true;
	// A packed array of components, its length bounded by the bytes left.
	auto packed = [&](auto p_array, Component p_kind) -> bool {
		using Element = std::remove_cv_t<std::remove_reference_t<decltype(*p_array.ptr())>>;
		const uint64_t per_element = sizeof(Element) / component_size(p_kind);
		const uint32_t len = f->get_32();
		ERR_FAIL_COND_V_MSG(!_fits(len, per_element * file_component_size(f.ptr(), p_kind)), false, vformat("'%s': Array size exceeds the file.", local_path));
		p_array.resize(len);
		if (len > 0) {
			read_components(f.ptr(), p_array.ptrw(), uint64_t(len) * per_element, p_kind);
		}
		r_v = p_array;
		return true;
	};

	switch (prop_type) {
		case VARIANT_NIL: {
			r_v = Variant();
		} break;
		case VARIANT_BOOL: {
			r_v = bool(f->get_32());
		} break;
		case VARIANT_INT: {
			r_v = int64_t(int32_t(f->get_32()));
		} break;
		case VARIANT_INT64: {
			r_v = int64_t(f->get_64());
		} break;
		case VARIANT_FLOAT: {
			r_v = double(f->get_real());
		} break;
		case VARIANT_DOUBLE: {
			r_v = f->get_double();
		} break;
		case VARIANT_STRING: {
			r_v = read_text_string();
		} break;
		case VARIANT_VECTOR2: {
			r_v = read_flat<Vector2, Component::REAL>(f.ptr());
		} break;
		case VARIANT_VECTOR2I: {
			r_v = read_flat<Vector2i, Component::INT32>(f.ptr());
		} break;
		case VARIANT_RECT2: {
			r_v = read_flat<Rect2, Component::REAL>(f.ptr());
		} break;
		case VARIANT_RECT2I: {
			r_v = read_flat<Rect2i, Component::INT32>(f.ptr());
		} break;
		case VARIANT_VECTOR3: {
			r_v = read_flat<Vector3, Component::REAL>(f.ptr());
		} break;
		case VARIANT_VECTOR3I: {
			r_v = read_flat<Vector3i, Component::INT32>(f.ptr());
		} break;
		case VARIANT_VECTOR4: {
			r_v = read_flat<Vector4, Component::REAL>(f.ptr());
		} break;
		case VARIANT_VECTOR4I: {
			r_v = read_flat<Vector4i, Component::INT32>(f.ptr());
		} break;
		case VARIANT_PLANE: {
			r_v = read_flat<Plane, Component::REAL>(f.ptr());
		} break;
		case VARIANT_QUATERNION: {
			r_v = read_flat<Quaternion, Component::REAL>(f.ptr());
		} break;
		case VARIANT_AABB: {
			r_v = read_flat<AABB, Component::REAL>(f.ptr());
		} break;
		case VARIANT_TRANSFORM2D: {
			r_v = read_flat<Transform2D, Component::REAL>(f.ptr());
		} break;
		case VARIANT_BASIS: {
			r_v = read_flat<Basis, Component::REAL>(f.ptr());
		} break;
		case VARIANT_TRANSFORM3D: {
			r_v = read_flat<Transform3D, Component::REAL>(f.ptr());
		} break;
		case VARIANT_PROJECTION: {
			r_v = read_flat<Projection, Component::REAL>(f.ptr());
		} break;
		case VARIANT_COLOR: {
			r_v = read_flat<Color, Component::FLOAT>(f.ptr());
		} break;
		case VARIANT_STRING_NAME: {
			r_v = StringName(read_text_string());
		} break;
		case VARIANT_NODE_PATH: {
			Vector<StringName> names;
			Vector<StringName> subnames;
			const int name_count = f->get_16();
			const uint32_t subname_word = f->get_16();
			const bool absolute = subname_word & 0x8000;
			int subname_count = int(subname_word & 0x7FFF);
			if (ver_format < 3) {
				subname_count++;
			}
			ERR_FAIL_COND_V(!_fits(uint64_t(name_count) + uint64_t(subname_count), 4), ERR_FILE_CORRUPT);
			for (int i = 0; i < name_count; i++) {
				names.push_back(read_name());
			}
			for (int i = 0; i < subname_count; i++) {
				subnames.push_back(read_name());
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case VARIANT_RID: {
			r_v = int64_t(f->get_32());
		} break;
		case VARIANT_OBJECT: {
			const uint32_t objtype = f->get_32();
			switch (objtype) {
				case OBJECT_EMPTY: {
					r_v = Variant();
				} break;
				case OBJECT_EXTERNAL_RESOURCE: {
					const String exttype = read_text_string();
					String path = _resolve_relative(read_text_string());
					if (remaps.has(path)) {
						path = remaps[path];
					}
					const Ref<Resource> res = ResourceLoader::load(path, exttype, cache_mode_for_external);
					if (res.is_null()) {
						WARN_PRINT(vformat("Couldn't load resource: %s.", path));
					}
					r_v = res;
				} break;
				case OBJECT_INTERNAL_RESOURCE: {
					const uint32_t index = f->get_32();
					String path;
					if (using_named_scene_ids) {
						ERR_FAIL_INDEX_V(int64_t(index), int64_t(internal_resources.size()), ERR_PARSE_ERROR);
						path = internal_resources[index].path;
					} else {
						path = res_path + "::" + String::num_int64(index);
					}
					const Ref<Resource> *cached = internal_index_cache.getptr(path);
					if (!cached) {
						WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
						r_v = Variant();
					} else {
						r_v = *cached;
					}
				} break;
				case OBJECT_EXTERNAL_RESOURCE_INDEX: {
					const int32_t erindex = int32_t(f->get_32());
					if (erindex < 0 || erindex >= external_resources.size()) {
						WARN_PRINT("Broken external resource! (index out of size)");
						r_v = Variant();
						break;
					}
					ExtResource &ext = external_resources.write[erindex];
					if (ext.load_token.is_null()) {
						// Its failure was handled when the load started.
						r_v = Variant();
						break;
					}
					if (!ext.awaited) {
						// Waited for once; later references share the result
						// and a failure is reported once.
						ext.awaited = true;
						ext.resource = ResourceLoader::await_load_token(ext.load_token);
						if (ext.resource.is_null() && !ResourceLoader::is_cleaning_up()) {
							if (ResourceLoader::get_abort_on_missing_resources()) {
								error = ERR_FILE_MISSING_DEPENDENCIES;
								ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", ext.path));
							}
							ResourceLoader::report_dependency_error(local_path, ext.path, ext.type);
						}
					}
					r_v = ext.resource.is_valid() ? Variant(ext.resource) : Variant();
				} break;
				default: {
					ERR_FAIL_V(ERR_FILE_CORRUPT);
				}
			}
		} break;
		case VARIANT_CALLABLE: {
			r_v = Callable();
		} break;
		case VARIANT_SIGNAL: {
			r_v = Signal();
		} break;
		case VARIANT_DICTIONARY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF;
			// Every entry holds at least a key tag and a value tag.
			ERR_FAIL_COND_V_MSG(!_fits(len, 8), ERR_FILE_CORRUPT, vformat("'%s': Dictionary size exceeds the file.", local_path));
			Dictionary d;
			for (uint32_t i = 0; i < len; i++) {
				Variant key;
				Error err = _parse_variant(key, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				Variant value;
				err = _parse_variant(value, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				d[key] = value;
			}
			r_v = d;
		} break;
		case VARIANT_ARRAY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF;
			ERR_FAIL_COND_V_MSG(!_fits(len, 4), ERR_FILE_CORRUPT, vformat("'%s': Array size exceeds the file.", local_path));
			Array a;
			a.resize(len);
			for (uint32_t i = 0; i < len; i++) {
				Variant value;
				const Error err = _parse_variant(value, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				a.set(i, value);
			}
			r_v = a;
		} break;
		case VARIANT_PACKED_BYTE_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V_MSG(!_fits(len, 1), ERR_FILE_CORRUPT, vformat("'%s': Array size exceeds the file.", local_path));
			PackedByteArray array;
			array.resize(len);
			if (len > 0) {
				f->get_buffer(array.ptrw(), len);
			}
			const uint32_t pad = (4 - (len % 4)) % 4;
			for (uint32_t i = 0; i < pad; i++) {
				f->get_8();
			}
			r_v = array;
		} break;
		case VARIANT_PACKED_INT32_ARRAY:
			packed_fits = packed(PackedInt32Array(), Component::INT32);
			break;
		case VARIANT_PACKED_INT64_ARRAY:
			packed_fits = packed(PackedInt64Array(), Component::INT64);
			break;
		case VARIANT_PACKED_FLOAT32_ARRAY:
			packed_fits = packed(PackedFloat32Array(), Component::FLOAT);
			break;
		case VARIANT_PACKED_FLOAT64_ARRAY:
			packed_fits = packed(PackedFloat64Array(), Component::DOUBLE);
			break;
		case VARIANT_PACKED_VECTOR2_ARRAY:
			packed_fits = packed(PackedVector2Array(), Component::REAL);
			break;
		case VARIANT_PACKED_VECTOR3_ARRAY:
			packed_fits = packed(PackedVector3Array(), Component::REAL);
			break;
		case VARIANT_PACKED_VECTOR4_ARRAY:
			packed_fits = packed(PackedVector4Array(), Component::REAL);
			break;
		case VARIANT_PACKED_COLOR_ARRAY:
			packed_fits = packed(PackedColorArray(), Component::FLOAT);
			break;
		case VARIANT_PACKED_STRING_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V_MSG(!_fits(len, 4), ERR_FILE_CORRUPT, vformat("'%s': Array size exceeds the file.", local_path));
			PackedStringArray array;
			array.resize(len);
			String *w = array.ptrw();
			for (uint32_t i = 0; i < len; i++) {
				w[i] = read_text_string();
			}
			r_v = array;
		} break;
		default: {
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
	}
	if (!packed_fits) {
		return ERR_FILE_CORRUPT;
	}
	// A short read inside the payload (a string past the end, say) is as
	// corrupt as a bad tag.
	if (error == ERR_FILE_CORRUPT || f->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", local_path));
	}
	return OK;
}

// --- Header, tables and records ---

void ResourceReaderBinary::open(Ref<FileAccess> p_f, bool p_no_resources, bool p_keep_uuid_paths) {
	error = OK;
	f = p_f;
	uint8_t header[4];
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac = Ref<FileAccessCompressed>::instantiate();
		error = fac->open_after_magic(f);
		if (error != OK) {
			f.unref();
			ERR_FAIL_MSG(vformat("Failed to open binary resource file: '%s'.", local_path));
		}
		f = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		ERR_FAIL_MSG(vformat("Unrecognized binary resource file: '%s'.", local_path));
	}

	stream_length = f->get_length();
	const bool big_endian = f->get_32();
	f->get_32(); // The width of reals comes from the format flags.
	f->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	ver_format = f->get_32();
	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		f.unref();
		error = ERR_FILE_UNRECOGNIZED;
		ERR_FAIL_MSG(vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", local_path, ver_format, ver_major, ver_minor, ENGINE_BRANCH));
	}

	type = read_text_string();
	importmd_ofs = f->get_64();
	const uint32_t flags = f->get_32();
	using_named_scene_ids = flags & FORMAT_FLAG_NAMED_SCENE_IDS;
	using_uids = flags & FORMAT_FLAG_UIDS;
	f->real_is_double = (flags & FORMAT_FLAG_REAL_T_IS_DOUBLE) != 0;
	const uint64_t stored_uid = f->get_64();
	uid = using_uids ? int64_t(stored_uid) : ResourceUID::INVALID_ID;
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		script_class = read_text_string();
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->get_32();
	}
	if (p_no_resources) {
		if (f->eof_reached() || error == ERR_FILE_CORRUPT) {
			error = ERR_FILE_CORRUPT;
			f.unref();
			ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
		}
		return;
	}

	const uint32_t string_table_size = f->get_32();
	if (_fits(string_table_size, 4)) {
		string_map.resize(string_table_size);
		for (uint32_t i = 0; i < string_table_size && error == OK; i++) {
			string_map.write[i] = read_text_string();
		}
	}

	// Each external entry holds at least two string counts, each internal
	// one a string count and an offset.
	const uint32_t ext_resources_size = error == OK ? f->get_32() : 0;
	if (error == OK && _fits(ext_resources_size, 8)) {
		ResourceUID *registry = ResourceUID::get_singleton();
		for (uint32_t i = 0; i < ext_resources_size && error == OK; i++) {
			ExtResource er;
			er.type = read_text_string();
			er.path = read_text_string();
			er.uid = using_uids ? int64_t(f->get_64()) : ResourceUID::INVALID_ID;
			if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID) {
				if (registry && registry->has_id(er.uid)) {
					er.path = registry->get_id_path(er.uid);
				} else {
					WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", res_path, i, ResourceUID::id_to_text(er.uid), er.path));
				}
			}
			external_resources.push_back(er);
		}
	}

	const uint32_t int_resources_size = error == OK ? f->get_32() : 0;
	if (error == OK && _fits(int_resources_size, 12)) {
		for (uint32_t i = 0; i < int_resources_size && error == OK; i++) {
			IntResource ir;
			ir.path = read_text_string();
			ir.offset = f->get_64();
			internal_resources.push_back(ir);
		}
	}

	if (f->eof_reached() || error != OK) {
		error = ERR_FILE_CORRUPT;
		f.unref();
		ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
}

Error ResourceReaderBinary::load() {
	if (error != OK) {
		return error;
	}

	for (int i = 0; i < external_resources.size(); i++) {
		ExtResource &er = external_resources.write[i];
		String path = er.path;
		if (remaps.has(path)) {
			path = remaps[path];
		}
		path = _resolve_relative(path);
		er.path = path;
		// Every dependency starts before any record is read, so threaded
		// loads run beside this file's own records; each is waited for
		// where a value first refers to it.
		er.load_token = ResourceLoader::_load_start(path, er.type, use_sub_threads ? ResourceLoader::START_DISTRIBUTED : ResourceLoader::START_ON_CURRENT_THREAD, cache_mode_for_external);
		if (er.load_token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
			}
			ResourceLoader::report_dependency_error(local_path, path, er.type);
		}
	}

	for (int i = 0; i < internal_resources.size(); i++) {
		const bool main = i == internal_resources.size() - 1;
		String path;
		String id;
		if (!main) {
			path = internal_resources[i].path;
			if (path.begins_with("local://")) {
				path = path.replace_first("local://", "");
				id = path;
				path = res_path + "::" + path;
				internal_resources.write[i].path = path;
			}
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE && ResourceCache::has(path)) {
				const Ref<Resource> cached = ResourceCache::get_ref(path);
				if (cached.is_valid()) {
					error = OK;
					internal_index_cache[path] = cached;
					continue;
				}
			}
		} else if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::has(res_path)) {
			path = res_path;
		}

		f->seek(internal_resources[i].offset);
		const String t = read_text_string();
		if (error != OK || f->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
		}

		Ref<Resource> res;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			const Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == t) {
				cached->reset_state();
				res = cached;
			}
		}
		if (res.is_null()) {
			Object *obj = ClassDB::_instantiate_internal(t, true, false);
			if (!obj) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
			}
			Resource *r = Object::cast_to<Resource>(obj);
			if (!r) {
				const String obj_class = obj->get_class();
				error = ERR_FILE_CORRUPT;
				memdelete(obj);
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, obj_class));
			}
			res = Ref<Resource>(r);
			if (!path.is_empty()) {
				if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE) {
					res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
				} else {
					res->set_path_cache(path);
				}
			}
			res->set_scene_unique_id(id);
		}

		if (!main) {
			internal_index_cache[path] = res;
		}

		const uint32_t pc = f->get_32();
		// A property is at least a name reference and a value tag.
		if (f->eof_reached() || !_fits(pc, 8)) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Property count exceeds the file.", local_path));
		}
		for (uint32_t j = 0; j < pc; j++) {
			const StringName name = read_name();
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			Variant value;
			error = parse_variant(value);
			if (error) {
				return error;
			}
			_convert_to_property_type(res.ptr(), name, value);
			res->set(name, value);
		}

		if (progress && internal_resources.size() > 0) {
			*progress = float(i + 1) / float(internal_resources.size());
		}
		resource_cache.push_back(res);

		if (main) {
			f.unref();
			resource = res;
			resource->set_translation_remapped(translation_remapped);
			error = OK;
			return OK;
		}
	}
	return ERR_FILE_EOF;
}

void ResourceReaderBinary::_convert_to_property_type(Object *p_object, const StringName &p_name, Variant &r_value) {
	// Containers come untyped from the file; a typed property gets a copy
	// converted to its element types.
	if (r_value.get_type() == Variant::ARRAY) {
		bool valid = false;
		const Variant current = p_object->get(p_name, &valid);
		if (valid && current.get_type() == Variant::ARRAY) {
			const Array current_array = current;
			const Array loaded = r_value;
			if (!current_array.is_same_typed(loaded)) {
				Array typed;
				typed.set_typed(current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
				typed.assign(loaded);
				r_value = typed;
			}
		}
	} else if (r_value.get_type() == Variant::DICTIONARY) {
		bool valid = false;
		const Variant current = p_object->get(p_name, &valid);
		if (valid && current.get_type() == Variant::DICTIONARY) {
			const Dictionary current_dict = current;
			const Dictionary loaded = r_value;
			if (!current_dict.is_same_typed(loaded)) {
				Dictionary typed;
				typed.set_typed(current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(), current_dict.get_typed_key_script(), current_dict.get_typed_value_builtin(), current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
				typed.assign(loaded);
				r_value = typed;
			}
		}
	}
}
