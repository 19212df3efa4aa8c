#pragma once

// Loads an extension whose initialization function is already linked into
// the process, named by a "libvantor://" pseudo-path.

#include "core/extension/vnextension.h"

class VNExtensionFunctionLoader : public VNExtensionLoader {
	VNCLASS(VNExtensionFunctionLoader, VNExtensionLoader);

	String library_path;
	VNExtensionInitializationFunction initialization_function = nullptr;

public:
	void set_initialization_function(VNExtensionInitializationFunction p_function) { initialization_function = p_function; }

	Error open_library(const String &p_path) override;
	Error initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override { return !library_path.is_empty(); }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }
};
