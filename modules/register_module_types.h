#pragma once

// The modules built into this engine, in their fixed order, handed to the
// core's module levels (core, servers, scene) at start-up.

#include "core/extension/module_initialization.h"

// The module table: every module's initialize/uninitialize pair.
const ModuleEntry *get_module_list(uint32_t &r_count);
// Makes the table the one initialize_modules and uninitialize_modules walk.
void register_module_types();
void unregister_module_types();
