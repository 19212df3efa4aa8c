#include "modules/vnscript/vnscript_cache.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_parser.h"

// -- parser references ----------------------------------------------------------

uint32_t VNScriptParserRef::hash_bytes(const Vector<uint8_t> &p_bytes) {
	uint32_t hash = 5381;
	for (int i = 0; i < p_bytes.size(); i++) {
		hash = (hash * 33) ^ p_bytes[i];
	}
	return hash;
}

uint32_t VNScriptParserRef::hash_text(const String &p_text) {
	uint32_t hash = 5381;
	const char32_t *chars = p_text.get_data();
	for (int i = 0; i < p_text.length(); i++) {
		hash = hash * 33 + uint32_t(chars[i]);
	}
	return hash;
}

VNScriptParser *VNScriptParserRef::get_parser() {
	if (parser == nullptr) {
		parser = memnew(VNScriptParser);
	}
	return parser;
}

VNScriptAnalyzer *VNScriptParserRef::get_analyzer() {
	if (analyzer == nullptr) {
		analyzer = memnew(VNScriptAnalyzer(get_parser()));
	}
	return analyzer;
}

void VNScriptParserRef::drop_analyzer() {
	if (analyzer != nullptr) {
		memdelete(analyzer);
		analyzer = nullptr;
	}
}

Error VNScriptParserRef::raise_status(Status p_new_status) {
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);

	while (result == OK && p_new_status > status) {
		switch (status) {
		case EMPTY: {
			// The previous parse goes only once the parser holds a fresh one.
			VNScriptParser *fresh = memnew(VNScriptParser);
			VNScriptParser *old = parser;
			drop_analyzer();
			parser = fresh;
			if (old != nullptr) {
				memdelete(old);
			}
			status = PARSED;
			const String remapped_path = ResourceLoader::path_remap(path);
			if (VNScriptCache::is_binary_token_path(remapped_path)) {
				const Vector<uint8_t> tokens = VNScriptCache::get_binary_tokens(remapped_path);
				source_hash = hash_bytes(tokens);
				result = parser->parse_binary(tokens, path);
			} else {
				const String source = VNScriptCache::get_source_code(remapped_path);
				source_hash = hash_text(source);
				result = parser->parse(source, path, false);
			}
		} break;
		case PARSED:
		case INHERITANCE_RESOLVED:
		case INTERFACE_RESOLVED: {
			const Status step = Status(status + 1);
			status = step;
			// Resolution is the analyzer's; without one nothing past the
			// parse can be claimed.
			result = analyzer_step != nullptr ? analyzer_step(this, step) : ERR_UNAVAILABLE;
		} break;
		case FULLY_RESOLVED:
			return result;
		}
	}
	return result;
}

void VNScriptParserRef::clear() {
	drop_analyzer();
	VNScriptParser *old = parser;
	parser = nullptr;
	status = EMPTY;
	result = OK;
	source_hash = 0;
	if (old != nullptr) {
		memdelete(old);
	}
}

VNScriptParserRef::~VNScriptParserRef() {
	clear();
	if (!abandoned && VNScriptCache::singleton != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(VNScriptCache::lock());
		VNScriptCache::singleton->parser_refs.erase(path);
	}
}

// -- cache --------------------------------------------------------------------------

std::recursive_mutex &VNScriptCache::lock() {
	static std::recursive_mutex mutex;
	return mutex;
}

bool VNScriptCache::is_binary_token_path(const String &p_remapped_path) {
	return p_remapped_path.get_extension().to_lower() == "vnc";
}

String VNScriptCache::get_source_code(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V(err, String());
	const uint64_t len = file->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(len + 1);
	const uint64_t r = file->get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());
	buffer.write[len] = 0;
	String source;
	if (source.append_utf8(reinterpret_cast<const char *>(buffer.ptr()), len) != OK) {
		ERR_FAIL_V_MSG(String(), "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	return source;
}

Vector<uint8_t> VNScriptCache::get_binary_tokens(const String &p_path) {
	Vector<uint8_t> buffer;
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, buffer, "Failed to open binary VNScript file '" + p_path + "'.");
	const uint64_t len = file->get_length();
	buffer.resize(len);
	const uint64_t read = file->get_buffer(buffer.ptrw(), buffer.size());
	ERR_FAIL_COND_V_MSG(read != len, Vector<uint8_t>(), "Failed to read binary VNScript file '" + p_path + "'.");
	return buffer;
}

Ref<VNScriptParserRef> VNScriptCache::get_parser(const String &p_path, VNScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	ERR_FAIL_NULL_V(singleton, Ref<VNScriptParserRef>());
	std::lock_guard<std::recursive_mutex> guard(lock());

	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner][p_path] = true;
		singleton->parser_dependents[p_path][p_owner] = true;
	}

	Ref<VNScriptParserRef> ref;
	VNScriptParserRef **existing = singleton->parser_refs.getptr(p_path);
	if (existing != nullptr) {
		// A reference being destroyed on another thread refuses a new one.
		if (!(*existing)->init_ref()) {
			r_error = ERR_INVALID_DATA;
			return Ref<VNScriptParserRef>();
		}
		ref = Ref<VNScriptParserRef>(*existing);
		(*existing)->unreference();
	} else {
		const String remapped_path = ResourceLoader::path_remap(p_path);
		if (!FileAccess::file_exists(remapped_path)) {
			r_error = ERR_FILE_NOT_FOUND;
			return Ref<VNScriptParserRef>();
		}
		ref = Ref<VNScriptParserRef>(memnew(VNScriptParserRef));
		ref->path = p_path;
		singleton->parser_refs[p_path] = ref.ptr();
	}
	r_error = ref->raise_status(p_status);
	return ref;
}

bool VNScriptCache::has_parser(const String &p_path) {
	ERR_FAIL_NULL_V(singleton, false);
	std::lock_guard<std::recursive_mutex> guard(lock());
	return singleton->parser_refs.has(p_path);
}

void VNScriptCache::remove_parser(const String &p_path) {
	ERR_FAIL_NULL(singleton);
	std::lock_guard<std::recursive_mutex> guard(lock());

	VNScriptParserRef **existing = singleton->parser_refs.getptr(p_path);
	if (existing != nullptr) {
		(*existing)->abandoned = true;
		singleton->abandoned_parser_refs[p_path].push_back((*existing)->get_instance_id());
	}
	singleton->parser_refs.erase(p_path);

	const HashMap<String, bool> dependents = singleton->parser_dependents[p_path];
	singleton->parser_dependents.erase(p_path);
	for (const KeyValue<String, bool> &dependent : dependents) {
		remove_parser(dependent.key);
	}
}

void VNScriptCache::move_script(const String &p_from, const String &p_to) {
	if (singleton == nullptr || p_from == p_to || p_from.is_empty()) {
		return;
	}
	std::lock_guard<std::recursive_mutex> guard(lock());
	if (singleton->cleared) {
		return;
	}
	remove_parser(p_from);
	HashMap<String, Ref<VNScript>> *tables[] = {&singleton->shallow_scripts, &singleton->full_scripts};
	for (HashMap<String, Ref<VNScript>> *table : tables) {
		const Ref<VNScript> *script = table->getptr(p_from);
		if (script != nullptr) {
			const Ref<VNScript> moved = *script;
			(*table)[p_to] = moved;
		}
		table->erase(p_from);
	}
}

static void add_dependency(HashMap<String, HashMap<String, bool>> &r_dependencies, const String &p_owner, const String &p_path) {
	if (!p_owner.is_empty() && p_owner != p_path) {
		r_dependencies[p_owner][p_path] = true;
	}
}

Ref<VNScript> VNScriptCache::get_cached_script(const String &p_path) {
	ERR_FAIL_NULL_V(singleton, Ref<VNScript>());
	std::lock_guard<std::recursive_mutex> guard(lock());
	const Ref<VNScript> *script = singleton->full_scripts.getptr(p_path);
	if (script == nullptr) {
		script = singleton->shallow_scripts.getptr(p_path);
	}
	return script != nullptr ? *script : Ref<VNScript>();
}

void VNScriptCache::claim_shallow_script(const String &p_path, VNScript *p_script) {
	ERR_FAIL_NULL(singleton);
	std::lock_guard<std::recursive_mutex> guard(lock());
	if (get_cached_script(p_path).is_null()) {
		singleton->shallow_scripts[p_path] = Ref<VNScript>(p_script);
	}
}

Ref<VNScript> VNScriptCache::get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) {
	ERR_FAIL_NULL_V(singleton, Ref<VNScript>());
	std::lock_guard<std::recursive_mutex> guard(lock());
	add_dependency(singleton->dependencies, p_owner, p_path);

	const Ref<VNScript> cached = get_cached_script(p_path);
	if (cached.is_valid()) {
		return cached;
	}

	const String remapped_path = ResourceLoader::path_remap(p_path);
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_path_cache(p_path);
	if (is_binary_token_path(remapped_path)) {
		const Vector<uint8_t> tokens = get_binary_tokens(remapped_path);
		if (tokens.is_empty()) {
			r_error = ERR_FILE_CANT_READ;
		}
		script->set_binary_tokens(tokens);
	} else {
		r_error = script->load_source_code(remapped_path);
	}
	if (r_error != OK) {
		return Ref<VNScript>();
	}

	Ref<VNScriptParserRef> parser_ref = get_parser(p_path, VNScriptParserRef::PARSED, r_error);
	if (r_error == OK) {
		VNScriptParser *parser = parser_ref->get_parser();
		// Without the compiler the skeleton stays empty: the script is
		// known to the cache but has no class structure yet.
		if (make_scripts_hook != nullptr) {
			make_scripts_hook(script.ptr(), parser->get_tree(), true);
		}
	}
	singleton->shallow_scripts[p_path] = script;
	return script;
}

Ref<VNScript> VNScriptCache::get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	ERR_FAIL_NULL_V(singleton, Ref<VNScript>());
	std::lock_guard<std::recursive_mutex> guard(lock());
	add_dependency(singleton->dependencies, p_owner, p_path);
	r_error = OK;

	Ref<VNScript> script;
	const Ref<VNScript> *full = singleton->full_scripts.getptr(p_path);
	if (full != nullptr) {
		script = *full;
		if (!p_update_from_disk) {
			return script;
		}
	}
	if (script.is_null()) {
		script = get_shallow_script(p_path, r_error);
		if (script.is_null()) {
			return script;
		}
	}

	const String remapped_path = ResourceLoader::path_remap(p_path);
	bool reload = true;
	if (p_update_from_disk) {
		if (is_binary_token_path(remapped_path)) {
			const Vector<uint8_t> tokens = get_binary_tokens(remapped_path);
			if (tokens.is_empty()) {
				r_error = ERR_FILE_CANT_READ;
				reload = false;
			} else {
				script->set_binary_tokens(tokens);
			}
		} else {
			r_error = script->load_source_code(remapped_path);
			reload = r_error == OK;
		}
	}
	if (reload) {
		r_error = script->reload(true);
	}

	singleton->full_scripts[p_path] = script;
	singleton->shallow_scripts.erase(p_path);
	// set_path with the path a resource already has does nothing: reset it
	// so the path enters the resource cache.
	script->set_path_cache(String());
	script->set_path(p_path, true);
	return script;
}

Error VNScriptCache::finish_compiling(const String &p_owner) {
	ERR_FAIL_NULL_V(singleton, ERR_UNCONFIGURED);
	std::lock_guard<std::recursive_mutex> guard(lock());

	// Full before its dependencies load: one naming it back gets it at once.
	singleton->full_scripts[p_owner] = get_cached_script(p_owner);
	singleton->shallow_scripts.erase(p_owner);

	const HashMap<String, bool> dependencies = singleton->dependencies[p_owner];
	Error result = OK;
	for (const KeyValue<String, bool> &dependency : dependencies) {
		Error err = OK;
		get_full_script(dependency.key, err);
		if (err != OK) {
			result = err;
		}
	}
	singleton->dependencies.erase(p_owner);
	return result;
}

void VNScriptCache::add_static_script(const Ref<VNScript> &p_script) {
	ERR_FAIL_NULL(singleton);
	ERR_FAIL_COND_MSG(p_script.is_null(), "Trying to cache empty script as static.");
	ERR_FAIL_COND_MSG(!p_script->is_valid(), "Trying to cache non-compiled script as static.");
	singleton->static_scripts[p_script->get_fully_qualified_name()] = p_script;
}

bool VNScriptCache::has_static_script(const String &p_qualified_name) {
	ERR_FAIL_NULL_V(singleton, false);
	std::lock_guard<std::recursive_mutex> guard(lock());
	return singleton->static_scripts.has(p_qualified_name);
}

void VNScriptCache::clear() {
	if (singleton == nullptr) {
		return;
	}
	std::lock_guard<std::recursive_mutex> guard(lock());
	if (singleton->cleared) {
		return;
	}
	singleton->cleared = true;

	// Every live reference keeps its parse for whoever holds it, but the
	// cache no longer knows it.
	for (KeyValue<String, VNScriptParserRef *> &entry : singleton->parser_refs) {
		entry.value->abandoned = true;
	}
	singleton->parser_refs.clear();
	singleton->abandoned_parser_refs.clear();
	singleton->dependencies.clear();
	singleton->parser_dependents.clear();

	// Moved out first: a dying script may call back into the cache.
	HashMap<String, Ref<VNScript>> scripts[3];
	scripts[0] = std::move(singleton->shallow_scripts);
	scripts[1] = std::move(singleton->full_scripts);
	scripts[2] = std::move(singleton->static_scripts);
	singleton->shallow_scripts.clear();
	singleton->full_scripts.clear();
	singleton->static_scripts.clear();
}

VNScriptCache::VNScriptCache() {
	singleton = this;
}

VNScriptCache::~VNScriptCache() {
	clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
