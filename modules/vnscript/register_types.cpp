#include "modules/vnscript/register_types.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_compiler.h"
#include "modules/vnscript/vnscript_function_state.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_resource_format.h"
#include "modules/vnscript/vnscript_utility_functions.h"

static VNScriptLanguage *script_language_vn = nullptr;
static Ref<ResourceFormatLoaderVNScript> resource_loader_vn;
static Ref<ResourceFormatSaverVNScript> resource_saver_vn;
static VNScriptCache *script_cache_vn = nullptr;

void initialize_vnscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<VNScript>();
	ClassDB::register_class<VNScriptNativeClass>();
	ClassDB::register_class<VNScriptFunctionState>();

	script_language_vn = memnew(VNScriptLanguage);
	// A refused registration leaves the language made but not listed.
	ScriptServer::register_language(script_language_vn);

	resource_loader_vn = Ref<ResourceFormatLoaderVNScript>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_vn.ptr()));
	resource_saver_vn = Ref<ResourceFormatSaverVNScript>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_vn.ptr()));

	script_cache_vn = memnew(VNScriptCache);
	VNScriptAnalyzer::install();
	VNScriptUtilityFunctions::register_functions();
	VNScriptCompiler::install();
}

void uninitialize_vnscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ScriptServer::unregister_language(script_language_vn);
	// Both pointers are emptied: a second uninitialisation must find
	// nothing to free.
	if (script_cache_vn != nullptr) {
		memdelete(script_cache_vn);
		script_cache_vn = nullptr;
	}
	if (script_language_vn != nullptr) {
		memdelete(script_language_vn);
		script_language_vn = nullptr;
	}
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_vn.ptr()));
	resource_loader_vn.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_vn.ptr()));
	resource_saver_vn.unref();
	VNScriptParser::cleanup();
	VNScriptUtilityFunctions::unregister_functions();
}
