#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (section == nullptr) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}

	if (!values.has(p_section)) {
		values.insert(p_section, HashMap<String, Variant>());
		if (p_section.is_empty() && values.size() > 1) {
			// Moves the new unnamed section to the front; the others keep
			// their order (the sort is stable).
			typedef HashMap<String, HashMap<String, Variant>>::Element Section;
			values.sort_elements([](const Section &p_a, const Section &p_b) {
				return p_a.data.key.is_empty() && !p_b.data.key.is_empty();
			});
		}
	}
	values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section ? section->getptr(p_key) : nullptr;
	if (value == nullptr) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), "Couldn't find the given section \"" + p_section + "\" and key \"" + p_key + "\", and no default was given.");
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

PackedStringArray ConfigFile::get_sections() const {
	PackedStringArray sections;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		sections.push_back(E.key);
	}
	return sections;
}

PackedStringArray ConfigFile::get_section_keys(const String &p_section) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	ERR_FAIL_NULL_V_MSG(section, PackedStringArray(), "Cannot get keys from nonexistent section \"" + p_section + "\".");
	PackedStringArray keys;
	for (const KeyValue<String, Variant> &E : *section) {
		keys.push_back(E.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), "Cannot erase nonexistent section \"" + p_section + "\".");
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	HashMap<String, Variant> *section = values.getptr(p_section);
	ERR_FAIL_NULL_MSG(section, "Cannot erase key \"" + p_key + "\" from nonexistent section \"" + p_section + "\".");
	ERR_FAIL_COND_MSG(!section->has(p_key), "Cannot erase nonexistent key \"" + p_key + "\" from section \"" + p_section + "\".");
	section->erase(p_key);
	if (section->is_empty()) {
		values.erase(p_section);
	}
}

namespace {

// Keys of plain visible ASCII without the format's own marks stay bare.
// Quoted keys escape everything the reader would take otherwise: the
// backslash and the quote, U+0000 (which ends a quoted text when raw) and
// the other control characters.
String encoded_key(const String &p_key) {
	bool bare = true;
	for (int64_t i = 0; i < p_key.length() && bare; i++) {
		const char32_t c = p_key[i];
		bare = !(c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']');
	}
	if (bare) {
		return p_key;
	}
	String out = "\"";
	for (int64_t i = 0; i < p_key.length(); i++) {
		const char32_t c = p_key[i];
		if (c == '\\' || c == '"') {
			out += U'\\';
			out += c;
		} else if (c == 0) {
			out += "\\0";
		} else if (c < 32 || c == 127) {
			static const char hex[] = "0123456789ABCDEF";
			const char text[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 15], hex[c & 15], 0};
			out += text;
		} else {
			out += c;
		}
	}
	return out + "\"";
}

// A section tag ends at the first ']' with no backslash right before it, and
// the reader keeps other backslashes. So ']' is written "\]", and a backslash
// that would be misread (before ']', another backslash or 'u', or last) as
// "\u005C"; every other backslash stays as it is.
String encoded_section(const String &p_section) {
	String out;
	const int64_t length = p_section.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = p_section[i];
		if (c == ']') {
			out += "\\]";
		} else if (c == '\\') {
			const char32_t next = i + 1 < length ? p_section[i + 1] : 0;
			out += (next == 0 || next == ']' || next == '\\' || next == 'u') ? "\\u005C" : "\\";
		} else {
			out += c;
		}
	}
	return out;
}

String decoded_section(const String &p_text) {
	String out;
	const int64_t length = p_text.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = p_text[i];
		if (c == '\\' && i + 1 < length && p_text[i + 1] == ']') {
			out += "]";
			i++;
		} else if (c == '\\' && p_text.substr(i, 6) == "\\u005C") {
			out += "\\";
			i += 5;
		} else {
			out += c;
		}
	}
	return out;
}

Error store_to_file(void *p_file, const String &p_piece) {
	return static_cast<FileAccess *>(p_file)->store_string(p_piece) ? OK : ERR_FILE_CANT_WRITE;
}

} // namespace

Error ConfigFile::_write_text(VariantWriter::StoreFunc p_store, void *p_store_user) const {
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &section : values) {
		String head = first ? String() : String("\n");
		first = false;
		if (!section.key.is_empty()) {
			head += "[" + encoded_section(section.key) + "]\n\n";
		}
		Error err = head.is_empty() ? OK : p_store(p_store_user, head);
		for (const KeyValue<String, Variant> &entry : section.value) {
			if (err != OK) {
				return err;
			}
			String value_text;
			VariantWriter::write_into_string(entry.value, value_text);
			err = p_store(p_store_user, encoded_key(entry.key) + "=" + value_text + "\n");
		}
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

String ConfigFile::encode_to_text() const {
	String text;
	_write_text(VariantWriter::append_to_string, &text);
	return text;
}

Error ConfigFile::_write_file(const String &p_path, const Ref<FileAccess> &p_file) const {
	Error err = _write_text(store_to_file, p_file.ptr());
	if (err == OK) {
		p_file->flush();
		err = p_file->get_error();
	}
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_WRITE, vformat("Couldn't write the whole configuration to \"%s\".", p_path));
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err != OK) {
		return err;
	}
	return _write_file(p_path, file);
}

namespace {

Error open_container(FileAccessEncrypted *p_container, const Ref<FileAccess> &p_file, const Vector<uint8_t> &p_key, const String &p_password, bool p_use_password, FileAccessEncrypted::Mode p_mode) {
	return p_use_password ? p_container->open_and_parse_password(p_file, p_password, p_mode) : p_container->open_and_parse(p_file, p_key, p_mode);
}

} // namespace

Error ConfigFile::_save_encrypted(const String &p_path, const Vector<uint8_t> &p_key, const String &p_password, bool p_use_password) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err != OK) {
		return err;
	}
	Ref<FileAccessEncrypted> encrypted = Ref<FileAccessEncrypted>::instantiate();
	err = open_container(encrypted.ptr(), file, p_key, p_password, p_use_password, FileAccessEncrypted::MODE_WRITE_AES256);
	if (err != OK) {
		return err;
	}
	err = _write_file(p_path, Ref<FileAccess>(encrypted.ptr()));
	// Closing seals the container; the base file reports a failed write.
	encrypted->close();
	if (err == OK) {
		file->flush();
		err = file->get_error();
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_WRITE, vformat("Couldn't write the whole configuration to \"%s\".", p_path));
	}
	return err;
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	// Checked before the file is opened for writing, which would empty it.
	ERR_FAIL_COND_V(p_key.size() != FileAccessEncrypted::KEY_SIZE, ERR_INVALID_PARAMETER);
	return _save_encrypted(p_path, p_key, String(), false);
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	return _save_encrypted(p_path, Vector<uint8_t>(), p_password, true);
}

Error ConfigFile::_read_file(const String &p_path, const Ref<FileAccess> &p_file) {
	VariantParser::StreamFile stream;
	stream.file = p_file;
	return _parse(p_path, &stream);
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return err;
	}
	return _read_file(p_path, file);
}

Error ConfigFile::_load_encrypted(const String &p_path, const Vector<uint8_t> &p_key, const String &p_password, bool p_use_password) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return err;
	}
	Ref<FileAccessEncrypted> encrypted = Ref<FileAccessEncrypted>::instantiate();
	err = open_container(encrypted.ptr(), file, p_key, p_password, p_use_password, FileAccessEncrypted::MODE_READ);
	if (err != OK) {
		return err;
	}
	return _read_file(p_path, Ref<FileAccess>(encrypted.ptr()));
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _load_encrypted(p_path, p_key, String(), false);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	return _load_encrypted(p_path, Vector<uint8_t>(), p_password, true);
}

Error ConfigFile::parse(const String &p_text) {
	VariantParser::StreamString stream;
	stream.text = p_text;
	return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String &p_source, VariantParser::Stream *p_stream) {
	String section;
	int line = 0;
	while (true) {
		VariantParser::Tag tag;
		String key;
		Variant value;
		String message;
		const Error err = VariantParser::read_tag_or_assignment(p_stream, line, message, tag, key, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_source, line, message));
			return err;
		}
		if (!key.is_empty()) {
			set_value(section, key, value);
		} else if (!tag.name.is_empty()) {
			section = decoded_section(tag.name);
		}
	}
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, Variant());
	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);
	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::get_section_keys);
	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);
	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);
	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);
	ClassDB::bind_method(D_METHOD("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method(D_METHOD("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);
	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
