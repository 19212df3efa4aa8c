#include "modules/vnscript/vnscript_cache.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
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

Error VNScriptParserRef::raise_status(Status p_new_status) {
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);

	while (result == OK && p_new_status > status) {
		switch (status) {
		case EMPTY: {
			// The previous parse goes only once the parser holds a fresh one.
			VNScriptParser *fresh = memnew(VNScriptParser);
			VNScriptParser *old = parser;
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
	if (singleton == nullptr || p_from == p_to) {
		return;
	}
	std::lock_guard<std::recursive_mutex> guard(lock());
	remove_parser(p_from);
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
