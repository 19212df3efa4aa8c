#include "core/extension/vnextension_function_loader.h"

Error VNExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("libvantor://"), ERR_FILE_NOT_FOUND, "Function based VNExtensions should have a path starting with libvantor://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VNExtensions.");
	library_path = p_path;
	return OK;
}

Error VNExtensionFunctionLoader::initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VNExtensions.");
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization) != 0) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, "VNExtension initialization function for '" + library_path + "' returned an error.");
}

void VNExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	library_path = String();
}
