#pragma once

// Translation: the translated messages of one locale. Each entry maps a
// (context, source message) pair to one translated text or to the plural
// forms of a plural message; the plural form for a count comes from the
// plural rules of an override text, of the locale, or the default rules.
// Scripts may answer lookups themselves through the _get_message and
// _get_plural_message hooks.

#include "core/io/resource.h"
#include "core/object/vnvirtual.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"

class PluralRules;

class Translation : public Resource {
	VNCLASS(Translation, Resource);

public:
	struct CatalogKey {
		StringName msgctxt;
		StringName msgid;

		bool operator==(const CatalogKey &p_other) const { return msgctxt == p_other.msgctxt && msgid == p_other.msgid; }
		uint32_t hash() const;
	};

	static constexpr const char *DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

private:
	String locale = "en";
	HashMap<CatalogKey, Vector<StringName>> message_map;
	// Built on the first plural lookup. Lookups may run on several threads
	// (loaders, text shaping) while the main thread changes the locale, so
	// the locale, the override and the rules are read and changed under the
	// lock. The message map itself is read-only once loaded.
	mutable PluralRules *cached_plural_rules = nullptr;
	String plural_rules_override;
	mutable BinaryMutex locale_mutex;

	// Needs the lock held.
	PluralRules *_resolve_plural_rules_locked() const;
	void _clear_plural_rules_locked();
	// The form index for n, or -1 with a report when no rules can be built.
	int _plural_index(int p_n) const;

protected:
	static void _bind_methods();

	// Scripts and extension classes may answer lookups themselves.
	VNVIRTUAL_CONST(_get_message, StringName(StringName, StringName));
	VNVIRTUAL_CONST(_get_plural_message, StringName(StringName, StringName, int, StringName));

	void _check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const;

public:
	String get_base_extension() const override { return "translation"; }
	String get_save_class() const override { return "Translation"; }

	// Stored form of the entries: [msgctxt, msgid] -> Array of forms.
	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	// The empty name when the message is unknown; callers fall back to the
	// source text themselves.
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// Appends each entry's key: the message, or context + U+0004 + message.
	virtual void get_message_list(Vector<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	void set_locale(const String &p_locale);
	String get_locale() const;

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const;
	int get_plural_form_count() const;

	Translation();
	~Translation() override;
};
