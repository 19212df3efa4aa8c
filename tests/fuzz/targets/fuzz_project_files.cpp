// Files of the project's data folder that the engine reads at start-up:
// the UID cache and the extension list. Both are read from a scratch
// resource folder of this process.

#include "tests/fuzz/fuzz_targets.h"

#include "core/config/project_settings.h"
#include "core/extension/vnextension.h"
#include "core/extension/vnextension_manager.h"
#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Settings whose resource folder is a scratch folder of this process; the
// data folder inside it is made once. Null when the process has settings.
ProjectSettings *scratch_project(std::string &r_data_folder) {
	if (ProjectSettings::get_singleton() != nullptr) {
		return nullptr;
	}
	const std::string root = std::string("/tmp/vantor_fuzz_res_") + std::to_string(getpid());
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_resource_path(String::utf8(root.c_str()));
	const String data = settings->get_data_folder_path().replace_first("res://", "");
	r_data_folder = root + "/" + std::string(data.utf8().get_data());
	mkdir(root.c_str(), 0700);
	mkdir(r_data_folder.c_str(), 0700);
	return settings;
}

} // namespace

void uid_cache(const uint8_t *p_data, size_t p_size) {
	std::string folder;
	ProjectSettings *settings = scratch_project(folder);
	if (settings == nullptr) {
		return;
	}
	const bool own_uids = ResourceUID::get_singleton() == nullptr;
	ResourceUID *uids = own_uids ? memnew(ResourceUID) : ResourceUID::get_singleton();
	if (write_scratch((folder + "/uid_cache.bin").c_str(), p_data, p_size)) {
		uids->set_use_reverse_cache(p_size > 0 && (p_data[0] & 1));
		(void)uids->load_from_cache(true);
		// What was read answers both ways.
		(void)ResourceUID::path_to_uid("res://a.txt");
		(void)ResourceUID::uid_to_path("uid://a");
		uids->set_use_reverse_cache(false);
	}
	if (own_uids) {
		memdelete(uids);
	}
	memdelete(settings);
}

// Every line names an extension file to load. Only a process without an
// OS object runs it: without one the loader stops before it opens a
// library, so no code an input names is run.
void extension_list(const uint8_t *p_data, size_t p_size) {
	if (OS::get_singleton() != nullptr || VNExtensionManager::get_singleton() != nullptr) {
		return;
	}
	std::string folder;
	ProjectSettings *settings = scratch_project(folder);
	if (settings == nullptr) {
		return;
	}
	if (write_scratch((folder + "/extension_list.cfg").c_str(), p_data, p_size)) {
		VNExtensionManager *manager = memnew(VNExtensionManager);
		manager->load_extensions();
		memdelete(manager);
	}
	memdelete(settings);
}

} // namespace fuzz
