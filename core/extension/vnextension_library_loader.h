#pragma once

// Loads an extension described by a configuration file: chooses the library
// for the running system by feature tags and opens it through the OS.

#include "core/extension/vnextension.h"

class ConfigFile;

class VNExtensionLibraryLoader : public VNExtensionLoader {
	VNCLASS(VNExtensionLibraryLoader, VNExtensionLoader);

public:
	struct DependencyEntry {
		String path;
		Vector<String> tags;
		String target;
	};
	typedef bool (*FeatureTest)(const String &p_tag);

private:
	String config_path;
	void *library_handle = nullptr;
	String library_path;
	String entry_symbol;
	Vector<DependencyEntry> dependencies;
	HashMap<String, String> icon_paths;

	Error parse_vnextension_file(const String &p_path);

public:
	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature);
	static Vector<DependencyEntry> collect_library_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature);

	Error open_library(const String &p_path) override;
	Error initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override { return library_handle != nullptr; }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override;

	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	const Vector<DependencyEntry> &get_dependencies() const { return dependencies; }
	const HashMap<String, String> &get_icon_paths() const { return icon_paths; }
};
