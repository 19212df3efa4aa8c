#include "core/extension/module_initialization.h"

static const ModuleEntry *module_list = nullptr;
static uint32_t module_count = 0;

void set_module_list(const ModuleEntry *p_modules, uint32_t p_count) {
	module_list = p_modules;
	module_count = p_modules ? p_count : 0;
}

void initialize_modules(ModuleInitializationLevel p_level) {
	for (uint32_t i = 0; i < module_count; i++) {
		module_list[i].initialize(p_level);
	}
}

void uninitialize_modules(ModuleInitializationLevel p_level) {
	for (uint32_t i = 0; i < module_count; i++) {
		module_list[i].uninitialize(p_level);
	}
}
