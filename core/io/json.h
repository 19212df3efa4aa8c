#pragma once

// JSON text of Variant values.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

// One parsed JSON value as a resource: scripts parse into it and read the
// data or the error; ".json" files load as one.
class JSON : public Resource {
	VNCLASS(JSON, Resource);

public:
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_NUMBER,
		TK_COLON,
		TK_COMMA,
		TK_EOF,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

private:
	static const char *token_names[TK_MAX];

	static Error _get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str);
	static Error _read_string(const char32_t *p_str, int &r_index, Token &r_token, int &r_line, String &r_err_str);
	static Error _read_object(Variant &r_value, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_array(Variant &r_value, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_value(Variant &r_value, Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);

	// Identities (shared data addresses) of the containers on the path from
	// the root to the value being written; only a true cycle meets one again.
	typedef HashMap<const void *, bool> MarkerSet;

public:
	class Output;

private:
	static void _stringify(Output &r_output, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, MarkerSet &p_markers, bool p_full_precision);
	static void _append_quoted(Output &r_output, const String &p_text);
	static void _append_number(Output &r_output, double p_num, bool p_full_precision);
	static void _append_indent(Output &r_output, const String &p_indent, int p_times);

	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

	String text;
	Variant data;
	String err_str;
	int32_t err_line = 0;

protected:
	static void _bind_methods();

public:
	// Parses into this object. On success data is replaced and the error
	// cleared; on failure the error is recorded and data kept. With
	// p_keep_text the text is remembered (saved as is instead of the data).
	Error parse(const String &p_json_string, bool p_keep_text = false);
	// The value of a text, or Nil (reported) when it does not parse.
	static Variant parse_string(const String &p_json_string);

	Variant get_data() const { return data; }
	// Replaces the data; any kept text no longer describes it and is dropped.
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return text; }
	int get_error_line() const { return err_line; }
	String get_error_message() const { return err_str; }

	// Engine values to a tree of JSON-safe values and back: scalars become
	// prefixed Strings ("i:", "f:", "s:", "sn:", "np:"), other types tagged
	// Dictionaries {"type", "args"}. Objects, scripts and class-typed
	// containers go through only when the flag allows them.
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);

	// Parses a whole text. Numbers become floats; a comma before a closing
	// bracket is accepted. On failure r_ret is left alone (Nil for text after
	// the value), r_err_str says why and r_err_line counts line feeds before
	// the fault.
	static Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line);

	// Deepest container level written; deeper values become "...".
	static constexpr int MAX_DEPTH = Variant::MAX_RECURSION_DEPTH;

	// Compact without an indent; one member per line, p_indent per level,
	// with one. Keys are sorted by their Variant order when p_sort_keys is
	// set. Floats keep every significant digit with p_full_precision,
	// otherwise about fourteen.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
};

// Saves JSON resources as ".json" text: the kept text when there is one,
// else the data through the writer.
class ResourceFormatSaverJSON : public ResourceFormatSaver {
public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};

// Loads ".json" files as JSON resources.
class ResourceFormatLoaderJSON : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// JSON files carry no UID of their own.
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_own_uid_support() const override { return true; }
};
