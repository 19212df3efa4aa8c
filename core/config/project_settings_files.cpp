// Reading and writing the settings files: "project.binary" ("ECFG", a count,
// then key and encoded value records) and the text form "project.vantor",
// which override files share.

#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/string/vformat.h"
#include "core/variant/variant_parser.h"

#include <map>
#include <memory>

// Reads one length field and checks it against what the file still holds,
// so a damaged length neither allocates a huge buffer nor runs past the end.
// p_left tracks the bytes not yet read, so no length query per field.
static bool _read_bounded_length(const Ref<FileAccess> &p_file, uint64_t &r_left, uint32_t &r_length) {
	if (r_left < 4) {
		return false;
	}
	r_length = p_file->get_32();
	r_left -= 4;
	if (uint64_t(r_length) > r_left) {
		return false;
	}
	r_left -= r_length; // the caller reads exactly these bytes next
	return true;
}

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}

	uint8_t hdr[4] = {};
	f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	// The count is not bounded here: each entry's reads are, so a count
	// larger than the entries present stops at the end of the file.
	uint64_t left = f->get_length();
	ERR_FAIL_COND_V_MSG(left < 8, ERR_FILE_CORRUPT, vformat("Truncated entry count in '%s'.", p_path));
	const uint32_t count = f->get_32();
	left -= 8;

	Vector<uint8_t> data;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t key_length = 0;
		ERR_FAIL_COND_V_MSG(!_read_bounded_length(f, left, key_length), ERR_FILE_CORRUPT, vformat("Entry %d of '%s' runs past the end of the file.", i, p_path));
		data.resize(key_length);
		f->get_buffer(data.ptrw(), key_length);
		const String key = String::utf8(reinterpret_cast<const char *>(data.ptr()), key_length);

		uint32_t value_length = 0;
		ERR_FAIL_COND_V_MSG(!_read_bounded_length(f, left, value_length), ERR_FILE_CORRUPT, vformat("Entry '%s' of '%s' runs past the end of the file.", key, p_path));
		data.resize(value_length);
		f->get_buffer(data.ptrw(), value_length);

		Variant value;
		err = decode_variant(value, data.ptr(), int(value_length), nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		set(key, value);
	}
	return OK;
}

static int32_t _as_int32(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
			return int32_t(int64_t(p_value));
		case Variant::STRING:
			return int32_t(String(p_value).to_int());
		default:
			return 0;
	}
}

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	// The stream carries a large read-ahead buffer: keep it off the stack.
	std::unique_ptr<VariantParser::StreamFile> stream = std::make_unique<VariantParser::StreamFile>();
	stream->file = f;

	String section;
	int lines = 0;
	String error_text;
	int config_version = 0;
	VariantParser::Tag next_tag;
	String assign;
	Variant value;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::read_tag_or_assignment(stream.get(), lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			_convert_old_settings(config_version);
			settings_file_time = FileAccess::get_modified_time(resource_dir.path_join("project.vantor"));
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = _as_int32(value);
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty()) {
				set(assign, value);
			} else {
				set(section + "/" + assign, value);
			}
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name;
		}
	}
}

void ProjectSettings::_convert_old_settings(int p_version) {
	if (p_version <= 3) {
		// Actions used to be a bare list of events.
		for (KeyValue<StringName, SettingRecord> &E : props) {
			if (String(E.key).begins_with("input/") && E.value.value.get_type() == Variant::ARRAY) {
				const Array events = E.value.value;
				Dictionary action;
				action["deadzone"] = Variant(0.5);
				action["events"] = events;
				E.value.value = action;
			}
		}
	} else if (p_version <= 5) {
		if (has_setting("application/boot_splash/fullsize")) {
			const bool fullsize = get_setting("application/boot_splash/fullsize", Variant()).booleanize();
			set_setting("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			set_setting("application/boot_splash/fullsize", Variant());
		}
	}
}

void ProjectSettings::_apply_feature_compatibility() {
	const Vector<String> features = get_setting("application/config/features", Variant());
	for (const String &feature : features) {
		if (feature.get_slice_count(".") != 2) {
			continue;
		}
		const int64_t major = feature.get_slicec('.', 0).to_int();
		const int64_t minor = feature.get_slicec('.', 1).to_int();
		if (major == 4 && minor <= 5) {
			set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	if (err == OK) {
		_apply_feature_compatibility();
		return OK;
	}
	ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
	return err;
}

// Writes into a file beside the target and renames it over the target only
// when every byte went out, so a failed save never leaves a cut-down file
// in place of a good one.
class SettingsFileWriter {
	String target;
	String temporary;

public:
	Ref<FileAccess> file;
	bool ok = true;

	Error open(const String &p_path) {
		target = p_path;
		temporary = p_path + ".tmp";
		Error err;
		file = FileAccess::open(temporary, FileAccess::WRITE, &err);
		return file.is_null() && err == OK ? ERR_CANT_OPEN : err;
	}
	void line(const String &p_text) { ok = file->store_line(p_text) && ok; }
	void text(const String &p_text) { ok = file->store_string(p_text) && ok; }
	void u32(uint32_t p_value) { ok = file->store_32(p_value) && ok; }
	void bytes(const uint8_t *p_data, uint64_t p_length) { ok = file->store_buffer(p_data, p_length) && ok; }
	void pascal(const String &p_text) { ok = file->store_pascal_string(p_text) && ok; }

	Error commit() {
		file->flush();
		ok = ok && file->get_error() == OK;
		file.unref();
		if (ok && DirAccess::rename_absolute(temporary, target) == OK) {
			return OK;
		}
		DirAccess::remove_absolute(temporary);
		ERR_FAIL_V_MSG(ERR_FILE_CANT_WRITE, vformat("Couldn't write '%s'; the previous file is kept.", target));
		return ERR_FILE_CANT_WRITE; // not reached; the macro's branch hides that
	}
	void abandon() {
		file.unref();
		DirAccess::remove_absolute(temporary);
	}
};

static bool _key_needs_quotes(const String &p_key) {
	for (int64_t i = 0; i < p_key.length(); i++) {
		const char32_t c = p_key[i];
		if (c < 0x21 || c > 0x7E || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return true;
		}
	}
	return false;
}

static String _full_name(const String &p_section, const String &p_key) {
	return p_section.is_empty() ? p_key : p_section + "/" + p_key;
}

Error ProjectSettings::_save_settings_text(const String &p_file, const Vector<SaveSection> &p_sections, const CustomMap &p_custom, const String &p_custom_features) {
	SettingsFileWriter w;
	const Error err = w.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.vantor - %s.", p_file));

	w.line("; Engine configuration file.");
	w.line("; It's best edited using the editor UI and not directly,");
	w.line("; since the parameters that go here are not all obvious.");
	w.line(";");
	w.line("; Format:");
	w.line(";   [section] ; section goes between []");
	w.line(";   param=value ; assign values to parameters");
	w.line("");
	w.line("config_version=" + String::itos(CONFIG_VERSION));
	if (!p_custom_features.is_empty()) {
		w.line("custom_features=\"" + p_custom_features + "\"");
	}
	w.line("");

	for (int64_t s = 0; s < p_sections.size(); s++) {
		const SaveSection &section = p_sections[s];
		if (s > 0) {
			w.line("");
		}
		if (!section.name.is_empty()) {
			w.line("[" + section.name + "]");
			w.line("");
		}
		for (const String &key : section.keys) {
			const String name = _full_name(section.name, key);
			const Variant *custom = p_custom.getptr(name);
			const Variant value = custom ? *custom : get(name);
			String value_text;
			VariantWriter::write_into_string(value, value_text, nullptr, nullptr, true);
			const String written_key = _key_needs_quotes(key) ? "\"" + key.c_escape_multiline() + "\"" : key;
			w.line(written_key + "=" + value_text);
		}
	}
	return w.commit();
}

// Encodes twice: once to measure, once into a buffer of exactly that size.
static Error _encode_exact(const Variant &p_value, Vector<uint8_t> &r_bytes, bool p_full_objects) {
	int length = 0;
	Error err = encode_variant(p_value, nullptr, length, p_full_objects);
	if (err != OK) {
		return err;
	}
	r_bytes.resize(length);
	return encode_variant(p_value, r_bytes.ptrw(), length, p_full_objects);
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const Vector<SaveSection> &p_sections, const CustomMap &p_custom, const String &p_custom_features) {
	SettingsFileWriter w;
	Error err = w.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));

	const uint8_t magic[4] = { 'E', 'C', 'F', 'G' };
	w.bytes(magic, 4);

	uint32_t count = 0;
	for (const SaveSection &section : p_sections) {
		count += uint32_t(section.keys.size());
	}

	Vector<uint8_t> buffer;
	if (!p_custom_features.is_empty()) {
		w.u32(count + 1);
		w.pascal("_custom_features");
		err = _encode_exact(p_custom_features, buffer, false);
		if (err != OK) {
			w.abandon();
			ERR_FAIL_V(err);
		}
		w.u32(uint32_t(buffer.size()));
		w.bytes(buffer.ptr(), buffer.size());
	} else {
		w.u32(count);
	}

	for (const SaveSection &section : p_sections) {
		for (const String &key : section.keys) {
			const String name = _full_name(section.name, key);
			const Variant *custom = p_custom.getptr(name);
			const Variant value = custom ? *custom : get(name);
			w.pascal(name);
			if (_encode_exact(value, buffer, true) != OK) {
				w.abandon();
				ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Error when trying to encode Variant.");
			}
			w.u32(uint32_t(buffer.size()));
			w.bytes(buffer.ptr(), buffer.size());
		}
	}
	return w.commit();
}

Error ProjectSettings::save_custom(const String &p_path, const CustomMap &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	VN_UNUSED(p_merge_with_current);
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	struct SaveEntry {
		int32_t order;
		String name;
		bool operator<(const SaveEntry &p_other) const {
			return order != p_other.order ? order < p_other.order : name < p_other.name;
		}
	};
	std::map<SaveEntry, bool> entries; // used as a sorted set

	for (const KeyValue<StringName, SettingRecord> &E : props) {
		const String name = E.key;
		if (p_custom.has(name) || E.value.value.hash_compare(E.value.initial_value, 0, true)) {
			continue;
		}
		entries[{ E.value.order, name }] = true;
	}
	for (const KeyValue<String, Variant> &E : p_custom) {
		const SettingRecord *record = props.getptr(E.key);
		entries[{ record ? record->order : NO_ORDER_BASE, E.key }] = true;
	}

	std::map<String, Vector<String>> grouped;
	for (const auto &E : entries) {
		const String &name = E.first.name;
		const int64_t slash = name.find_char('/');
		if (slash == -1) {
			grouped[String()].push_back(name);
		} else {
			grouped[name.substr(0, slash)].push_back(name.substr(slash + 1));
		}
	}
	Vector<SaveSection> sections;
	for (const auto &E : grouped) {
		sections.push_back({ E.first, E.second });
	}

	String features;
	for (int64_t i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		features += p_custom_features[i].strip_edges().remove_char('"');
	}

	if (p_path.ends_with(".vantor") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, sections, p_custom, features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, sections, p_custom, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
	return ERR_FILE_UNRECOGNIZED; // not reached; the macro's branch hides that
}

Error ProjectSettings::save() {
	const String path = resource_dir.path_join("project.vantor");
	const Error err = save_custom(path);
	if (err == OK) {
		settings_file_time = FileAccess::get_modified_time(path);
	}
	return err;
}

Error ProjectSettings::_save_custom_bind(const String &p_file) {
	return save_custom(p_file);
}
