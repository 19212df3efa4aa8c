#pragma once

// TranslationDomain: a set of translations plus the settings that decide how
// a message is looked up in them: an on/off switch, a locale that replaces
// the server's, and pseudolocalization (masking, doubled vowels, accents,
// right-to-left markers, padding) for testing layouts before real
// translations exist.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/translation.h"

class TranslationDomain : public RefCounted {
	VNCLASS(TranslationDomain, RefCounted);

public:
	struct PseudolocalizationSettings {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0f;
		String prefix = "[";
		String suffix = "]";
	};

private:
	// Lookups run on loader and text threads while the main thread edits the
	// set or the settings: everything below is read and written under the
	// lock, and lookups walk a copy of the set (one reference taken).
	mutable BinaryMutex mutex;
	bool enabled = true;
	String locale_override;
	// Each translation once. Removal moves the last one into the freed
	// place, and lookup tie-breaks follow this order.
	Vector<Ref<Translation>> translations;
	PseudolocalizationSettings pseudolocalization;

	Vector<Ref<Translation>> _get_translation_set() const;
	String _get_effective_locale() const;
	// Walks the set by locale score; p_ask is asked of each candidate that
	// scores at least as well as the best answer so far and tells whether it
	// answered.
	template <typename AskFunc>
	void _lookup(const String &p_locale, const AskFunc &p_ask) const;

	static String _pseudolocalize(const String &p_message, const PseudolocalizationSettings &p_settings);

protected:
	static void _bind_methods();

public:
	// The best-scoring translation's text for the locale; empty when none has it.
	StringName find_best_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName find_best_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;

	Ref<Translation> get_translation_object(const String &p_locale) const;
	// A '%' at p_index followed by one of s c d o x X f.
	static bool is_format_placeholder(const String &p_text, int p_index);
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	Vector<Ref<Translation>> get_translations() const { return _get_translation_set(); }
	// Typed Arrays of Translation, for scripts.
	Array get_translations_array() const;
	Array find_translations_array(const String &p_locale, bool p_exact) const;
	Vector<Ref<Translation>> find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	// Distinct locales of the translations, in set order.
	Vector<String> get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	String get_locale_override() const;
	void set_locale_override(const String &p_locale);

	bool is_enabled() const;
	void set_enabled(bool p_enabled);

	PseudolocalizationSettings get_pseudolocalization_settings() const;
	void set_pseudolocalization_settings(const PseudolocalizationSettings &p_settings);

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	bool is_pseudolocalization_accents_enabled() const;
	void set_pseudolocalization_accents_enabled(bool p_enabled);
	bool is_pseudolocalization_double_vowels_enabled() const;
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled);
	bool is_pseudolocalization_fake_bidi_enabled() const;
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled);
	bool is_pseudolocalization_override_enabled() const;
	void set_pseudolocalization_override_enabled(bool p_enabled);
	bool is_pseudolocalization_skip_placeholders_enabled() const;
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled);
	float get_pseudolocalization_expansion_ratio() const;
	void set_pseudolocalization_expansion_ratio(float p_ratio);
	String get_pseudolocalization_prefix() const;
	void set_pseudolocalization_prefix(const String &p_prefix);
	String get_pseudolocalization_suffix() const;
	void set_pseudolocalization_suffix(const String &p_suffix);

	// Applies every enabled stage, whether or not pseudolocalization is on.
	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
