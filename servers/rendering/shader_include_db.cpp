#include "servers/rendering/shader_include_db.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/templates/hash_map.h"

static const String INCLUDE_DIRECTIVE = "#include ";

// Insertion-ordered: the listing follows the order of registration.
static HashMap<String, String> &_built_in_includes() {
	static HashMap<String, String> includes;
	return includes;
}

void ShaderIncludeDB::_bind_methods() {
	ClassDB::bind_static_method<ShaderIncludeDB>("list_built_in_include_files", &ShaderIncludeDB::list_built_in_include_files);
	ClassDB::bind_static_method<ShaderIncludeDB>("has_built_in_include_file", &ShaderIncludeDB::has_built_in_include_file);
	ClassDB::bind_static_method<ShaderIncludeDB>("get_built_in_include_file", &ShaderIncludeDB::get_built_in_include_file);
}

PackedStringArray ShaderIncludeDB::list_built_in_include_files() {
	PackedStringArray names;
	for (const KeyValue<String, String> &E : _built_in_includes()) {
		names.push_back(E.key);
	}
	return names;
}

bool ShaderIncludeDB::has_built_in_include_file(const String &p_filename) {
	return _built_in_includes().has(p_filename);
}

String ShaderIncludeDB::get_built_in_include_file(const String &p_filename) {
	const String *text = _built_in_includes().getptr(p_filename);
	return text ? *text : String();
}

void ShaderIncludeDB::add_built_in_include_file(const String &p_filename, const String &p_shader_code) {
	_built_in_includes()[p_filename] = p_shader_code;
}

String ShaderIncludeDB::expand_built_in_includes(const String &p_source) {
	if (p_source.find(INCLUDE_DIRECTIVE) == -1) {
		return p_source;
	}
	Vector<String> lines = p_source.split("\n");
	// Each line remembers the chain of includes it came from, so a text that
	// includes itself, directly or not, stops instead of growing for ever.
	LocalVector<Vector<String>> chains;
	chains.push_back(Vector<String>());
	Vector<uint32_t> line_chain;
	for (int i = 0; i < lines.size(); i++) {
		line_chain.push_back(0);
	}

	String result;
	for (int i = 0; i < lines.size(); i++) {
		const String &line = lines[i];
		if (!line.begins_with(INCLUDE_DIRECTIVE)) {
			result += line + "\n";
			continue;
		}
		const String argument = line.replace(INCLUDE_DIRECTIVE, "").strip_edges();
		const int close = argument.begins_with("\"") ? argument.find("\"", 1) : -1;
		if (close == -1) {
			result += line + "\n";
			continue;
		}
		const String name = argument.substr(1, close - 1);
		const String text = get_built_in_include_file(name);
		if (text.is_empty()) {
			result += line + "\n";
			continue;
		}
		const Vector<String> &chain = chains[line_chain[i]];
		if (chain.has(name)) {
			ERR_PRINT(vformat("Shader include \"%s\" includes itself; the line is left as written.", name));
			result += line + "\n";
			continue;
		}
		Vector<String> inner_chain = chain;
		inner_chain.push_back(name);
		chains.push_back(inner_chain);
		const uint32_t inner = chains.size() - 1;
		const Vector<String> inserted = text.split("\n");
		for (int j = 0; j < inserted.size(); j++) {
			lines.insert(i + 1 + j, inserted[j]);
			line_chain.insert(i + 1 + j, inner);
		}
	}
	return result;
}
