#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/os/mutex.h"

#include <cstring>

// IVs for containers written without one; created on first need and kept for
// the process, shared by all threads under its lock.
static Mutex random_mutex;
static CryptoCore::RandomGenerator *random_generator = nullptr;

static Error _random_iv(uint8_t r_iv[FileAccessEncrypted::IV_SIZE]) {
	MutexLock lock(random_mutex);
	if (random_generator == nullptr) {
		random_generator = memnew(CryptoCore::RandomGenerator);
		if (random_generator->init() != OK) {
			memdelete(random_generator);
			random_generator = nullptr;
			ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
		}
	}
	const Error err = random_generator->get_random_bytes(r_iv, FileAccessEncrypted::IV_SIZE);
	ERR_FAIL_COND_V(err != OK, err);
	return OK;
}

static uint64_t _round_to_block(uint64_t p_length) {
	const uint64_t block = CryptoCore::AESContext::BLOCK_SIZE;
	return (p_length + block - 1) / block * block;
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != KEY_SIZE, ERR_INVALID_PARAMETER);
	// An unknown mode is refused before the object changes.
	ERR_FAIL_INDEX_V(int(p_mode), int(MODE_MAX), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);

	pos = 0;
	eofed = false;
	use_magic = p_with_magic;

	if (p_mode == MODE_READ) {
		writing = false;
		key = p_key;
		if (use_magic) {
			const uint32_t magic = p_base->get_32();
			ERR_FAIL_COND_V(magic != MAGIC, ERR_FILE_UNRECOGNIZED);
		}
		uint8_t md5d[16];
		const int64_t header_read = p_base->get_buffer(md5d, 16);
		length = p_base->get_64();
		iv.resize(IV_SIZE);
		const int64_t iv_read = p_base->get_buffer(iv.ptrw(), IV_SIZE);
		ERR_FAIL_COND_V(header_read != 16 || iv_read != IV_SIZE, ERR_FILE_CORRUPT);

		base = p_base->get_position();
		const uint64_t available = p_base->get_length() > base ? p_base->get_length() - base : 0;
		ERR_FAIL_COND_V(length > available, ERR_FILE_CORRUPT);
		const uint64_t ds = _round_to_block(length);
		data.resize(int64_t(ds));
		const int64_t blen = p_base->get_buffer(data.ptrw(), ds);
		ERR_FAIL_COND_V(blen < 0 || uint64_t(blen) != ds, ERR_FILE_CORRUPT);

		{
			CryptoCore::AESContext ctx;
			uint8_t feedback[IV_SIZE];
			memcpy(feedback, iv.ptr(), IV_SIZE);
			ctx.set_encode_key(key.ptr());
			ctx.decrypt_cfb(ds, feedback, data.ptr(), data.ptrw());
		}
		data.resize(int64_t(length));

		uint8_t hash[16];
		ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), data.size(), hash) != OK, ERR_BUG);
		ERR_FAIL_COND_V_MSG(memcmp(hash, md5d, 16) != 0, ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
		file = p_base;
		return OK;
	}

	// Writing: nothing reaches the base file until close.
	if (!p_iv.is_empty()) {
		ERR_FAIL_COND_V(p_iv.size() != IV_SIZE, ERR_INVALID_PARAMETER);
		iv = p_iv;
	} else {
		iv.resize(IV_SIZE);
		const Error err = _random_iv(iv.ptrw());
		if (err != OK) {
			return err;
		}
	}
	data.clear();
	writing = true;
	file = p_base;
	key = p_key;
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != KEY_SIZE, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(KEY_SIZE);
	for (int i = 0; i < KEY_SIZE; i++) {
		key_md5.write[i] = uint8_t(cs[i]);
	}
	return open_and_parse(p_base, key_md5, p_mode);
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}
	if (writing) {
		const uint64_t len = uint64_t(data.size());
		uint8_t hash[16];
		ERR_FAIL_COND(CryptoCore::md5(data.ptr(), len, hash) != OK);

		// The plaintext, then zeros to a whole block.
		Vector<uint8_t> compressed;
		compressed.resize(int64_t(_round_to_block(len)));
		if (len > 0) {
			memset(compressed.ptrw(), 0, compressed.size());
			memcpy(compressed.ptrw(), data.ptr(), len);
		}

		if (use_magic) {
			file->store_32(MAGIC);
		}
		file->store_buffer(hash, 16);
		file->store_64(len);
		file->store_buffer(iv.ptr(), IV_SIZE);
		{
			CryptoCore::AESContext ctx;
			uint8_t feedback[IV_SIZE];
			memcpy(feedback, iv.ptr(), IV_SIZE);
			ctx.set_encode_key(key.ptr());
			ctx.encrypt_cfb(compressed.size(), feedback, compressed.ptr(), compressed.ptrw());
		}
		if (!compressed.is_empty()) {
			file->store_buffer(compressed.ptr(), compressed.size());
		}
		data.clear();
	}
	file.unref();
}

void FileAccessEncrypted::close() {
	_close();
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}

// --- Attributes: those of the base file while open ---

uint32_t FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? file->_get_unix_permissions(p_file) : 0;
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	return file.is_valid() ? file->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() && file->_get_hidden_attribute(p_file);
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? file->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() && file->_get_read_only_attribute(p_file);
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? file->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

Error FileAccessEncrypted::open_internal(const String &, int) {
	return OK; // Opened only through open_and_parse.
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

// --- Positions and data, all in memory ---

void FileAccessEncrypted::seek(uint64_t p_position) {
	pos = MIN(p_position, get_length());
	eofed = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(get_length() + uint64_t(p_position));
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return uint64_t(data.size());
}

bool FileAccessEncrypted::eof_reached() const {
	return eofed;
}

int64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	const uint64_t available = pos < get_length() ? get_length() - pos : 0;
	const uint64_t to_copy = MIN(p_length, available);
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
	}
	pos += to_copy;
	if (to_copy < p_length) {
		eofed = true;
	}
	return int64_t(to_copy);
}

Error FileAccessEncrypted::get_error() const {
	return eofed ? ERR_FILE_EOF : OK;
}

Error FileAccessEncrypted::resize(int64_t) {
	return ERR_UNAVAILABLE;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	if (pos + p_length >= get_length()) {
		ERR_FAIL_COND_V(data.resize(int64_t(pos + p_length)) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

bool FileAccessEncrypted::_file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}
