#pragma once

// Runs the openssl command-line tool on bytes, so results of the engine's
// cryptography are checked against an independent implementation.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace openssl_tool {

typedef std::vector<uint8_t> Bytes;

inline bool available() {
	return std::system("openssl version >/dev/null 2>&1") == 0;
}

// A private scratch folder, removed with the object.
class ScratchDir {
public:
	std::string path;
	ScratchDir() {
		char tmpl[] = "/tmp/vantor_crypto_XXXXXX";
		const char *made = mkdtemp(tmpl);
		path = made ? made : "/tmp";
	}
	~ScratchDir() {
		std::system(("rm -rf '" + path + "'").c_str());
	}
	std::string file(const std::string &p_name) const { return path + "/" + p_name; }
};

inline void write_file(const std::string &p_path, const Bytes &p_data) {
	std::ofstream(p_path, std::ios::binary).write(reinterpret_cast<const char *>(p_data.data()), std::streamsize(p_data.size()));
}

inline Bytes read_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string read_text(const std::string &p_path) {
	const Bytes b = read_file(p_path);
	return std::string(b.begin(), b.end());
}

// "openssl <p_args>" with IN and OUT replaced by files: p_input goes in,
// the output file comes back (empty when the command failed).
inline Bytes run(const std::string &p_args, const Bytes &p_input = Bytes()) {
	ScratchDir dir;
	std::string args = p_args;
	for (const auto &[token, name] : { std::pair<std::string, std::string>{ "IN", "in.bin" }, { "OUT", "out.bin" } }) {
		// The search goes on after the inserted path, which may itself hold
		// "IN" or "OUT" (the scratch folder's name is random).
		const std::string quoted = "'" + dir.file(name) + "'";
		for (size_t at = args.find(token); at != std::string::npos; at = args.find(token, at + quoted.size())) {
			args.replace(at, token.size(), quoted);
		}
	}
	write_file(dir.file("in.bin"), p_input);
	if (std::system(("openssl " + args + " 2>/dev/null").c_str()) != 0) {
		return Bytes();
	}
	return read_file(dir.file("out.bin"));
}

inline std::string hex(const Bytes &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (uint8_t b : p_bytes) {
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

} // namespace openssl_tool
