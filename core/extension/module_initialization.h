#pragma once

// Optional modules start and stop in levels, so each registers what it needs
// once the engine is ready for it: core first, then servers, then scene. The
// values are those of the native extension initialization levels.

#include "core/typedefs.h"

enum ModuleInitializationLevel : int32_t {
	MODULE_INITIALIZATION_LEVEL_CORE = 0,
	MODULE_INITIALIZATION_LEVEL_SERVERS = 1,
	MODULE_INITIALIZATION_LEVEL_SCENE = 2,
	MODULE_INITIALIZATION_LEVEL_EDITOR = 3,
};

// One module's pair of entry points; each returns at once at the levels it
// does not act on.
struct ModuleEntry {
	const char *name;
	void (*initialize)(ModuleInitializationLevel p_level);
	void (*uninitialize)(ModuleInitializationLevel p_level);
};

// The modules of this build in their fixed order. The module layer, which
// sits above core, hands its table over at start-up; the array must outlive
// every later call.
void set_module_list(const ModuleEntry *p_modules, uint32_t p_count);

// Calls every module's initializer with p_level, in list order.
void initialize_modules(ModuleInitializationLevel p_level);
// Calls every module's uninitializer with p_level, also in list order: the
// module started first at a level is stopped first at it.
void uninitialize_modules(ModuleInitializationLevel p_level);
