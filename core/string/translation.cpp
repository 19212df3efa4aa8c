#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/locale_utils.h"
#include "core/string/plural_rules.h"
#include "core/variant/array.h"
#include "core/variant/packed_array_convert.h"

namespace {

// A String is interned, a StringName kept, anything else is no text.
StringName variant_to_name(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::STRING_NAME:
		return p_value.operator StringName();
	case Variant::STRING:
		return StringName(p_value.operator String());
	default:
		return StringName();
	}
}

} // namespace

uint32_t Translation::CatalogKey::hash() const {
	uint32_t h = hash_murmur3_one_32(msgctxt.hash());
	h = hash_murmur3_one_32(msgid.hash(), h);
	return hash_fmix32(h);
}

// --- Hooks and checks ------------------------------------------------------

void Translation::_check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const {
	// Tools join context and message with EOT, so either holding one breaks
	// the round trip through their files.
	if (p_msgctxt.is_empty() && p_msgid.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_msgctxt.find_char(0x04) >= 0) {
		WARN_PRINT("Found EOT character (0x04) within context '" + p_msgctxt + "'. This may cause issues with the translation system and external tools.");
	}
	if (p_msgid.find_char(0x04) >= 0) {
		WARN_PRINT("Found EOT character (0x04) within untranslated string '" + p_msgid + "'. This may cause issues with the translation system and external tools.");
	}
}

void Translation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(D_METHOD("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, StringName());
	ClassDB::bind_method(D_METHOD("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, StringName());
	ClassDB::bind_method(D_METHOD("get_message", "src_message", "context"), &Translation::get_message, StringName());
	ClassDB::bind_method(D_METHOD("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, StringName());
	ClassDB::bind_method(D_METHOD("erase_message", "src_message", "context"), &Translation::erase_message, StringName());
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);
	ClassDB::bind_method(D_METHOD("set_plural_rules_override", "rules"), &Translation::set_plural_rules_override);
	ClassDB::bind_method(D_METHOD("get_plural_rules_override"), &Translation::get_plural_rules_override);

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}

// --- Entries ---------------------------------------------------------------

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> msgstrs;
	msgstrs.push_back(p_xlated_text);
	message_map[CatalogKey{p_context, p_src_text}] = msgstrs;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	Vector<StringName> msgstrs;
	msgstrs.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		msgstrs.write[i] = StringName(p_plural_xlated_texts[i]);
	}
	_check_for_incompatibility(p_context, p_src_text);
	message_map[CatalogKey{p_context, p_src_text}] = msgstrs;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName hooked;
	if (_vnvirtual__get_message_call(p_src_text, p_context, hooked)) {
		return hooked;
	}

	const Vector<StringName> *msgstrs = message_map.getptr(CatalogKey{p_context, p_src_text});
	if (msgstrs == nullptr) {
		return StringName();
	}
	return (*msgstrs)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	StringName hooked;
	if (_vnvirtual__get_plural_message_call(p_src_text, p_plural_text, p_n, p_context, hooked)) {
		return hooked;
	}

	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = message_map.getptr(CatalogKey{p_context, p_src_text});
	if (msgstrs == nullptr) {
		return StringName();
	}
	const int index = _plural_index(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	message_map.erase(CatalogKey{p_context, p_src_text});
}

void Translation::get_message_list(Vector<StringName> *r_messages) const {
	for (const KeyValue<CatalogKey, Vector<StringName>> &E : message_map) {
		if (E.key.msgctxt.is_empty()) {
			r_messages->push_back(E.key.msgid);
		} else {
			r_messages->push_back(StringName(String(E.key.msgctxt) + char32_t(0x04) + String(E.key.msgid)));
		}
	}
}

int Translation::get_message_count() const {
	return int(message_map.size());
}

Vector<String> Translation::get_translated_message_list() const {
	Vector<String> msgs;
	for (const KeyValue<CatalogKey, Vector<StringName>> &E : message_map) {
		for (const StringName &form : E.value) {
			msgs.push_back(form);
		}
	}
	return msgs;
}

PackedStringArray Translation::_get_message_list() const {
	Vector<StringName> names;
	get_message_list(&names);
	PackedStringArray msgs;
	msgs.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		msgs.write[i] = names[i];
	}
	return msgs;
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<CatalogKey, Vector<StringName>> &E : message_map) {
		const Array key = {E.key.msgctxt, E.key.msgid};
		Array forms;
		forms.resize(E.value.size());
		for (int i = 0; i < E.value.size(); i++) {
			forms[i] = E.value[i];
		}
		messages[key] = forms;
	}
	return messages;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	message_map.clear();
	for (const KeyValue<Variant, Variant> &E : p_messages) {
		const Variant &key = E.key;
		switch (key.get_type()) {
		case Variant::STRING:
		case Variant::STRING_NAME: {
			// The older form: a context-free message and one text.
			const StringName msgid = variant_to_name(key);
			_check_for_incompatibility(String(), msgid);
			Vector<StringName> msgstrs;
			msgstrs.push_back(variant_to_name(E.value));
			message_map[CatalogKey{StringName(), msgid}] = msgstrs;
		} break;
		case Variant::ARRAY: {
			const Array key_array = key;
			ERR_CONTINUE_MSG(key_array.size() < 2, "Invalid key in messages dictionary: the key Array must hold the context and the untranslated string.");
			const StringName msgctxt = variant_to_name(key_array[0]);
			const StringName msgid = variant_to_name(key_array[1]);
			const Array storage_value = convert_array_from_variant<Array>(E.value);
			ERR_CONTINUE_MSG(storage_value.is_empty(), "No translated strings for untranslated string '" + String(msgid) + "' with context '" + String(msgctxt) + "'.");
			Vector<StringName> msgstrs;
			msgstrs.resize(storage_value.size());
			for (int i = 0; i < storage_value.size(); i++) {
				msgstrs.write[i] = variant_to_name(storage_value[i]);
			}
			_check_for_incompatibility(msgctxt, msgid);
			message_map[CatalogKey{msgctxt, msgid}] = msgstrs;
		} break;
		default:
			WARN_PRINT("Invalid key type in messages dictionary: " + Variant::get_type_name(key.get_type()) + ".");
			break;
		}
	}
}

// --- Locale and plural rules -----------------------------------------------

void Translation::set_locale(const String &p_locale) {
	const String standardized = LocaleUtils::standardize_locale(p_locale, false);
	MutexLock lock(locale_mutex);
	locale = standardized;
	// Rules built from an override do not depend on the locale.
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules_locked();
	}
}

String Translation::get_locale() const {
	MutexLock lock(locale_mutex);
	return locale;
}

void Translation::set_plural_rules_override(const String &p_rules) {
	MutexLock lock(locale_mutex);
	plural_rules_override = p_rules;
	_clear_plural_rules_locked();
}

String Translation::get_plural_rules_override() const {
	MutexLock lock(locale_mutex);
	return plural_rules_override;
}

void Translation::_clear_plural_rules_locked() {
	if (cached_plural_rules) {
		memdelete(cached_plural_rules);
		cached_plural_rules = nullptr;
	}
}

PluralRules *Translation::_resolve_plural_rules_locked() const {
	if (cached_plural_rules) {
		return cached_plural_rules;
	}
	if (!plural_rules_override.is_empty()) {
		cached_plural_rules = PluralRules::parse(plural_rules_override);
	}
	if (cached_plural_rules == nullptr) {
		const String rules = LocaleUtils::get_plural_rules(locale);
		if (!rules.is_empty()) {
			cached_plural_rules = PluralRules::parse(rules);
		}
	}
	if (cached_plural_rules == nullptr) {
		cached_plural_rules = PluralRules::parse(DEFAULT_PLURAL_RULES);
	}
	return cached_plural_rules;
}

int Translation::_plural_index(int p_n) const {
	MutexLock lock(locale_mutex);
	const PluralRules *rules = _resolve_plural_rules_locked();
	ERR_FAIL_NULL_V(rules, -1);
	return rules->evaluate(p_n);
}

int Translation::get_plural_form_count() const {
	MutexLock lock(locale_mutex);
	const PluralRules *rules = _resolve_plural_rules_locked();
	ERR_FAIL_NULL_V(rules, 0);
	return rules->get_nplurals();
}

Translation::Translation() {}

Translation::~Translation() {
	_clear_plural_rules_locked();
}
