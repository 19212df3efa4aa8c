// Static FileAccess helpers that work on a path: whole-file reads, digests and
// attributes asked of an unopened object of the path's kind.

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"

PackedByteArray FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) { // The caller has the error code.
			return PackedByteArray();
		}
		ERR_FAIL_V_MSG(PackedByteArray(), vformat("Can't open file from path '%s'.", p_path));
	}
	PackedByteArray data;
	f->read_claimed_length(f->get_length(), data);
	return data;
}

// The length is what the file claims (an archive's directory may claim
// anything): the buffer starts at 16 MiB at most and doubles up to the claim,
// so it never holds much more than the data that really arrives.
uint64_t FileAccess::read_claimed_length(uint64_t p_length, Vector<uint8_t> &r_data) const {
	uint64_t total = 0;
	uint64_t capacity = MIN(p_length, uint64_t(1) << 24);
	while (total < p_length) {
		if (total == capacity) {
			capacity = MIN(p_length, capacity * 2);
		}
		if (r_data.resize(int64_t(capacity)) != OK) {
			break;
		}
		const uint64_t wanted = capacity - total;
		const int64_t read = get_buffer(r_data.ptrw() + total, wanted);
		if (read <= 0) {
			break;
		}
		total += uint64_t(read);
		if (uint64_t(read) < wanted) {
			break;
		}
	}
	r_data.resize(int64_t(total));
	return total;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const PackedByteArray data = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
		if (err != OK) {
			return String();
		}
	} else {
		ERR_FAIL_COND_V_MSG(err != OK, String(), vformat("Can't get file as string from path '%s'.", p_path));
	}
	return String::utf8(reinterpret_cast<const char *>(data.ptr()), data.size());
}

// Streams the file through a stack buffer; a read shorter than 4096 bytes is
// taken as the end.
template <typename Context, int Size>
static String _file_digest(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	Context ctx;
	ctx.start();
	uint8_t buffer[32768];
	while (true) {
		const int64_t read = f->get_buffer(buffer, sizeof(buffer));
		if (read <= 0) {
			break;
		}
		ctx.update(buffer, uint64_t(read));
		if (read < 4096) {
			break;
		}
	}
	uint8_t hash[Size];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, Size);
}

String FileAccess::get_md5(const String &p_file) {
	return _file_digest<CryptoCore::MD5Context, CryptoCore::MD5_SIZE>(p_file);
}

String FileAccess::get_sha256(const String &p_file) {
	return _file_digest<CryptoCore::SHA256Context, CryptoCore::SHA256_SIZE>(p_file);
}

// Each attribute function: no packs are mounted in this build, so every path
// goes to an unopened object of its kind.
#define FILE_ATTRIBUTE_ACCESS(m_fail_value)       \
	Ref<FileAccess> fa = create_for_path(p_file); \
	ERR_FAIL_COND_V_MSG(fa.is_null(), m_fail_value, vformat("Cannot create FileAccess for path '%s'.", p_file))

uint64_t FileAccess::get_modified_time(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(0);
	return fa->_get_modified_time(p_file);
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(0);
	return fa->_get_access_time(p_file);
}

int64_t FileAccess::get_size(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(-1);
	return fa->_get_size(p_file);
}

uint32_t FileAccess::get_unix_permissions(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(0);
	return fa->_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	FILE_ATTRIBUTE_ACCESS(ERR_CANT_CREATE);
	return fa->_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(false);
	return fa->_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	FILE_ATTRIBUTE_ACCESS(ERR_CANT_CREATE);
	return fa->_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(false);
	return fa->_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	FILE_ATTRIBUTE_ACCESS(ERR_CANT_CREATE);
	return fa->_set_read_only_attribute(p_file, p_ro);
}

PackedByteArray FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	FILE_ATTRIBUTE_ACCESS(PackedByteArray());
	return fa->_get_extended_attribute(p_file, p_attribute_name);
}

String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
	const PackedByteArray data = get_extended_attribute(p_file, p_attribute_name);
	if (data.is_empty()) {
		return String();
	}
	return String::utf8(reinterpret_cast<const char *>(data.ptr()), data.size());
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	FILE_ATTRIBUTE_ACCESS(ERR_CANT_CREATE);
	return fa->_set_extended_attribute(p_file, p_attribute_name, p_data);
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data) {
	// The stored text carries its terminating zero byte.
	const CharString utf8 = p_data.utf8();
	PackedByteArray data;
	data.resize(utf8.length() + 1);
	memcpy(data.ptrw(), utf8.get_data(), size_t(utf8.length()));
	data.write[utf8.length()] = 0;
	return set_extended_attribute(p_file, p_attribute_name, data);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	FILE_ATTRIBUTE_ACCESS(ERR_CANT_CREATE);
	return fa->_remove_extended_attribute(p_file, p_attribute_name);
}

PackedStringArray FileAccess::get_extended_attributes_list(const String &p_file) {
	FILE_ATTRIBUTE_ACCESS(PackedStringArray());
	return fa->_get_extended_attributes_list(p_file);
}

#undef FILE_ATTRIBUTE_ACCESS
