#pragma once

#include "core/extension/module_initialization.h"

void initialize_vnscript_module(ModuleInitializationLevel p_level);
void uninitialize_vnscript_module(ModuleInitializationLevel p_level);
