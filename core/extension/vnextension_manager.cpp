#include "core/extension/vnextension_manager.h"

#include "core/extension/vnextension_function_loader.h"
#include "core/extension/vnextension_legacy_hashes.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

VNExtensionManager *VNExtensionManager::singleton = nullptr;

VNExtensionManager::LoadStatus VNExtensionManager::load_extension(const String &p_path) {
	Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
	return load_with_loader(p_path, Ref<VNExtensionLoader>(loader.ptr()));
}

VNExtensionManager::LoadStatus VNExtensionManager::load_extension_from_function(const String &p_path, VNExtensionInitializationFunction p_init_func) {
	Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
	loader->set_initialization_function(p_init_func);
	return load_with_loader(p_path, Ref<VNExtensionLoader>(loader.ptr()));
}

VNExtensionManager::LoadStatus VNExtensionManager::load_with_loader(const String &p_path, const Ref<VNExtensionLoader> &p_loader) {
	if (loaded_extensions.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}
	for (int32_t i = 0; i <= level; i++) {
		extension->initialize_library(VNExtension::InitializationLevel(i));
	}
	for (const KeyValue<String, String> &E : extension->class_icon_paths) {
		extension_icon_paths[E.key] = E.value;
	}
	if (startup_done && extension->get_loop_callbacks().startup) {
		extension->get_loop_callbacks().startup();
	}
	extension->set_path(p_path);
	loaded_extensions.insert(p_path, extension);
	return LOAD_STATUS_OK;
}

VNExtensionManager::LoadStatus VNExtensionManager::reload_extension(const String &p_path) {
	VN_UNUSED(p_path);
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "VNExtensions can only be reloaded in an editor build.");
}

VNExtensionManager::LoadStatus VNExtensionManager::unload_extension(const String &p_path) {
	Ref<VNExtension> *found = loaded_extensions.getptr(p_path);
	if (found == nullptr) {
		return LOAD_STATUS_NOT_LOADED;
	}
	Ref<VNExtension> extension = *found;
	if (!shutdown_done && extension->get_loop_callbacks().shutdown) {
		extension->get_loop_callbacks().shutdown();
	}
	for (int32_t i = level; i >= 0; i--) {
		extension->deinitialize_library(VNExtension::InitializationLevel(i));
	}
	for (const KeyValue<String, String> &E : extension->class_icon_paths) {
		extension_icon_paths.erase(E.key);
	}
	extension->set_loop_callbacks(VNExtensionLoopCallbacks{});
	loaded_extensions.erase(p_path);
	return LOAD_STATUS_OK;
}

bool VNExtensionManager::is_extension_loaded(const String &p_path) const {
	return loaded_extensions.has(p_path);
}

PackedStringArray VNExtensionManager::get_loaded_extensions() const {
	PackedStringArray paths;
	for (const KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		paths.push_back(E.key);
	}
	return paths;
}

Ref<VNExtension> VNExtensionManager::get_extension(const String &p_path) {
	const Ref<VNExtension> *E = loaded_extensions.getptr(p_path);
	ERR_FAIL_COND_V(!E, Ref<VNExtension>());
	return *E;
}

void VNExtensionManager::initialize_extensions(VNExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		E.value->initialize_library(p_level);
		if (p_level == VNExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : E.value->class_icon_paths) {
				extension_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = int32_t(p_level);
}

void VNExtensionManager::deinitialize_extensions(VNExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		E.value->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

void VNExtensionManager::load_extensions() {
	Ref<FileAccess> f = FileAccess::open(VNExtension::get_extension_list_path(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String s = f->get_line().strip_edges();
		if (s.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(s);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", s));
	}
}

void VNExtensionManager::call_startup_callbacks() {
	startup_done = true;
	for (KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		if (E.value->get_loop_callbacks().startup) {
			E.value->get_loop_callbacks().startup();
		}
	}
}

void VNExtensionManager::call_shutdown_callbacks() {
	shutdown_done = true;
	for (KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		if (E.value->get_loop_callbacks().shutdown) {
			E.value->get_loop_callbacks().shutdown();
		}
	}
}

void VNExtensionManager::call_frame_callbacks() {
	for (KeyValue<String, Ref<VNExtension>> &E : loaded_extensions) {
		if (E.value->get_loop_callbacks().frame) {
			E.value->get_loop_callbacks().frame();
		}
	}
}

// Scripts hand an initialization function over as the integer that holds
// its address.
template <>
struct MethodArg<VNExtensionInitializationFunction> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr const char *POINTER_TYPE_NAME = "const VNExtensionInitializationFunction";
	static VNExtensionInitializationFunction from_address(uint64_t p_address) { return reinterpret_cast<VNExtensionInitializationFunction>(uintptr_t(p_address)); }
	static VNExtensionInitializationFunction from_variant(const Variant &p_v) { return from_address(uint64_t(p_v)); }
	static VNExtensionInitializationFunction from_validated(const Variant *p_v) { return from_address(uint64_t(VariantInternal::get<int64_t>(*p_v))); }
	static VNExtensionInitializationFunction from_ptr(const void *p_ptr) { return from_address(*static_cast<const uint64_t *>(p_ptr)); }
};

void VNExtensionManager::_bind_methods() {
	// The arguments carry no names in this build.
	ClassDB::bind_method(D_METHOD("load_extension"), &VNExtensionManager::load_extension);
	ClassDB::bind_method(D_METHOD("load_extension_from_function"), &VNExtensionManager::load_extension_from_function);
	ClassDB::bind_method(D_METHOD("reload_extension"), &VNExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension"), &VNExtensionManager::unload_extension);
	ClassDB::bind_method(D_METHOD("is_extension_loaded"), &VNExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &VNExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(D_METHOD("get_extension"), &VNExtensionManager::get_extension);
	static const char *const statuses[] = { "LOAD_STATUS_OK", "LOAD_STATUS_FAILED", "LOAD_STATUS_ALREADY_LOADED", "LOAD_STATUS_NOT_LOADED", "LOAD_STATUS_NEEDS_RESTART" };
	for (int i = 0; i < int(std::size(statuses)); i++) {
		ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", statuses[i], i);
	}
	ClassDB::add_signal(get_class_static(), MethodInfo("extensions_reloaded"));
	ClassDB::add_signal(get_class_static(), MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "VNExtension")));
	ClassDB::add_signal(get_class_static(), MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "VNExtension")));
}

VNExtensionManager::VNExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	VNExtensionLegacyHashes::populate();
}

VNExtensionManager::~VNExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
		VNExtensionLegacyHashes::clear();
	}
}
