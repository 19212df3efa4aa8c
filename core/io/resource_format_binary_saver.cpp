#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <type_traits>

using namespace ResourceBinary;

namespace {

template <Component K, typename T>
void store_flat(FileAccess *p_f, const T &p_value) {
	static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> && sizeof(T) % component_size(K) == 0);
	store_components(p_f, &p_value, sizeof(T) / component_size(K), K);
}

// The element count, then the elements.
template <Component K, typename A>
void store_packed(FileAccess *p_f, const A &p_array) {
	using Element = std::remove_cv_t<std::remove_reference_t<decltype(*p_array.ptr())>>;
	p_f->store_32(uint32_t(p_array.size()));
	if (p_array.size() > 0) {
		store_components(p_f, p_array.ptr(), uint64_t(p_array.size()) * (sizeof(Element) / component_size(K)), K);
	}
}

// A placeholder is written under the class it stands for.
String saved_class_name(const Object *p_object) {
	if (const MissingResource *missing = Object::cast_to<MissingResource>(p_object)) {
		return missing->get_original_class();
	}
	return p_object->get_class();
}

bool skip_save(const Resource *p_res) {
	return bool(p_res->get_meta("_skip_save_", false));
}

// The default a property is compared with: the script's, else the class's.
Variant property_default(const Object *p_object, const StringName &p_name, bool &r_valid) {
	r_valid = false;
	const ScriptInstance *si = p_object->get_script_instance();
	if (si && si->get_script().is_valid()) {
		Variant value;
		if (si->get_script()->get_property_default_value(p_name, value)) {
			r_valid = true;
			return value;
		}
	}
	return ClassDB::class_get_property_default_value(p_object->get_class_name(), p_name, &r_valid);
}

} // namespace

void ResourceFormatSaverBinaryInstance::store_text_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	if (p_bit_on_len) {
		p_f->store_32(uint32_t(utf8.length() + 1) | 0x80000000);
	} else {
		p_f->store_32(uint32_t(utf8.length() + 1));
	}
	p_f->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length() + 1));
}

int ResourceFormatSaverBinaryInstance::get_string_index(const String &p_string) {
	const StringName s = p_string;
	if (const int *index = string_map.getptr(s)) {
		return *index;
	}
	string_map[s] = strings.size();
	strings.push_back(s);
	return strings.size() - 1;
}

// --- Values ---

void ResourceFormatSaverBinaryInstance::write_variant(Ref<FileAccess> f, const Variant &p_property, const HashMap<Resource *, int> &p_resource_map, const HashMap<Resource *, int> &p_external_resources, const HashMap<StringName, int> &p_string_map, const String &p_target_path, int p_depth) {
	switch (p_property.get_type()) {
		case Variant::NIL: {
			f->store_32(VARIANT_NIL);
		} break;
		case Variant::BOOL: {
			f->store_32(VARIANT_BOOL);
			f->store_32(bool(p_property) ? 1 : 0);
		} break;
		case Variant::INT: {
			const int64_t val = p_property;
			if (val > 0x7FFFFFFF || val < -int64_t(0x80000000)) {
				f->store_32(VARIANT_INT64);
				f->store_64(uint64_t(val));
			} else {
				f->store_32(VARIANT_INT);
				f->store_32(uint32_t(int32_t(val)));
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_property;
			const float fl = float(d);
			if (double(fl) != d) {
				f->store_32(VARIANT_DOUBLE);
				f->store_double(d);
			} else {
				f->store_32(VARIANT_FLOAT);
				f->store_real(fl);
			}
		} break;
		case Variant::STRING: {
			f->store_32(VARIANT_STRING);
			store_text_string(f, p_property);
		} break;
		case Variant::VECTOR2: {
			f->store_32(VARIANT_VECTOR2);
			store_flat<Component::REAL>(f.ptr(), Vector2(p_property));
		} break;
		case Variant::VECTOR2I: {
			f->store_32(VARIANT_VECTOR2I);
			store_flat<Component::INT32>(f.ptr(), Vector2i(p_property));
		} break;
		case Variant::RECT2: {
			f->store_32(VARIANT_RECT2);
			store_flat<Component::REAL>(f.ptr(), Rect2(p_property));
		} break;
		case Variant::RECT2I: {
			f->store_32(VARIANT_RECT2I);
			store_flat<Component::INT32>(f.ptr(), Rect2i(p_property));
		} break;
		case Variant::VECTOR3: {
			f->store_32(VARIANT_VECTOR3);
			store_flat<Component::REAL>(f.ptr(), Vector3(p_property));
		} break;
		case Variant::VECTOR3I: {
			f->store_32(VARIANT_VECTOR3I);
			store_flat<Component::INT32>(f.ptr(), Vector3i(p_property));
		} break;
		case Variant::VECTOR4: {
			f->store_32(VARIANT_VECTOR4);
			store_flat<Component::REAL>(f.ptr(), Vector4(p_property));
		} break;
		case Variant::VECTOR4I: {
			f->store_32(VARIANT_VECTOR4I);
			store_flat<Component::INT32>(f.ptr(), Vector4i(p_property));
		} break;
		case Variant::PLANE: {
			f->store_32(VARIANT_PLANE);
			store_flat<Component::REAL>(f.ptr(), Plane(p_property));
		} break;
		case Variant::QUATERNION: {
			f->store_32(VARIANT_QUATERNION);
			store_flat<Component::REAL>(f.ptr(), Quaternion(p_property));
		} break;
		case Variant::AABB: {
			f->store_32(VARIANT_AABB);
			store_flat<Component::REAL>(f.ptr(), AABB(p_property));
		} break;
		case Variant::TRANSFORM2D: {
			f->store_32(VARIANT_TRANSFORM2D);
			store_flat<Component::REAL>(f.ptr(), Transform2D(p_property));
		} break;
		case Variant::BASIS: {
			f->store_32(VARIANT_BASIS);
			store_flat<Component::REAL>(f.ptr(), Basis(p_property));
		} break;
		case Variant::TRANSFORM3D: {
			f->store_32(VARIANT_TRANSFORM3D);
			store_flat<Component::REAL>(f.ptr(), Transform3D(p_property));
		} break;
		case Variant::PROJECTION: {
			f->store_32(VARIANT_PROJECTION);
			store_flat<Component::REAL>(f.ptr(), Projection(p_property));
		} break;
		case Variant::COLOR: {
			f->store_32(VARIANT_COLOR);
			store_flat<Component::FLOAT>(f.ptr(), Color(p_property));
		} break;
		case Variant::STRING_NAME: {
			f->store_32(VARIANT_STRING_NAME);
			store_text_string(f, String(StringName(p_property)));
		} break;
		case Variant::NODE_PATH: {
			f->store_32(VARIANT_NODE_PATH);
			const NodePath np = p_property;
			f->store_16(uint16_t(np.get_name_count()));
			uint16_t snc = uint16_t(np.get_subname_count());
			if (np.is_absolute()) {
				snc |= 0x8000;
			}
			f->store_16(snc);
			auto write_name = [&](const StringName &p_name) {
				if (const int *index = p_string_map.getptr(p_name)) {
					f->store_32(uint32_t(*index));
				} else {
					store_text_string(f, p_name, true);
				}
			};
			for (int i = 0; i < np.get_name_count(); i++) {
				write_name(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				write_name(np.get_subname(i));
			}
		} break;
		case Variant::RID: {
			f->store_32(VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID val = p_property;
			f->store_32(uint32_t(val.get_id()));
		} break;
		case Variant::OBJECT: {
			f->store_32(VARIANT_OBJECT);
			const Ref<Resource> res = p_property;
			if (res.is_null() || skip_save(res.ptr())) {
				f->store_32(OBJECT_EMPTY);
				return;
			}
			if (!res->is_built_in()) {
				if (const int *index = p_external_resources.getptr(res.ptr())) {
					f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX);
					f->store_32(uint32_t(*index));
					return;
				}
				if (res->get_path() == p_target_path) {
					// A reference back to the file being written: null on load.
					f->store_32(OBJECT_EMPTY);
					return;
				}
			}
			// Built-in, or a resource with a file of its own bundled into
			// this one.
			if (const int *index = p_resource_map.getptr(res.ptr())) {
				f->store_32(OBJECT_INTERNAL_RESOURCE);
				f->store_32(uint32_t(*index));
				return;
			}
			f->store_32(OBJECT_EMPTY);
			ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
		} break;
		case Variant::CALLABLE: {
			f->store_32(VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
		} break;
		case Variant::SIGNAL: {
			f->store_32(VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
		} break;
		case Variant::DICTIONARY: {
			f->store_32(VARIANT_DICTIONARY);
			const Dictionary d = p_property;
			if (p_depth >= ResourceReaderBinary::MAX_VALUE_DEPTH) {
				// Deeper than a reader accepts, or containing itself.
				f->store_32(0);
				ERR_FAIL_MSG("Dictionary nests too deeply or contains itself; saved empty.");
			}
			f->store_32(uint32_t(d.size()) & 0x7FFFFFFF);
			for (const Variant &key : d.keys()) {
				write_variant(f, key, p_resource_map, p_external_resources, p_string_map, p_target_path, p_depth + 1);
				write_variant(f, d[key], p_resource_map, p_external_resources, p_string_map, p_target_path, p_depth + 1);
			}
		} break;
		case Variant::ARRAY: {
			f->store_32(VARIANT_ARRAY);
			const Array a = p_property;
			if (p_depth >= ResourceReaderBinary::MAX_VALUE_DEPTH) {
				f->store_32(0);
				ERR_FAIL_MSG("Array nests too deeply or contains itself; saved empty.");
			}
			f->store_32(uint32_t(a.size()) & 0x7FFFFFFF);
			for (int i = 0; i < a.size(); i++) {
				write_variant(f, a[i], p_resource_map, p_external_resources, p_string_map, p_target_path, p_depth + 1);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			f->store_32(VARIANT_PACKED_BYTE_ARRAY);
			const PackedByteArray arr = p_property;
			const uint32_t len = uint32_t(arr.size());
			f->store_32(len);
			if (len > 0) {
				f->store_buffer(arr.ptr(), len);
			}
			for (uint32_t i = len; i % 4 != 0; i++) {
				f->store_8(0);
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			f->store_32(VARIANT_PACKED_INT32_ARRAY);
			store_packed<Component::INT32>(f.ptr(), PackedInt32Array(p_property));
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			f->store_32(VARIANT_PACKED_INT64_ARRAY);
			store_packed<Component::INT64>(f.ptr(), PackedInt64Array(p_property));
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			f->store_32(VARIANT_PACKED_FLOAT32_ARRAY);
			store_packed<Component::FLOAT>(f.ptr(), PackedFloat32Array(p_property));
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			f->store_32(VARIANT_PACKED_FLOAT64_ARRAY);
			store_packed<Component::DOUBLE>(f.ptr(), PackedFloat64Array(p_property));
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			f->store_32(VARIANT_PACKED_STRING_ARRAY);
			const PackedStringArray arr = p_property;
			f->store_32(uint32_t(arr.size()));
			for (const String &s : arr) {
				store_text_string(f, s);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			f->store_32(VARIANT_PACKED_VECTOR2_ARRAY);
			store_packed<Component::REAL>(f.ptr(), PackedVector2Array(p_property));
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			f->store_32(VARIANT_PACKED_VECTOR3_ARRAY);
			store_packed<Component::REAL>(f.ptr(), PackedVector3Array(p_property));
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			f->store_32(VARIANT_PACKED_COLOR_ARRAY);
			store_packed<Component::FLOAT>(f.ptr(), PackedColorArray(p_property));
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			f->store_32(VARIANT_PACKED_VECTOR4_ARRAY);
			store_packed<Component::REAL>(f.ptr(), PackedVector4Array(p_property));
		} break;
		default: {
			ERR_FAIL_MSG("Invalid variant.");
		}
	}
}

// --- Collection pass ---

void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	if (p_depth > ResourceReaderBinary::MAX_VALUE_DEPTH) {
		// A container holding itself would recurse without end; the
		// writer saves it empty.
		return;
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_variant;
			if (res.is_null() || external_resources.has(res.ptr()) || skip_save(res.ptr())) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", path));
					return;
				}
				const int idx = external_list.size();
				external_resources[res.ptr()] = idx;
				external_list.push_back(res);
				return;
			}
			if (resource_set.has(res.ptr())) {
				return;
			}
			resource_set[res.ptr()] = true;

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const PropertyInfo &E : property_list) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(E.name);
				if (E.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					non_persistent_map[res.ptr()][E.name] = value;
					const Ref<Resource> sres = value;
					if (sres.is_valid()) {
						resource_set[sres.ptr()] = true;
						saved_resources.push_back(sres);
					} else {
						_find_resources(value, false, p_depth + 1);
					}
				} else {
					_find_resources(value, false, p_depth + 1);
				}
			}
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script(), false, p_depth + 1);
			for (int i = 0; i < varray.size(); i++) {
				_find_resources(varray[i], false, p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script(), false, p_depth + 1);
			_find_resources(d.get_typed_value_script(), false, p_depth + 1);
			for (const Variant &key : d.keys()) {
				_find_resources(key, false, p_depth + 1);
				_find_resources(d[key], false, p_depth + 1);
			}
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			for (int i = 0; i < np.get_name_count(); i++) {
				get_string_index(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				get_string_index(np.get_subname(i));
			}
		} break;
		default: {
		}
	}
}

// --- Save ---

Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	Resource::seed_unique_id_generator(p_path.hash());

	// Written beside the target and moved in place only when complete, so
	// a failed save leaves the old file as it was.
	const String temp_path = p_path + ".tmp";
	Error err = OK;
	Ref<FileAccess> f;
	const bool compress = p_flags & ResourceSaver::FLAG_COMPRESS;
	if (compress) {
		Ref<FileAccessCompressed> fac;
		fac = Ref<FileAccessCompressed>::instantiate();
		fac->configure("RSCC", Compression::MODE_ZSTD, 4096);
		err = fac->open_internal(temp_path, FileAccess::WRITE);
		if (err == OK) {
			f = fac;
		}
	} else {
		f = FileAccess::open(temp_path, FileAccess::WRITE, &err);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	takeover_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;
	if (!p_path.begins_with("res://")) {
		takeover_paths = false;
	}
	local_path = p_path.get_base_dir();
	path = ResourceSaver::localize_path(p_path);

	_find_resources(p_resource, true);

	if (!compress) {
		f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}
	f->store_32(big_endian ? 1 : 0);
	f->store_32(0); // reals are 32-bit
	f->set_big_endian(big_endian);
	f->store_32(ENGINE_MAJOR);
	f->store_32(ENGINE_MINOR);
	f->store_32(FORMAT_VERSION);
	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	store_text_string(f, saved_class_name(p_resource.ptr()));
	f->store_64(0); // import metadata offset

	uint32_t format_flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Ref<Script> s = p_resource->get_script();
		if (s.is_valid()) {
			script_class = s->get_global_name();
			if (!script_class.is_empty()) {
				format_flags |= FORMAT_FLAG_HAS_SCRIPT_CLASS;
			}
		}
	}
	f->store_32(format_flags);
	f->store_64(uint64_t(ResourceUID::INVALID_ID));
	if (!script_class.is_empty()) {
		store_text_string(f, script_class);
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->store_32(0);
	}

	List<ResourceData> resources;
	for (const Ref<Resource> &E : saved_resources) {
		ResourceData &rd = resources.push_back(ResourceData())->get();
		rd.type = saved_class_name(E.ptr());
		const Dictionary missing = E->get_meta("_missing_resources", Dictionary());

		List<PropertyInfo> property_list;
		E->get_property_list(&property_list);
		for (const PropertyInfo &F : property_list) {
			if (skip_editor && String(F.name).begins_with("__editor")) {
				continue;
			}
			if (F.name == StringName("metadata/_missing_resources")) {
				continue;
			}
			if (!(F.usage & PROPERTY_USAGE_STORAGE) && !missing.has(String(F.name))) {
				continue;
			}
			Property p;
			p.name_idx = get_string_index(F.name);
			if (F.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const HashMap<StringName, Variant> *values = non_persistent_map.getptr(E.ptr());
				const Variant *value = values ? values->getptr(F.name) : nullptr;
				p.value = value ? *value : Variant();
			} else {
				p.value = E->get(F.name);
			}
			if (F.type == Variant::OBJECT && missing.has(String(F.name))) {
				const Ref<Resource> live = p.value;
				if (live.is_null()) {
					p.value = missing[String(F.name)];
				}
			}
			if (F.name != StringName("script")) {
				bool valid = false;
				const Variant default_value = property_default(E.ptr(), F.name, valid);
				if (valid && default_value.get_type() != Variant::NIL) {
					Variant equal;
					bool op_valid = false;
					Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, op_valid);
					if (op_valid && bool(equal)) {
						continue;
					}
				}
			}
			rd.properties.push_back(p);
		}
	}

	f->store_32(uint32_t(strings.size()));
	for (const StringName &s : strings) {
		store_text_string(f, s);
	}

	f->store_32(uint32_t(external_list.size()));
	for (const Ref<Resource> &res : external_list) {
		store_text_string(f, res->get_save_class());
		const String res_path = res->get_path();
		store_text_string(f, relative_paths ? local_path.relative_file_path(res_path) : res_path);
		f->store_64(uint64_t(ResourceUID::INVALID_ID));
	}

	f->store_32(uint32_t(saved_resources.size()));

	// Ids already taken in this file; a repeated one is dropped and renewed.
	HashMap<String, bool> used_unique_ids;
	for (const Ref<Resource> &r : saved_resources) {
		if (r->is_built_in() && !r->get_scene_unique_id().is_empty()) {
			if (used_unique_ids.has(r->get_scene_unique_id())) {
				r->set_scene_unique_id("");
			} else {
				used_unique_ids[r->get_scene_unique_id()] = true;
			}
		}
	}

	HashMap<Resource *, int> resource_map;
	Vector<uint64_t> ofs_pos;
	int res_index = 0;
	for (const Ref<Resource> &r : saved_resources) {
		if (r->is_built_in()) {
			if (r->get_scene_unique_id().is_empty()) {
				String new_id;
				do {
					new_id = saved_class_name(r.ptr()) + "_" + Resource::generate_scene_unique_id();
				} while (used_unique_ids.has(new_id));
				r->set_scene_unique_id(new_id);
				used_unique_ids[new_id] = true;
			}
			store_text_string(f, "local://" + r->get_scene_unique_id());
			if (takeover_paths) {
				r->set_path(p_path + "::" + r->get_scene_unique_id(), true);
			}
		} else {
			store_text_string(f, r->get_path());
		}
		ofs_pos.push_back(f->get_position());
		f->store_64(0); // patched below
		resource_map[r.ptr()] = res_index++;
	}

	Vector<uint64_t> ofs_table;
	for (const ResourceData &rd : resources) {
		ofs_table.push_back(f->get_position());
		store_text_string(f, rd.type);
		f->store_32(uint32_t(rd.properties.size()));
		for (const Property &p : rd.properties) {
			f->store_32(uint32_t(p.name_idx));
			write_variant(f, p.value, resource_map, external_resources, string_map, path);
		}
	}

	for (int i = 0; i < ofs_table.size(); i++) {
		f->seek(ofs_pos[i]);
		f->store_64(ofs_table[i]);
	}
	f->seek_end();
	f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	f->close();
	f.unref();
	return replace_file_with_temporary(temp_path, p_path);
}

// --- UID rewrite ---

Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, int64_t p_uid) {
	const String local = ResourceSaver::localize_path(p_path);
	const String temp_path = local + ".uidren";
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(local, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", local));

	Ref<FileAccess> fw;
	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	if (memcmp(header, "RSCC", 4) == 0) {
		Ref<FileAccessCompressed> fac;
		fac = Ref<FileAccessCompressed>::instantiate();
		err = fac->open_after_magic(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", local));
		f = fac;
		Ref<FileAccessCompressed> facw;
		facw = Ref<FileAccessCompressed>::instantiate();
		facw->configure("RSCC", Compression::MODE_ZSTD, 4096);
		err = facw->open_internal(temp_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s'.", temp_path));
		fw = facw;
	} else if (memcmp(header, "RSRC", 4) == 0) {
		fw = FileAccess::open(temp_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s'.", temp_path));
		fw->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	} else {
		return ERR_FILE_UNRECOGNIZED;
	}

	const bool big_endian_word = f->get_32() != 0;
	const bool use_real64 = f->get_32() != 0;
	f->set_big_endian(big_endian_word);
	big_endian = big_endian_word;
	fw->store_32(big_endian_word ? 1 : 0);
	fw->store_32(use_real64 ? 1 : 0);
	fw->set_big_endian(big_endian_word);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();
	if (ver_format == 0) {
		fw.unref();
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		da->remove(temp_path);
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", local));
		return ERR_UNAVAILABLE;
	}
	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", local, ver_format, ver_major, ver_minor, ENGINE_BRANCH));
	}
	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	store_text_string(fw, read_plain_string(f));
	fw->store_64(f->get_64()); // import metadata offset
	const uint32_t flags = f->get_32();
	f->get_64(); // the old UID
	// The flags are a bit set: the UID flag is the value 2, the script
	// class flag the value 8.
	fw->store_32(flags | FORMAT_FLAG_UIDS);
	fw->store_64(uint64_t(p_uid));
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		store_text_string(fw, read_plain_string(f));
	}

	// The rest keeps its size and so its offsets.
	copy_to_end(f, fw);
	const bool input_failed = f->get_error() != OK && f->get_error() != ERR_FILE_EOF;
	f.unref();
	if (input_failed || (fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}
	fw->close();
	fw.unref();
	return replace_file_with_temporary(temp_path, local);
}

// --- Replacing a file ---

Error replace_file_with_temporary(const String &p_temp_path, const String &p_path) {
	Ref<DirAccess> da = DirAccess::create_for_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	ERR_FAIL_COND_V_MSG(!da->file_exists(p_temp_path), ERR_CANT_CREATE, vformat("Cannot create file '%s'.", p_path));
	if (!da->file_exists(p_path)) {
		const Error err = da->rename(p_temp_path, p_path);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CANT_CREATE, vformat("Cannot create file '%s'.", p_path));
		return OK;
	}
	// The old file moves aside first and comes back when the new one
	// cannot take its place.
	const String backup = p_path + ".old";
	if (da->file_exists(backup)) {
		da->remove(backup);
	}
	Error err = da->rename(p_path, backup);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_CANT_CREATE, vformat("Cannot replace file '%s'.", p_path));
	err = da->rename(p_temp_path, p_path);
	if (err != OK) {
		da->rename(backup, p_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Cannot replace file '%s'.", p_path));
	}
	da->remove(backup);
	return OK;
}

// --- Format saver ---

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const String local = ResourceSaver::localize_path(p_path);
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(local, p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.set_uid(p_path, p_uid);
}

bool ResourceFormatSaverBinary::recognize(const Ref<Resource> &p_resource) const {
	VN_UNUSED(p_resource);
	return true;
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const String base = p_resource->get_base_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
