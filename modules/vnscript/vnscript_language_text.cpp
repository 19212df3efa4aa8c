// Text-level services of the language: delimiters, templates, finding and
// writing functions, re-indenting lines.

#include "modules/vnscript/vnscript_language.h"

#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_tokenizer.h"

Vector<String> VNScriptLanguage::get_comment_delimiters() const {
	static const Vector<String> delimiters = {"#"};
	return delimiters;
}

Vector<String> VNScriptLanguage::get_doc_comment_delimiters() const {
	static const Vector<String> delimiters = {"##"};
	return delimiters;
}

Vector<String> VNScriptLanguage::get_string_delimiters() const {
	static const Vector<String> delimiters = {"\" \"", "' '", "\"\"\" \"\"\"", "''' '''"};
	return delimiters;
}

Ref<Script> VNScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	// The snake case placeholder first: "_CLASS_" is a prefix of it.
	const String text = p_template.replace("_BASE_", p_base_class_name).replace("_CLASS_SNAKE_CASE_", p_class_name.to_snake_case().to_unicode_identifier()).replace("_CLASS_", p_class_name.to_pascal_case().to_unicode_identifier()).replace("_TS_", get_indent_text());
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code(text);
	return Ref<Script>(script.ptr());
}

Vector<ScriptLanguage::ScriptTemplate> VNScriptLanguage::get_built_in_templates(const StringName &p_object) {
	VN_UNUSED(p_object);
	return Vector<ScriptTemplate>();
}

// The text of a token's literal when it names something.
static String token_name(const VNScriptTokenizer::Token &p_token) {
	const Variant::Type type = p_token.literal.get_type();
	return type == Variant::STRING || type == Variant::STRING_NAME ? String(p_token.literal) : String();
}

int VNScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	VNScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	int depth = 0;
	for (VNScriptTokenizer::Token token = tokenizer.scan();; token = tokenizer.scan()) {
		switch (token.type) {
		case VNScriptTokenizer::Token::ERROR:
		case VNScriptTokenizer::Token::END_OF_FILE:
			return -1;
		case VNScriptTokenizer::Token::INDENT:
			depth++;
			break;
		case VNScriptTokenizer::Token::DEDENT:
			depth--;
			break;
		case VNScriptTokenizer::Token::KW_FUNC: {
			if (depth != 0) {
				break;
			}
			const VNScriptTokenizer::Token name = tokenizer.scan();
			switch (name.type) {
			case VNScriptTokenizer::Token::IDENTIFIER:
			case VNScriptTokenizer::Token::KW_MATCH:
			case VNScriptTokenizer::Token::KW_WHEN:
			case VNScriptTokenizer::Token::KW_PI:
			case VNScriptTokenizer::Token::KW_TAU:
			case VNScriptTokenizer::Token::KW_INF:
			case VNScriptTokenizer::Token::KW_NAN:
				if (token_name(name) == p_function) {
					return name.start_line;
				}
				break;
			case VNScriptTokenizer::Token::ERROR:
			case VNScriptTokenizer::Token::END_OF_FILE:
				return -1;
			default:
				break;
			}
		} break;
		default:
			break;
		}
	}
}

// Trims characters up to U+0020 from both ends.
static String trim_blanks(const String &p_text) {
	int start = 0;
	int end = p_text.length();
	while (start < end && p_text[start] <= 32) {
		start++;
	}
	while (end > start && p_text[end - 1] <= 32) {
		end--;
	}
	return p_text.substr(start, end - start);
}

String VNScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	VN_UNUSED(p_class);
	String parameters;
	for (int i = 0; i < p_args.size(); i++) {
		const String &argument = p_args[i];
		const int colon = argument.find(":");
		const String name = trim_blanks(colon < 0 ? argument : argument.substr(0, colon));
		const String type = colon < 0 ? String() : trim_blanks(argument.substr(colon + 1));
		if (i > 0) {
			parameters += ", ";
		}
		parameters += type.is_empty() ? name : name + ": " + type;
	}
	return "func " + p_name + "(" + parameters + ") -> void:\n" + get_indent_text() + "pass # Replace with function body.\n";
}

Error VNScriptLanguage::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	VN_UNUSED(p_code);
	VN_UNUSED(p_path);
	VN_UNUSED(p_owner);
	VN_UNUSED(r_options);
	VN_UNUSED(r_force);
	VN_UNUSED(r_call_hint);
	return OK;
}

void VNScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	Vector<String> lines = p_code.split("\n");
	Vector<int> widths;
	for (int i = 0; i < lines.size(); i++) {
		const String &line = lines[i];
		int tc = 0;
		while (tc < line.length() && (line[tc] == ' ' || line[tc] == '\t')) {
			tc++;
		}
		const String content = trim_blanks(line);
		if (content.is_empty() || content.begins_with("#")) {
			continue;
		}
		if (widths.is_empty()) {
			if (tc > 0) {
				widths.push_back(tc);
			}
		} else if (tc > widths[widths.size() - 1]) {
			widths.push_back(tc);
		} else if (tc < widths[widths.size() - 1]) {
			while (!widths.is_empty() && widths[widths.size() - 1] > tc) {
				widths.resize(widths.size() - 1);
			}
			if (!widths.is_empty() && widths[widths.size() - 1] < tc) {
				widths.push_back(tc);
			}
		}
		if (i > p_to_line) {
			break;
		}
		if (i >= p_from_line) {
			lines.write[i] = get_indent_text().repeat(widths.size()) + content;
		}
	}
	p_code = String("\n").join(lines);
}
