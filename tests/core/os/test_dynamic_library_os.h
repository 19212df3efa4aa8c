#pragma once

// Opens libraries with the system loader, as the platform layer will, and
// answers to the "linux" and "x86_64" features that extension files name.

#include "core/os/os.h"

#include <dlfcn.h>

template <typename Base>
class DynamicLibraryOS : public Base {
public:
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options) override {
		p_library_handle = dlopen(p_path.utf8().get_data(), RTLD_NOW | RTLD_LOCAL);
		if (p_library_handle == nullptr) {
			return ERR_CANT_OPEN;
		}
		if (p_options && p_options->resolved_path_out) {
			*p_options->resolved_path_out = p_path;
		}
		return OK;
	}
	Error close_dynamic_library(void *p_library_handle) override { return dlclose(p_library_handle) == 0 ? OK : FAILED; }
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool) override {
		p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
		return p_symbol_handle ? OK : ERR_CANT_RESOLVE;
	}
	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "linux" || p_feature == "x86_64" || Base::_check_internal_feature_support(p_feature); }
};
