#pragma once

// The process-wide registry through which script files are read and
// parsed: one shared parser reference per script path, so scripts that name
// each other share one parse.
//
// Lock order: the cache lock, then the language's lock, then a script's own
// lock (an outer class's before an inner one's).

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"

#include <mutex>

class VNScript;
class VNScriptAnalyzer;
class VNScriptParser;
class VNScriptParserClassNode;

class VNScriptParserRef : public RefCounted {
	VNCLASS(VNScriptParserRef, RefCounted);

public:
	enum Status : int32_t {
		EMPTY,
		PARSED,
		INHERITANCE_RESOLVED,
		INTERFACE_RESOLVED,
		FULLY_RESOLVED,
	};

	// The analyzer's steps past PARSED, run on the reference's parse tree;
	// set by the analyzer when it is built into the engine.
	typedef Error (*AnalyzerStep)(VNScriptParserRef *p_ref, Status p_step);
	static inline AnalyzerStep analyzer_step = nullptr;

private:
	VNScriptParser *parser = nullptr;
	VNScriptAnalyzer *analyzer = nullptr;
	Status status = EMPTY;
	Error result = OK;
	String path;
	uint32_t source_hash = 0;
	bool abandoned = false;

	friend class VNScriptCache;
	void drop_analyzer();

public:
	Status get_status() const { return status; }
	uint32_t get_source_hash() const { return source_hash; }
	const String &get_path() const { return path; }
	bool is_abandoned() const { return abandoned; }
	VNScriptParser *get_parser();
	// The analyzer of the current parse, made on first request.
	VNScriptAnalyzer *get_analyzer();
	Error raise_status(Status p_new_status);
	void clear();

	// The staleness hashes a script compares with its current source:
	// bytes by djb2 with exclusive-or, text by djb2 over code points.
	static uint32_t hash_bytes(const Vector<uint8_t> &p_bytes);
	static uint32_t hash_text(const String &p_text);

	VNScriptParserRef() {}
	~VNScriptParserRef();
};

class VNScriptCache {
	HashMap<String, VNScriptParserRef *> parser_refs;
	HashMap<String, Vector<ObjectID>> abandoned_parser_refs;
	HashMap<String, Ref<VNScript>> shallow_scripts;
	HashMap<String, Ref<VNScript>> full_scripts;
	HashMap<String, Ref<VNScript>> static_scripts;
	HashMap<String, HashMap<String, bool>> dependencies;
	HashMap<String, HashMap<String, bool>> parser_dependents;
	bool cleared = false;

	static inline VNScriptCache *singleton = nullptr;
	// Recursive: the cache's operations call one another under the lock.
	static std::recursive_mutex &lock();

	friend class VNScriptParserRef;

public:
	static String get_source_code(const String &p_path);
	static Vector<uint8_t> get_binary_tokens(const String &p_path);
	static bool is_binary_token_path(const String &p_remapped_path);

	static Ref<VNScriptParserRef> get_parser(const String &p_path, VNScriptParserRef::Status p_status, Error &r_error, const String &p_owner = String());
	static bool has_parser(const String &p_path);
	static void remove_parser(const String &p_path);
	static void move_script(const String &p_from, const String &p_to);

	static Ref<VNScript> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner = String());
	static Ref<VNScript> get_full_script(const String &p_path, Error &r_error, const String &p_owner = String(), bool p_update_from_disk = false);
	static Ref<VNScript> get_cached_script(const String &p_path);
	static Error finish_compiling(const String &p_owner);
	static void add_static_script(const Ref<VNScript> &p_script);
	// A reloading script stands in for its path while it compiles, so
	// scripts naming it back get this object.
	static void claim_shallow_script(const String &p_path, VNScript *p_script);
	static bool has_static_script(const String &p_qualified_name);

	// Builds a shallow script's class structure from its parse, without
	// compiling functions; set by the compiler when it is built in.
	typedef Error (*MakeScriptsHook)(VNScript *p_script, const VNScriptParserClassNode *p_class, bool p_override);
	static inline MakeScriptsHook make_scripts_hook = nullptr;
	static void clear();

	static VNScriptCache *get_singleton() { return singleton; }

	VNScriptCache();
	~VNScriptCache();
};
