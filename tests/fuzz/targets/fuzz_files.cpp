// Readers that take a path: packs, ZIP archives and the engine's image
// container. The input is written to a scratch file first.

#include "tests/fuzz/fuzz_targets.h"

#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/image_loader.h"

namespace fuzz {

static void read_entries(const PackRegistry &p_registry, const PackDirectory *p_dir, const String &p_prefix, int p_depth) {
	if (p_depth > 64) {
		return;
	}
	uint8_t chunk[4096];
	for (const String &name : p_dir->files) {
		Ref<FileAccess> file = p_registry.try_open_path(p_prefix + name);
		for (int i = 0; file.is_valid() && i < 256 && !file->eof_reached(); i++) {
			if (file->get_buffer(chunk, sizeof(chunk)) <= 0) {
				break;
			}
		}
	}
	for (const KeyValue<String, PackDirectory *> &sub : p_dir->subdirs) {
		read_entries(p_registry, sub.value, p_prefix + sub.key + "/", p_depth + 1);
	}
}

static void mount_and_read(const char *p_extension, bool p_zip, const uint8_t *p_data, size_t p_size) {
	const char *path = scratch_path(p_extension);
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	PackRegistry registry;
	if (p_zip) {
		registry.add_source(memnew(ZipArchive));
	}
	if (registry.mount_pack(String::utf8(path))) {
		read_entries(registry, registry.get_root(), "res://", 0);
	}
}

void pack(const uint8_t *p_data, size_t p_size) {
	mount_and_read("pck", false, p_data, p_size);
}

void zip(const uint8_t *p_data, size_t p_size) {
	mount_and_read("zip", true, p_data, p_size);
}

void image_container(const uint8_t *p_data, size_t p_size) {
	const char *path = scratch_path("vnimage");
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	ResourceFormatLoaderImage loader;
	Error err = OK;
	(void)loader.load(String::utf8(path), String(), &err);
}

} // namespace fuzz
