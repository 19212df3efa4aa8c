#include "core/io/file_access_patched.h"

#include "core/error/error_macros.h"
#include "core/io/delta_encoding.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

namespace {

uint64_t patched_ticks_usec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

String patched_file_name(const String &p_path) {
	const int slash = MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
	return slash < 0 ? p_path : p_path.substr(slash + 1);
}

// The patches the mounted packs hold for the path, in mounting order.
Vector<FileAccessPatched::Patch> registry_patches(const String &p_path) {
	Vector<FileAccessPatched::Patch> patches;
	const PackRegistry *registry = PackRegistry::get_singleton();
	if (registry == nullptr) {
		return patches;
	}
	for (const PackEntry &entry : registry->delta_patches_for(p_path)) {
		FileAccessPatched::Patch patch;
		patch.pack_path = entry.pack;
		patch.offset = entry.offset;
		patch.size = entry.size;
		patch.encrypted = entry.encrypted;
		patch.bundle = entry.bundle;
		patches.push_back(patch);
	}
	return patches;
}

} // namespace

Error FileAccessPatched::_apply_patch() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	const Vector<Patch> patches = patch_list_func ? patch_list_func(path) : registry_patches(path);
	Vector<uint8_t> content = old_file->get_buffer(int64_t(old_file->get_length()));

	for (int64_t i = 0; i < patches.size(); i++) {
		const Patch &delta_patch = patches[i];
		ERR_FAIL_COND_V(delta_patch.bundle, FAILED);
		const uint64_t start = patched_ticks_usec();
		const uint64_t io_start = start;

		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack_path, READ, &err);
		ERR_FAIL_COND_V(err != OK, err);
		patch_file->seek(delta_patch.offset);
		ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());
		// The entry's size is the pack's word: read no more than the pack has.
		const uint64_t pack_length = patch_file->get_length();
		uint64_t readable = pack_length > delta_patch.offset ? pack_length - delta_patch.offset : 0;
		if (delta_patch.encrypted) {
			// Decrypted first: the delta applies to the plain patch bytes.
			Ref<FileAccessEncrypted> decrypting = Ref<FileAccessEncrypted>(memnew(FileAccessEncrypted));
			err = decrypting->open_and_parse(patch_file, PackRegistry::get_pack_key(), FileAccessEncrypted::MODE_READ, false);
			ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\": the encrypted patch cannot be opened.", i + 1, patches.size(), path));
			patch_file = decrypting;
			readable = decrypting->get_length();
		}
		const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(MIN(delta_patch.size, readable)));
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);
		ERR_FAIL_COND_V_MSG(uint64_t(patch_data.size()) != delta_patch.size, ERR_FILE_CORRUPT, vformat("Failed to apply delta patch (%d of %d) to \"%s\": the pack holds %d of its %d bytes.", i + 1, patches.size(), path, patch_data.size(), int64_t(delta_patch.size)));

		const uint64_t io_end = patched_ticks_usec();
		const uint64_t decoding_start = io_end;
		Vector<uint8_t> new_content;
		err = DeltaEncoding::decode_delta(content.ptr(), content.size(), patch_data.ptr(), patch_data.size(), new_content);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", i + 1, patches.size(), path));
		const uint64_t decoding_end = patched_ticks_usec();
		content = new_content;
		const uint64_t end = patched_ticks_usec();
		print_verbose(vformat("Applied delta patch to \"%s\" from \"%s\" in %d μs (%d μs I/O, %d μs decoding).", path, patched_file_name(delta_patch.pack_path), int64_t(end - start), int64_t(io_end - io_start), int64_t(decoding_end - decoding_start)));
	}

	patched_data = content;
	content.clear(); // patched_data alone holds the bytes: no copy on write
	patched_file = Ref<FileAccessMemory>(memnew(FileAccessMemory));
	return patched_file->open_custom(patched_data.ptrw(), uint64_t(patched_data.size()));
}

bool FileAccessPatched::_ensure_patched() const {
	if (last_error != OK) {
		return false;
	}
	if (patched_file.is_null()) {
		last_error = _apply_patch();
		if (last_error != OK) {
			patched_file.unref();
			patched_data.clear();
			return false;
		}
	}
	return true;
}

Error FileAccessPatched::open_custom(const Ref<FileAccess> &p_old_file) {
	close();
	if (p_old_file.is_null() || !p_old_file->is_open()) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	old_file = p_old_file;
	return OK;
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (_ensure_patched()) {
		patched_file->seek(p_position);
	}
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (_ensure_patched()) {
		patched_file->seek_end(p_position);
	}
}

uint64_t FileAccessPatched::get_position() const {
	return _ensure_patched() ? patched_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
	return _ensure_patched() ? patched_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
	return _ensure_patched() ? patched_file->eof_reached() : true;
}

int64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	return _ensure_patched() ? patched_file->get_buffer(p_dst, p_length) : 0;
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	return _ensure_patched() ? patched_file->store_buffer(p_src, p_length) : false;
}

void FileAccessPatched::flush() {
	if (_ensure_patched()) {
		patched_file->flush();
	}
}

Error FileAccessPatched::get_error() const {
	if (last_error != OK) {
		return last_error;
	}
	return patched_file.is_null() ? OK : patched_file->get_error();
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

bool FileAccessPatched::_file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->_file_exists(p_name);
}

void FileAccessPatched::close() {
	old_file.unref();
	patched_file.unref();
	patched_data.clear();
	last_error = OK;
}

Error FileAccessPatched::open_internal(const String &, int) {
	return ERR_UNAVAILABLE;
}

Error FileAccessPatched::resize(int64_t) {
	return ERR_UNAVAILABLE;
}

uint32_t FileAccessPatched::_get_unix_permissions(const String &) {
	return 0;
}

Error FileAccessPatched::_set_unix_permissions(const String &, uint32_t) {
	return FAILED;
}

bool FileAccessPatched::_get_hidden_attribute(const String &) {
	return false;
}

Error FileAccessPatched::_set_hidden_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

bool FileAccessPatched::_get_read_only_attribute(const String &) {
	return false;
}

Error FileAccessPatched::_set_read_only_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

uint64_t FileAccessPatched::_get_modified_time(const String &) {
	return 0;
}

uint64_t FileAccessPatched::_get_access_time(const String &) {
	return 0;
}

int64_t FileAccessPatched::_get_size(const String &) {
	return -1;
}

FileAccessPatched::~FileAccessPatched() {
	close();
}
