#include "modules/register_module_types.h"

#include "modules/mbedtls/register_types.h"
#include "modules/regex/register_types.h"
#include "modules/vnscript/register_types.h"

#include <iterator>

// The engine's one module order; modules still to come take their places
// in it (astcenc ... fbx before vnscript, glslang ... jsonrpc before mbedtls,
// meshoptimizer ... raycast before regex, svg ... websocket, webxr, zip
// after it).
static const ModuleEntry modules[] = {
    {"vnscript", &initialize_vnscript_module, &uninitialize_vnscript_module},
    {"mbedtls", &initialize_mbedtls_module, &uninitialize_mbedtls_module},
    {"regex", &initialize_regex_module, &uninitialize_regex_module},
};

const ModuleEntry *get_module_list(uint32_t &r_count) {
	r_count = uint32_t(std::size(modules));
	return modules;
}

void register_module_types() {
	uint32_t count = 0;
	const ModuleEntry *list = get_module_list(count);
	set_module_list(list, count);
}

void unregister_module_types() {
	set_module_list(nullptr, 0);
}
