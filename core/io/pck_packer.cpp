#include "core/io/pck_packer.h"
#include "core/string/print_string.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"

static constexpr uint32_t PACK_FLAG_ENCRYPTED_DIR = PackRegistry::PACK_DIR_ENCRYPTED;

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, 32, "0000000000000000000000000000000000000000000000000000000000000000", false);
	ClassDB::bind_method(D_METHOD("add_file", "target_path", "source_path", "encrypt"), &PCKPacker::add_file, false);
	ClassDB::bind_method(D_METHOD("add_file_removal", "target_path"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(D_METHOD("flush", "verbose"), &PCKPacker::flush, false);
}

// Padding follows the full 64-bit position, so packs past 2 GiB stay aligned.
void PCKPacker::_pad() {
	static const uint8_t zeros[64] = {};
	uint64_t pad = (alignment - file->get_position() % uint64_t(alignment)) % uint64_t(alignment);
	while (pad > 0) {
		const uint64_t n = MIN(pad, uint64_t(sizeof(zeros)));
		file->store_buffer(zeros, n);
		pad -= n;
	}
}

static String _target_path(const String &p_path) {
	String path = p_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return path;
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG((p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");
	// A sign passes the hex test; it is no digit of a key.
	ERR_FAIL_COND_V_MSG(p_key[0] == '+' || p_key[0] == '-', ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");

	const String lower = p_key.to_lower();
	auto digit = [&lower](int p_at) { return uint8_t(lower[p_at] <= '9' ? lower[p_at] - '0' : lower[p_at] - 'a' + 10); };
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(digit(i * 2) * 16 + digit(i * 2 + 1));
	}
	enc_dir = p_encrypt_directory;

	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", p_pck_path));

	alignment = p_alignment;
	file->store_32(PackRegistry::PACK_HEADER_MAGIC);
	file->store_32(PackRegistry::PACK_FORMAT_VERSION);
	file->store_32(ENGINE_MAJOR);
	file->store_32(ENGINE_MINOR);
	file->store_32(ENGINE_PATCH);
	file->store_32(PackRegistry::PACK_REL_FILEBASE | (enc_dir ? PACK_FLAG_ENCRYPTED_DIR : 0));
	file_base_ofs = file->get_position();
	file->store_64(0);
	dir_base_ofs = file->get_position();
	file->store_64(0);
	for (int i = 0; i < 16; i++) {
		file->store_32(0); // reserved
	}
	_pad();
	file_base = file->get_position();
	file->seek(file_base_ofs);
	file->store_64(file_base);
	file->seek(file_base);
	files.clear();
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	File pf;
	pf.path = _target_path(p_target_path);
	pf.ofs = file->get_position();
	pf.removal = true;
	files.push_back(pf);
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	File pf;
	pf.path = _target_path(p_target_path);
	pf.src_path = p_source_path;
	pf.ofs = file->get_position();
	pf.size = f->get_length();
	pf.encrypted = p_encrypt;
	const Vector<uint8_t> data = FileAccess::get_file_as_bytes(p_source_path);
	CryptoCore::md5(data.ptr(), data.size(), pf.md5);

	if (p_encrypt) {
		FileAccessEncrypted *fae = memnew(FileAccessEncrypted);
		Ref<FileAccess> encrypting(fae);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fae->store_buffer(data.ptr(), data.size());
		fae->close();
	} else if (!data.is_empty()) {
		file->store_buffer(data.ptr(), data.size());
	}
	_pad();
	files.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad();
	const uint64_t dir_offset = file->get_position();
	file->seek(dir_base_ofs);
	file->store_64(dir_offset);
	file->seek(dir_offset);

	file->store_32(uint32_t(files.size()));

	Ref<FileAccess> out = file;
	if (enc_dir) {
		FileAccessEncrypted *fae = memnew(FileAccessEncrypted);
		out = Ref<FileAccess>(fae);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	}

	static const uint8_t zeros[4] = {};
	for (int i = 0; i < files.size(); i++) {
		const File &pf = files[i];
		const CharString utf8 = pf.path.utf8();
		const uint32_t length = uint32_t(utf8.length());
		const uint32_t pad = (4 - length % 4) % 4;
		out->store_32(length + pad);
		out->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), length);
		out->store_buffer(zeros, pad);
		out->store_64(pf.ofs - file_base);
		out->store_64(pf.size);
		out->store_buffer(pf.md5, 16);
		uint32_t flags = 0;
		if (pf.encrypted) {
			flags |= PackRegistry::PACK_FILE_ENCRYPTED;
		}
		if (pf.removal) {
			flags |= PackRegistry::PACK_FILE_REMOVAL;
		}
		out->store_32(flags);
		if (p_verbose) {
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i, files.size(), int(double(i) * 100 / double(files.size())), pf.src_path, pf.path));
		}
	}

	out->close();
	out.unref();
	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush(false);
	}
}
