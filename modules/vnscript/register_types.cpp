#include "modules/vnscript/register_types.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_parser.h"

static VNScriptLanguage *script_language = nullptr;
static VNScriptCache *script_cache = nullptr;

void initialize_vnscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<VNScriptNativeClass>();
	ClassDB::register_class<VNScript>();
	script_language = memnew(VNScriptLanguage);
	ScriptServer::register_language(script_language);
	script_cache = memnew(VNScriptCache);
	VNScriptAnalyzer::install();
}

void uninitialize_vnscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ScriptServer::unregister_language(script_language);
	if (script_cache != nullptr) {
		memdelete(script_cache);
		script_cache = nullptr;
	}
	if (script_language != nullptr) {
		memdelete(script_language);
		script_language = nullptr;
	}
	VNScriptParser::cleanup();
}
