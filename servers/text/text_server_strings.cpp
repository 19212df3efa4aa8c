// String services every text server has without a shaping engine:
// character breaks, numbers in a language's numeral system, diacritics
// stripping, identifier and letter checks.

#include "servers/text/text_server.h"

#include "core/string/translation_server.h"
#include "core/string/unicode_char_range.gen.h"
#include "servers/text/text_server_unicode.gen.h"

void TextServer::_init_diacritics_map() {
	diacritics_map.clear();
	for (const CaseMapPair &pair : text_server_diacritics) {
		diacritics_map.insert(pair.key, pair.value);
	}
}

PackedInt32Array TextServer::string_get_character_breaks(const String &p_string, const String &p_language) const {
	VN_UNUSED(p_language);
	PackedInt32Array breaks;
	const int length = p_string.length();
	breaks.resize(length);
	for (int i = 0; i < length; i++) {
		breaks.write[i] = i + 1;
	}
	return breaks;
}

static String number_locale(const String &p_language) {
	if (!p_language.is_empty()) {
		return p_language;
	}
	TranslationServer *translation = TranslationServer::get_singleton();
	return translation != nullptr ? translation->get_tool_locale() : String("en");
}

String TextServer::format_number(const String &p_number, const String &p_language) const {
	TranslationServer *translation = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(translation, p_number);
	return translation->format_number(p_number, number_locale(p_language));
}

String TextServer::parse_number(const String &p_number, const String &p_language) const {
	TranslationServer *translation = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(translation, p_number);
	return translation->parse_number(p_number, number_locale(p_language));
}

String TextServer::percent_sign(const String &p_language) const {
	TranslationServer *translation = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(translation, "%");
	return translation->get_percent_sign(number_locale(p_language));
}

String TextServer::strip_diacritics(const String &p_string) const {
	String result;
	const int length = p_string.length();
	const char32_t *chars = p_string.get_data();
	for (int i = 0; i < length; i++) {
		const char32_t c = chars[i];
		// Spacing modifier letters and combining diacritical marks.
		if (c >= 0x02B0 && c <= 0x036F) {
			continue;
		}
		const char32_t *base = diacritics_map.getptr(c);
		result += base != nullptr ? *base : c;
	}
	return result;
}

bool TextServer::is_valid_identifier(const String &p_string) const {
	const int length = p_string.length();
	if (length == 0) {
		return false;
	}
	const char32_t *chars = p_string.get_data();
	if (!char_in_ranges(chars[0], xid_start, std::size(xid_start))) {
		return false;
	}
	for (int i = 1; i < length; i++) {
		if (!char_in_ranges(chars[i], xid_continue, std::size(xid_continue))) {
			return false;
		}
	}
	return true;
}

bool TextServer::is_valid_letter(uint64_t p_unicode) const {
	return char_in_ranges(char32_t(uint32_t(p_unicode)), text_server_alphabetic, std::size(text_server_alphabetic));
}
