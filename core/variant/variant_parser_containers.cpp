#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "core/variant/variant_parser_objects.h"

namespace variant_containers {

typedef VariantParser::Token Token;

Error fail(String &r_err_str, const char *p_message, Error p_code = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_code;
}

// Names of the types Nil excluded, to their codes; built once, then only
// read.
const HashMap<String, int> &type_name_codes() {
	static const HashMap<String, int> codes = [] {
		HashMap<String, int> table;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			table[variant_type_name(Variant::Type(i))] = i;
		}
		return table;
	}();
	return codes;
}

struct ElementType {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Variant script;
};

// p_token holds the identifier naming the type. A bare "Resource" followed
// directly by p_follower types the container as Resource objects; the
// follower then sits in p_token and r_follower_read is set.
Error resolve_type(Token &p_token, VariantParser::TokenKind p_follower, ElementType &r_type, bool &r_follower_read, VariantParser::Stream *p_stream, int &r_line, String &r_err_str, const VariantParser::ResourceResolver *p_resolver, int p_depth) {
	r_follower_read = false;
	const String name = p_token.value;

	if (const int *code = type_name_codes().getptr(name)) {
		r_type.type = Variant::Type(*code);
		return OK;
	}

	if (name == "Resource" || name == "SubResource" || name == "ExtResource") {
		Variant resource;
		const Error err = VariantParser::read_value(p_token, resource, p_stream, r_line, r_err_str, p_resolver, p_depth);
		if (err == OK) {
			StringName base_type;
			if (variant_text_objects::script_instance_type(resource, base_type)) {
				r_type.type = Variant::OBJECT;
				r_type.class_name = base_type;
				r_type.script = resource;
			}
			return OK;
		}
		if (name == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && p_token.kind == p_follower) {
			r_err_str = String();
			r_type.type = Variant::OBJECT;
			r_type.class_name = StringName("Resource");
			r_follower_read = true;
			return OK;
		}
		return err;
	}

	const StringName class_name(name);
	if (ClassDB::class_exists(class_name)) {
		r_type.type = Variant::OBJECT;
		r_type.class_name = class_name;
	}
	// Anything else ("Variant" and "Nil" included) leaves the side untyped.
	return OK;
}

} // namespace variant_containers

Error VariantParser::read_dictionary_body(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	bool expecting_key = true;
	bool entry_complete = false;
	Variant key;
	Token token;

	while (true) {
		if (p_stream->at_end()) {
			return variant_containers::fail(r_err_str, "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
		}
		Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (!expecting_key) {
			// Read in place: the value is not copied into its entry.
			const int old_size = r_dictionary.size();
			Variant &value = r_dictionary[key];
			err = read_value(token, value, p_stream, r_line, r_err_str, p_resolver, p_depth);
			if (err != OK) {
				// A missing dependency is stored as Nil and reading goes on.
				value = Variant();
				if (err != ERR_FILE_MISSING_DEPENDENCIES) {
					if (r_dictionary.size() > old_size) {
						r_dictionary.erase(key);
					}
					return err;
				}
			}
			entry_complete = true;
			expecting_key = true;
			continue;
		}

		if (token.kind == TOKEN_BRACE_CLOSE) {
			return OK;
		}
		if (entry_complete) {
			if (token.kind != TOKEN_COMMA) {
				return variant_containers::fail(r_err_str, "Expected '}' or ','");
			}
			if (p_stream->at_end()) {
				return variant_containers::fail(r_err_str, "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
			}
			err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.kind == TOKEN_BRACE_CLOSE) {
				return OK;
			}
		}
		err = read_value(token, key, p_stream, r_line, r_err_str, p_resolver, p_depth);
		if (err != OK) {
			return err;
		}
		err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.kind != TOKEN_COLON) {
			return variant_containers::fail(r_err_str, "Expected ':'");
		}
		entry_complete = false;
		expecting_key = false;
	}
}

Error VariantParser::read_array_body(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	bool comma_due = false;
	Token token;

	while (true) {
		if (p_stream->at_end()) {
			return variant_containers::fail(r_err_str, "Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
		}
		Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.kind == TOKEN_BRACKET_CLOSE) {
			return OK;
		}
		if (comma_due) {
			if (token.kind != TOKEN_COMMA) {
				return variant_containers::fail(r_err_str, "Expected ','");
			}
			comma_due = false;
			continue;
		}
		if (r_array.is_typed()) {
			// Each element is checked against the type as it is added.
			Variant element;
			err = read_value(token, element, p_stream, r_line, r_err_str, p_resolver, p_depth);
			if (err != OK) {
				return err;
			}
			r_array.push_back(element);
		} else {
			// Read in place: the element is not copied into the array.
			const int index = r_array.size();
			r_array.push_back(Variant());
			err = read_value(token, r_array[index], p_stream, r_line, r_err_str, p_resolver, p_depth);
			if (err != OK) {
				r_array.resize(index);
				return err;
			}
		}
		comma_due = true;
	}
}

Error VariantParser::_read_typed_array(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	if (p_depth >= MAX_NESTING_DEPTH) {
		return variant_containers::fail(r_err_str, "Maximum nesting depth exceeded");
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['") != OK) {
		return ERR_PARSE_ERROR;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier") != OK) {
		return ERR_PARSE_ERROR;
	}

	Array array;
	variant_containers::ElementType element_type;
	bool follower_read = false;
	Error err = variant_containers::resolve_type(p_token, TOKEN_BRACKET_CLOSE, element_type, follower_read, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (element_type.type != Variant::NIL) {
		array.set_typed(element_type.type, element_type.class_name, element_type.script);
	}

	if (!follower_read) {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'") != OK) {
			return ERR_PARSE_ERROR;
		}
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
		return ERR_PARSE_ERROR;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['") != OK) {
		return ERR_PARSE_ERROR;
	}

	Array elements;
	err = read_array_body(elements, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'") != OK) {
		return ERR_PARSE_ERROR;
	}

	// assign reports what it refuses and then holds nothing; that is a
	// failure of the read, not an empty array.
	array.assign(elements);
	if (array.size() != elements.size()) {
		return variant_containers::fail(r_err_str, "Elements don't match the typed array's element type", ERR_INVALID_DATA);
	}
	r_value = array;
	return OK;
}

Error VariantParser::_read_typed_dictionary(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	if (p_depth >= MAX_NESTING_DEPTH) {
		return variant_containers::fail(r_err_str, "Maximum nesting depth exceeded");
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['") != OK) {
		return ERR_PARSE_ERROR;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for key") != OK) {
		return ERR_PARSE_ERROR;
	}

	Dictionary dictionary;
	variant_containers::ElementType key_type;
	bool follower_read = false;
	Error err = variant_containers::resolve_type(p_token, TOKEN_COMMA, key_type, follower_read, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (!follower_read) {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_COMMA, "Expected ',' after key type") != OK) {
			return ERR_PARSE_ERROR;
		}
	}

	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for value") != OK) {
		return ERR_PARSE_ERROR;
	}
	variant_containers::ElementType value_type;
	err = variant_containers::resolve_type(p_token, TOKEN_BRACKET_CLOSE, value_type, follower_read, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
		dictionary.set_typed(key_type.type, key_type.class_name, key_type.script, value_type.type, value_type.class_name, value_type.script);
	}

	if (!follower_read) {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'") != OK) {
			return ERR_PARSE_ERROR;
		}
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
		return ERR_PARSE_ERROR;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_BRACE_OPEN, "Expected '{'") != OK) {
		return ERR_PARSE_ERROR;
	}

	Dictionary entries;
	err = read_dictionary_body(entries, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'") != OK) {
		return ERR_PARSE_ERROR;
	}

	dictionary.assign(entries);
	if (dictionary.size() != entries.size()) {
		return variant_containers::fail(r_err_str, "Entries don't match the typed dictionary's key and value types", ERR_INVALID_DATA);
	}
	r_value = dictionary;
	return OK;
}
