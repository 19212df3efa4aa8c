#include "core/extension/vnextension_resource_loader.h"

#include "core/extension/vnextension_manager.h"

Ref<Resource> VNExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	VNExtensionManager *manager = VNExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, Ref<Resource>());
	if (!manager->is_extension_loaded(p_path)) {
		const VNExtensionManager::LoadStatus status = manager->load_extension(p_path);
		if (status != VNExtensionManager::LOAD_STATUS_OK && status != VNExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
			if (r_error) {
				*r_error = FAILED;
			}
			return Ref<Resource>();
		}
	}
	return Ref<Resource>(manager->get_extension(p_path).ptr());
}

void VNExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vnextension");
}

bool VNExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "VNExtension";
}

String VNExtensionResourceLoader::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "vnextension" ? String("VNExtension") : String();
}
