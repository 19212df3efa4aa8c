#pragma once

// Shared helpers of the script language tests: scanning a whole text,
// token descriptions for failure messages, scratch files and the external
// token file tool.

#include "modules/vnscript/vnscript_tokenizer.h"
#include "tests/test_utils.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vnscript_test {

typedef VNScriptTokenizer::Token Token;

// Every token up to and including the end of the stream.
inline std::vector<Token> scan_all(VNScriptTokenizer &p_tokenizer, int p_limit = 100000) {
	std::vector<Token> tokens;
	for (int i = 0; i < p_limit; i++) {
		tokens.push_back(p_tokenizer.scan());
		if (tokens.back().type == Token::END_OF_FILE) {
			break;
		}
	}
	return tokens;
}

inline std::vector<Token> scan_text(const char *p_source) {
	VNScriptTokenizerText tokenizer;
	tokenizer.set_source_code(String::utf8(p_source));
	return scan_all(tokenizer);
}

inline std::vector<Token::Type> kinds(const std::vector<Token> &p_tokens) {
	std::vector<Token::Type> result;
	for (const Token &token : p_tokens) {
		result.push_back(token.type);
	}
	return result;
}

// The error messages of a stream, in the order they come out.
inline std::vector<std::string> error_messages(const std::vector<Token> &p_tokens) {
	std::vector<std::string> result;
	for (const Token &token : p_tokens) {
		if (token.type == Token::ERROR) {
			result.push_back(u8(String(token.literal)));
		}
	}
	return result;
}

inline std::string describe(const std::vector<Token> &p_tokens) {
	std::string text;
	for (const Token &token : p_tokens) {
		text += std::string(token.get_name()) + "@" + std::to_string(token.start_line);
		if (token.literal.get_type() != Variant::NIL) {
			text += "(" + u8(token.literal.stringify()) + ")";
		}
		text += " ";
	}
	return text;
}

inline std::string scratch_path(const std::string &p_name) {
	return std::string(P_tmpdir) + "/vantor_vnscript_test_" + std::to_string(getpid()) + "_" + p_name;
}

inline void write_file(const std::string &p_path, const Vector<uint8_t> &p_bytes) {
	std::ofstream out(p_path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(p_bytes.ptr()), p_bytes.size());
}

inline void write_file(const std::string &p_path, const std::string &p_text) {
	std::ofstream out(p_path, std::ios::binary);
	out << p_text;
}

inline std::string read_text_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::stringstream content;
	content << in.rdbuf();
	return content.str();
}

inline Vector<uint8_t> read_file(const std::string &p_path) {
	const std::string text = read_text_file(p_path);
	Vector<uint8_t> bytes;
	bytes.resize(text.size());
	memcpy(bytes.ptrw(), text.data(), text.size());
	return bytes;
}

// Runs the independent token file tool (tests/data/vnscript/vnc_tool.py).
inline int run_tool(const std::string &p_arguments) {
	const std::string command = "python3 data/vnscript/vnc_tool.py " + p_arguments;
	return std::system(command.c_str());
}

} // namespace vnscript_test
