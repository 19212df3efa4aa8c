#pragma once

#include "core/extension/module_initialization.h"

void initialize_regex_module(ModuleInitializationLevel p_level);
void uninitialize_regex_module(ModuleInitializationLevel p_level);
