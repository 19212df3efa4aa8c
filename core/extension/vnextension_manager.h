#pragma once

// Keeps every loaded native extension and moves them through the engine's
// initialization levels together with the engine.

#include "core/extension/vnextension.h"

class VNExtensionManager : public Object {
	VNCLASS(VNExtensionManager, Object);

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	int32_t level = -1;
	HashMap<String, Ref<VNExtension>> loaded_extensions;
	HashMap<String, String> extension_icon_paths;
	bool startup_done = false;
	bool shutdown_done = false;

	static VNExtensionManager *singleton;

protected:
	static void _bind_methods();

public:
	static VNExtensionManager *get_singleton() { return singleton; }

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_from_function(const String &p_path, VNExtensionInitializationFunction p_init_func);
	LoadStatus load_with_loader(const String &p_path, const Ref<VNExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	PackedStringArray get_loaded_extensions() const;
	Ref<VNExtension> get_extension(const String &p_path);
	int32_t get_level() const { return level; }
	const HashMap<String, String> &get_extension_icon_paths() const { return extension_icon_paths; }

	void initialize_extensions(VNExtension::InitializationLevel p_level);
	void deinitialize_extensions(VNExtension::InitializationLevel p_level);
	void load_extensions();

	void call_startup_callbacks();
	void call_shutdown_callbacks();
	void call_frame_callbacks();

	VNExtensionManager();
	~VNExtensionManager() override;
};
