#include "core/extension/vnextension_library_loader.h"

#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/version.h"

static bool os_has_feature(const String &p_tag) {
	OS *os = OS::get_singleton();
	return os != nullptr && os->has_feature(p_tag);
}

static String resolve_against(const String &p_config_path, const String &p_path) {
	return p_path.is_absolute_path() ? p_path : p_config_path.get_base_dir().path_join(p_path);
}

// The number of tags when every one is accepted, else 0.
static int matching_tag_count(const Vector<String> &p_tags, VNExtensionLibraryLoader::FeatureTest p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag.strip_edges())) {
			return 0;
		}
	}
	return int(p_tags.size());
}

static void version_parts(const String &p_text, int64_t r_parts[3], int64_t p_missing) {
	const Vector<String> parts = p_text.is_empty() ? Vector<String>() : p_text.split(".");
	for (int i = 0; i < 3; i++) {
		const int64_t value = i < parts.size() ? parts[i].to_int() : p_missing;
		r_parts[i] = (i < parts.size() && value >= 0) ? value : p_missing;
	}
}

static bool version_newer(const int64_t p_a[3], const int64_t p_b[3]) {
	for (int i = 0; i < 3; i++) {
		if (p_a[i] != p_b[i]) {
			return p_a[i] > p_b[i];
		}
	}
	return false;
}

String VNExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature) {
	String best_path;
	int best_count = 0;
	if (p_config->has_section("libraries")) {
		for (const String &key : p_config->get_section_keys("libraries")) {
			const int count = matching_tag_count(key.split("."), p_has_feature);
			if (count > best_count) {
				best_count = count;
				best_path = p_config->get_value("libraries", key);
			}
		}
	}
	if (!best_path.is_empty()) {
		return resolve_against(p_path, best_path);
	}

	const String prefix_text = p_config->get_value("configuration", "autodetect_library_prefix", String());
	if (prefix_text.is_empty()) {
		return String();
	}
	const String prefix = resolve_against(p_path, prefix_text);
	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(prefix)) {
		folder = prefix;
	} else if (DirAccess::dir_exists_absolute(prefix.get_base_dir())) {
		folder = prefix.get_base_dir();
		file_prefix = prefix.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));
	}
	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));
	dir->list_dir_begin();
	// Files compete among themselves: a key whose path was empty sets no bar.
	String best_file;
	int best_file_count = 0;
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		if (dir->current_is_dir() || !name.begins_with(file_prefix)) {
			continue;
		}
		String rest = name.substr(file_prefix.length());
		rest = rest.substr(0, rest.length() - rest.get_extension().length());
		const int count = matching_tag_count(rest.split(".", false), p_has_feature);
		if (count > best_file_count) {
			best_file_count = count;
			best_file = name;
		}
	}
	dir->list_dir_end();
	return best_file.is_empty() ? String() : folder.path_join(best_file);
}

Vector<VNExtensionLibraryLoader::DependencyEntry> VNExtensionLibraryLoader::collect_library_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature) {
	Vector<DependencyEntry> result;
	if (!p_config->has_section("dependencies")) {
		return result;
	}
	for (const String &key : p_config->get_section_keys("dependencies")) {
		const Vector<String> tags = key.split(".");
		if (matching_tag_count(tags, p_has_feature) == 0) {
			continue;
		}
		const Dictionary entries = p_config->get_value("dependencies", key);
		for (const Variant &dependency : entries.keys()) {
			DependencyEntry entry;
			entry.path = resolve_against(p_path, dependency);
			entry.tags = tags;
			entry.target = entries[dependency];
			result.push_back(entry);
		}
		break;
	}
	return result;
}

Error VNExtensionLibraryLoader::parse_vnextension_file(const String &p_path) {
	config_path = p_path;
	Ref<ConfigFile> config = Ref<ConfigFile>::instantiate();
	const Error err = config->load(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error loading VNExtension configuration file: '%s'.", p_path));

	ERR_FAIL_COND_V_MSG(!config->has_section_key("configuration", "entry_symbol"), ERR_INVALID_DATA, vformat("VNExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
	entry_symbol = config->get_value("configuration", "entry_symbol");
	ERR_FAIL_COND_V_MSG(!config->has_section_key("configuration", "compatibility_minimum"), ERR_INVALID_DATA, vformat("VNExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));

	const int64_t engine_version[3] = { VNEXTENSION_VERSION_MAJOR, VNEXTENSION_VERSION_MINOR, VNEXTENSION_VERSION_PATCH };
	int64_t minimum[3];
	version_parts(config->get_value("configuration", "compatibility_minimum"), minimum, 0);
	ERR_FAIL_COND_V_MSG(minimum[0] < 4 || (minimum[0] == 4 && minimum[1] == 0), ERR_INVALID_DATA, vformat("VNExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum[0], minimum[1], minimum[2], p_path));
	ERR_FAIL_COND_V_MSG(version_newer(minimum, engine_version), ERR_INVALID_DATA, vformat("VNExtension only compatible with Vantor version %d.%d.%d or later: %s, but your Vantor version is %d.%d.%d", minimum[0], minimum[1], minimum[2], p_path, engine_version[0], engine_version[1], engine_version[2]));
	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		int64_t maximum[3];
		version_parts(maximum_text, maximum, 9999);
		ERR_FAIL_COND_V_MSG(version_newer(engine_version, maximum), ERR_INVALID_DATA, vformat("VNExtension only compatible with Vantor version %s or earlier: %s, but your Vantor version is %d.%d.%d", maximum_text, p_path, engine_version[0], engine_version[1], engine_version[2]));
	}

	library_path = find_extension_library(p_path, config, &os_has_feature);
	if (library_path.is_empty()) {
		OS *os = OS::get_singleton();
		const String os_arch = (os ? os->get_name().to_lower() : String("unknown")) + "." VANTOR_ARCHITECTURE_NAME;
		ERR_FAIL_V_MSG(ERR_FILE_NOT_FOUND, vformat("No VNExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
	}
	dependencies = collect_library_dependencies(p_path, config, &os_has_feature);
	if (config->has_section("icons")) {
		for (const String &key : config->get_section_keys("icons")) {
			icon_paths[key] = resolve_against(p_path, config->get_value("icons", key));
		}
	}
	return OK;
}

static String globalized(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->globalize_path(p_path) : p_path;
}

Error VNExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_vnextension_file(p_path);
	if (err != OK) {
		return err;
	}
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNAVAILABLE);
	const String path = globalized(library_path);
	DynamicLibraryOptions options;
	options.add_library_directory = true;
	options.resolved_path_out = &library_path;
	options.use_temporary_copy = false;
	// One attempt only: a retry with an empty path would, with the POSIX
	// loader, open the host program itself and hide why the library failed.
	const Error open_err = os->open_dynamic_library(path, library_handle, &options);
	if (open_err != OK) {
		library_handle = nullptr;
	}
	ERR_FAIL_COND_V_MSG(open_err != OK, open_err, vformat("Can't open dynamic library '%s' (error %d).", path, int(open_err)));
	return OK;
}

Error VNExtensionLibraryLoader::initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) {
	for (const KeyValue<String, String> &E : icon_paths) {
		p_extension->class_icon_paths[E.key] = E.value;
	}
	void *entry = nullptr;
	const Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library_handle, entry_symbol, entry, false);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("VNExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
	VNExtensionInitializationFunction initialization_function = reinterpret_cast<VNExtensionInitializationFunction>(entry);
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization) != 0) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, vformat("VNExtension initialization function '%s' returned an error.", entry_symbol));
}

void VNExtensionLibraryLoader::close_library() {
	if (library_handle) {
		OS::get_singleton()->close_dynamic_library(library_handle);
	}
	library_handle = nullptr;
}

bool VNExtensionLibraryLoader::library_exists() const {
	return FileAccess::file_exists(config_path);
}
