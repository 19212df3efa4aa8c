#pragma once

// The text notation of Variant values: VariantParser reads values, tags and
// "key = value" lines from a file or a String; VariantWriter writes any value
// back in the same notation through a caller's store function.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class Resource;

class VariantParser {
public:
	// Character source of every reader: a read-ahead buffer, one character
	// handed back between readers, and an end flag.
	struct Stream {
		enum {
			READAHEAD_SIZE = 2048,
		};

		char32_t ahead[READAHEAD_SIZE];
		uint32_t ahead_pos = 0;
		// Count delivered by the last refill.
		uint32_t ahead_count = 0;
		// Set when a refill delivers nothing; never cleared.
		bool ended = false;
		// Off: each refill asks for one character and at_end asks the source.
		// Choose before the first read.
		bool read_ahead = true;
		// 0 means none.
		char32_t pushed_back = 0;

		enum {
			RECENT_TEXTS = 64,
			// A long text repeats more values than the inline table holds
			// (names, tags): after this many misses the table moves to the
			// heap with room for LARGE_RECENT_TEXTS.
			RECENT_TEXT_MISSES_TO_GROW = 1024,
			LARGE_RECENT_TEXTS = 4096,
			RECENT_TEXT_MAX_LENGTH = 32,
		};
		// Short ASCII strings and words read lately, by a hash of their
		// characters: a key or word that comes back shares the buffer of
		// its first reading instead of allocating one of its own.
		String recent_texts[RECENT_TEXTS];
		// The table in use: recent_texts, or the heap one once grown.
		String *recent_table = recent_texts;
		uint32_t recent_mask = RECENT_TEXTS - 1;
		uint32_t recent_misses = 0;

	private:
		char32_t _refill();

	public:
		// Stores up to p_num_chars characters; 0 means nothing more comes.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		// True once a read has asked the source for more than remained.
		virtual bool _at_end() = 0;
		// True when the characters are UTF-8 bytes the readers must decode.
		virtual bool has_utf8_bytes() const = 0;

		// The next character, or 0 (with ended set) once the source is dry.
		// pushed_back is the readers' business, not looked at here.
		_FORCE_INLINE_ char32_t read_char() {
			if (likely(ahead_pos < ahead_count)) {
				return ahead[ahead_pos++];
			}
			return _refill();
		}
		_FORCE_INLINE_ bool at_end() { return read_ahead ? ended : _at_end(); }
		// The character a reader handed back, else the next one.
		_FORCE_INLINE_ char32_t take_char() {
			if (pushed_back != 0) {
				const char32_t c = pushed_back;
				pushed_back = 0;
				return c;
			}
			return read_char();
		}

		Stream() = default;
		// The recent-text table may point into the stream itself.
		Stream(const Stream &) = delete;
		Stream &operator=(const Stream &) = delete;
		virtual ~Stream() {
			if (recent_table != recent_texts) {
				memdelete_arr(recent_table);
			}
		}
	};

	// The read-ahead buffer makes a stream a large object (vtable pointer,
	// 8 KiB of characters, 16 bytes of state, 512 bytes of recent texts and
	// 16 of their table's state): keep it on the caller's stack or in the
	// object that parses, never one per value.
	static_assert(sizeof(Stream) == 8 + Stream::READAHEAD_SIZE * sizeof(char32_t) + 16 + Stream::RECENT_TEXTS * sizeof(String) + 16);

	// Bytes of an open file, one per character.
	struct StreamFile : public Stream {
		Ref<FileAccess> file;

		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _at_end() override;
		bool has_utf8_bytes() const override { return true; }
	};

	// Code points of a String.
	struct StreamString : public Stream {
		String text;
		// Next code point to hand out.
		int64_t position = 0;

	private:
		// Set once a read asked for more than remained, as a file's end flag.
		bool read_past_end = false;

	public:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _at_end() override { return read_past_end; }
		bool has_utf8_bytes() const override { return false; }
	};

	enum TokenKind : int32_t {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_PAREN_OPEN,
		TOKEN_PAREN_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_STRING_NAME,
		TOKEN_NUMBER,
		TOKEN_COLOR,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_PERIOD,
		TOKEN_EQUAL,
		TOKEN_EOF,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	// Display names of the kinds, as messages quote them.
	static const char *token_kind_names[TOKEN_MAX];

	struct Token {
		TokenKind kind = TOKEN_EOF;
		Variant value;
	};
	static_assert(sizeof(Token) == 32, "kind (4) + padding (4) + Variant (24)");

	// A tag: "[name field=value ...]" (full) or "[raw text]" (simple).
	struct Tag {
		String name;
		// Iterates in the order each field name was first stored.
		HashMap<String, Variant> fields;
	};

	// The caller's handlers of resource references. Each callback gets the
	// stream just after the reference's '(' and reads up to and including
	// its ')'. A null callback leaves that word to the resource loader.
	struct ResourceResolver {
		typedef Error (*ResolveFunc)(void *p_user_data, Stream *p_stream, Ref<Resource> &r_resource, int &r_line, String &r_err_str);

		void *user_data = nullptr;
		ResolveFunc resolve_resource = nullptr;
		ResolveFunc resolve_ext_resource = nullptr;
		ResolveFunc resolve_sub_resource = nullptr;
	};

	// Nested arrays, dictionaries and objects deeper than this fail to parse
	// instead of exhausting the stack.
	static constexpr int MAX_NESTING_DEPTH = 512;

	// Every reader advances r_line at each line feed it consumes and, on
	// failure, replaces r_err_str with its message.

	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);

	// Reads one value starting with p_token, which the caller has read;
	// stops after the value's last token. p_depth counts enclosing values.
	static Error read_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver = nullptr, int p_depth = 0);
	// "(" numbers separated by "," ")", each converted to T (float, int32_t,
	// int64_t or double).
	template <typename T>
	static Error read_number_list(Vector<T> &r_numbers, Stream *p_stream, int &r_line, String &r_err_str);
	// The arguments of a byte array: numbers, or one base64 string.
	static Error read_byte_list(Vector<uint8_t> &r_bytes, Stream *p_stream, int &r_line, String &r_err_str);
	// The entries after '{', up to and including '}'.
	static Error read_dictionary_body(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver = nullptr, int p_depth = 0);
	// The elements after '[', up to and including ']'.
	static Error read_array_body(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver = nullptr, int p_depth = 0);

	// Tags and assignments. After OK an empty r_key means a tag was read
	// into r_tag, else an assignment; ERR_FILE_EOF is the regular end.
	static Error read_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_key, Variant &r_value, const ResourceResolver *p_resolver = nullptr, bool p_simple_tag = false);
	static Error parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, const ResourceResolver *p_resolver = nullptr, bool p_simple_tag = false);
	static Error parse_tag_from_token(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, const ResourceResolver *p_resolver = nullptr, bool p_simple_tag = false);
	// One value; ERR_FILE_EOF when the input holds none.
	static Error read_stream_value(Stream *p_stream, Variant &r_value, String &r_err_str, int &r_line, const ResourceResolver *p_resolver = nullptr);

	// Helpers of the readers.
	// Reads a token; p_message fails it unless it is of kind p_kind.
	static Error _expect(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str, TokenKind p_kind, const char *p_message);
	// After ';': skips past the line feed. False when the input ends first.
	static bool _skip_comment(Stream *p_stream);

private:
	static Error _read_identifier_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth);
	static Error _read_packed_array(const String &p_id, bool &r_matched, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str);
	static Error _read_object(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth);
	static Error _read_resource_reference(const String &p_word, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver);
	static Error _read_typed_array(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth);
	static Error _read_typed_dictionary(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth);
};

class VariantWriter {
public:
	// Receives the text piece by piece, in order; the piece is a temporary.
	typedef Error (*StoreFunc)(void *p_store_user, const String &p_piece);
	// The text that stands for a resource, or empty for none.
	typedef String (*ResourceRefFunc)(void *p_resource_ref_user, const Ref<Resource> &p_resource);

	// Objects, dictionaries and arrays more than this many levels below the
	// top-level value are cut.
	static constexpr int MAX_DEPTH = 100;

	// p_compat_forms: negative infinity as "inf_neg" and byte arrays as
	// numbers, instead of "-inf" and base64.
	static Error write(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth = 0, bool p_compat_forms = true);
	// Replaces r_target with the value's text.
	static Error write_into_string(const Variant &p_value, String &r_target, ResourceRefFunc p_resource_ref = nullptr, void *p_resource_ref_user = nullptr, bool p_compat_forms = true);
	// The StoreFunc that appends to the String at p_store_user.
	static Error append_to_string(void *p_store_user, const String &p_piece);

	// Text of a 32-bit real component.
	static String real_text(float p_value, bool p_compat_forms);
	// Text of a 64-bit float without the ".0" of whole numbers.
	static String double_text(double p_value, bool p_compat_forms);
	// Text of a float value: always reads back as a float.
	static String float_text(double p_value, bool p_compat_forms);
	// p_text in double quotes, escaped so the reader gives it back: all of
	// String::c_escape's escapes, or with p_multiline only those of
	// backslashes and quotes; U+0000, which would end the text, as "\0".
	static String quoted_text(const String &p_text, bool p_multiline);
	// Resource("uid://...", "path") when the path has a UID, else
	// Resource("path").
	static String resource_path_reference(const String &p_path);

private:
	// The objects, dictionaries and arrays being written, innermost first:
	// one met again inside itself is cut as nesting past MAX_DEPTH is, so a
	// container holding itself several times costs no more than once.
	struct WritePath {
		const void *id;
		const WritePath *outer;

		static bool holds(const WritePath *p_path, const void *p_id);
	};

	static Error _write(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path);
	static void _write_object(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path);
	static void _write_dictionary(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path);
	static void _write_array(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path);
};
