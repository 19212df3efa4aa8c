#include "core/string/translation_po.h"

#include "core/string/translation.h"
#include "core/string/vformat.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412de;

enum Status {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_CONTEXT,
	STATUS_READING_PLURAL,
};

// The plural rule is the header line naming "Plural-Forms".
void apply_plural_rule(Translation *p_translation, const String &p_config) {
	const int p_start = p_config.find("Plural-Forms");
	if (p_start == -1) {
		return;
	}
	const int p_end = p_config.find_char('\n', p_start);
	p_translation->set_plural_rules_override(p_config.substr(p_start, p_end == -1 ? -1 : p_end - p_start));
}

// Bytes [p_offset, p_offset + p_length) of the file with a zero after them;
// false when they do not lie inside the file.
bool read_mo_string(Ref<FileAccess> &p_f, uint32_t p_table, uint32_t p_index, Vector<uint8_t> &r_data) {
	const uint64_t file_length = p_f->get_length();
	const uint64_t entry = uint64_t(p_table) + 8 * uint64_t(p_index);
	if (entry + 8 > file_length) {
		return false;
	}
	p_f->seek(entry);
	const uint32_t length = p_f->get_32();
	const uint32_t offset = p_f->get_32();
	if (uint64_t(offset) + uint64_t(length) > file_length) {
		return false;
	}
	if (r_data.resize(int64_t(length) + 1) != OK) {
		return false;
	}
	p_f->seek(offset);
	p_f->get_buffer(r_data.ptrw(), length);
	r_data.write[length] = 0;
	return true;
}

String utf8_of(const uint8_t *p_from, const uint8_t *p_to) {
	String s;
	s.append_utf8(reinterpret_cast<const char *>(p_from), int64_t(p_to - p_from));
	return s;
}

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(Ref<FileAccess> f, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	const String path = f->get_path();
	Ref<Translation> translation = Ref<Translation>::instantiate();
	String config;

	const uint32_t magic = f->get_32();
	if (magic == MO_MAGIC) {
		const uint32_t revision = f->get_32();
		const uint32_t version_maj = revision >> 16;
		const uint32_t version_min = revision & 0xFFFF;
		ERR_FAIL_COND_V_MSG(version_maj > 1, Ref<Resource>(), vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));
		const uint32_t num_strings = f->get_32();
		const uint32_t id_table_offset = f->get_32();
		const uint32_t trans_table_offset = f->get_32();
		// Every entry is 16 bytes of tables: a count past the file is corrupt.
		ERR_FAIL_COND_V_MSG(uint64_t(num_strings) * 8 > f->get_length(), Ref<Resource>(), vformat("Corrupt MO file %s: more entries than the file holds.", path));

		Vector<uint8_t> data;
		for (uint32_t i = 0; i < num_strings; i++) {
			String msg_context;
			String msg_id;
			String msg_id_plural;
			ERR_FAIL_COND_V_MSG(!read_mo_string(f, id_table_offset, i, data), Ref<Resource>(), vformat("Corrupt MO file %s: string %d lies outside the file.", path, i));
			{
				const uint8_t *ptr = data.ptr();
				const uint8_t *end = ptr + data.size();
				const uint8_t *start = ptr;
				bool is_plural = false;
				for (const uint8_t *c = ptr; c < end; c++) {
					if (*c == 0x04) {
						msg_context = utf8_of(ptr, c);
						start = c + 1;
					} else if (*c == 0) {
						if (is_plural) {
							msg_id_plural = utf8_of(start, c);
						} else {
							msg_id = utf8_of(start, c);
							is_plural = true;
						}
						start = c + 1;
					}
				}
			}

			ERR_FAIL_COND_V_MSG(!read_mo_string(f, trans_table_offset, i, data), Ref<Resource>(), vformat("Corrupt MO file %s: string %d lies outside the file.", path, i));
			if (!msg_id.is_empty()) {
				Vector<String> plural_texts;
				const uint8_t *ptr = data.ptr();
				const uint8_t *end = ptr + data.size();
				const uint8_t *start = ptr;
				for (const uint8_t *c = ptr; c < end; c++) {
					if (*c != 0) {
						continue;
					}
					const String piece = utf8_of(start, c);
					if (msg_id_plural.is_empty()) {
						translation->add_message(msg_id, piece, msg_context);
					} else {
						plural_texts.push_back(piece);
					}
					start = c + 1;
				}
				if (!plural_texts.is_empty()) {
					translation->add_plural_message(msg_id, plural_texts, msg_context);
				}
			} else {
				config = utf8_of(data.ptr(), data.ptr() + data.size() - 1);
				apply_plural_rule(translation.ptr(), config);
			}
		}
	} else {
		f->seek(0);
		Status status = STATUS_NONE;
		String msg_id;
		String msg_str;
		String msg_context;
		Vector<String> msgs_plural;
		int plural_forms = 0;
		int plural_index = -1;
		int line = 1;
		bool entered_context = false;
		bool skip_this = false;
		bool skip_next = false;
		bool is_eof = false;

		auto store = [&]() -> bool {
			if (status == STATUS_READING_PLURAL) {
				ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
				translation->add_plural_message(msg_id, msgs_plural, msg_context);
			} else {
				translation->add_message(msg_id, msg_str, msg_context);
			}
			return true;
		};

		while (!is_eof) {
			String l = f->get_line().strip_edges();
			is_eof = f->eof_reached();

			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
				}
				break;
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line));
				if (!skip_this && !msg_id.is_empty() && !store()) {
					return Ref<Resource>();
				}
				msg_context = "";
				l = l.substr(7).strip_edges();
				status = STATUS_READING_CONTEXT;
				entered_context = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line));
				} else if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line));
				}
				l = l.substr(12).strip_edges();
				plural_index = -1;
				msgs_plural.clear();
				msgs_plural.resize(plural_forms);
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));
				if (!msg_id.is_empty()) {
					if (!skip_this && !entered_context && !store()) {
						return Ref<Resource>();
					}
				} else if (config.is_empty()) {
					config = msg_str;
					if (config.contains("Plural-Forms")) {
						apply_plural_rule(translation.ptr(), config);
						plural_forms = translation->get_plural_form_count();
					}
				}
				l = l.substr(5).strip_edges();
				status = STATUS_READING_ID;
				if (!entered_context) {
					msg_context = "";
				}
				msg_id = "";
				msg_str = "";
				skip_this = skip_next;
				skip_next = false;
				entered_context = false;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line));
				plural_index++;
				l = l.substr(9).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_next = true;
				}
				line++;
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, Ref<Resource>(), vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));

			l = l.substr(1);
			// The text ends at the first quote that no backslash escapes.
			int end_pos = -1;
			bool escaped = false;
			for (int i = 0; i < l.length(); i++) {
				if (l[i] == '\\' && !escaped) {
					escaped = true;
					continue;
				}
				if (l[i] == '"' && !escaped) {
					end_pos = i;
					break;
				}
				escaped = false;
			}
			ERR_FAIL_COND_V_MSG(end_pos == -1, Ref<Resource>(), vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));
			l = l.substr(0, end_pos).c_unescape();

			if (status == STATUS_READING_ID) {
				msg_id += l;
			} else if (status == STATUS_READING_STRING) {
				msg_str += l;
			} else if (status == STATUS_READING_CONTEXT) {
				msg_context += l;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, Ref<Resource>(), vformat("Unexpected plural form while parsing: %s:%d.", path, line));
				msgs_plural.write[plural_index] = msgs_plural[plural_index] + l;
			}
			line++;
		}

		if (status == STATUS_READING_STRING) {
			if (!msg_id.is_empty()) {
				if (!skip_this) {
					translation->add_message(msg_id, msg_str, msg_context);
				}
			} else if (config.is_empty()) {
				config = msg_str;
			}
		} else if (status == STATUS_READING_PLURAL) {
			if (!skip_this && !msg_id.is_empty() && !store()) {
				return Ref<Resource>();
			}
		}
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> configs = config.split("\n");
	for (const String &c : configs) {
		const String prop = c.strip_edges();
		const int colon = prop.find(":");
		if (colon == -1) {
			continue;
		}
		const String name = prop.substr(0, colon).strip_edges();
		const String value = prop.substr(colon + 1).strip_edges();
		if (name == "X-Language" || name == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(translation.ptr());
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	return extension == "po" || extension == "mo" ? String("Translation") : String();
}
