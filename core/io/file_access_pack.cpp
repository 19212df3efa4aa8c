#include "core/io/file_access_pack.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_patched.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/os/os.h"

#include <cstring>

// 64 hexadecimal digits, chosen when the engine is built.
#ifndef VANTOR_PACK_KEY
#define VANTOR_PACK_KEY "0000000000000000000000000000000000000000000000000000000000000000"
#endif

static constexpr uint8_t _hex_value(char p_c) {
	return p_c >= 'a' ? uint8_t(p_c - 'a' + 10) : p_c >= 'A' ? uint8_t(p_c - 'A' + 10)
	                                                         : uint8_t(p_c - '0');
}

static_assert(sizeof(VANTOR_PACK_KEY) == 65, "The pack key must be 64 hexadecimal digits.");

Vector<uint8_t> PackRegistry::get_pack_key() {
	static constexpr char text[] = VANTOR_PACK_KEY;
	Vector<uint8_t> key;
	key.resize(PACK_KEY_SIZE);
	for (int i = 0; i < PACK_KEY_SIZE; i++) {
		key.write[i] = uint8_t(_hex_value(text[i * 2]) * 16 + _hex_value(text[i * 2 + 1]));
	}
	return key;
}

// --- Digests and the directory tree ---

static String _normalise(const String &p_path) {
	String simplified = p_path.simplify_path();
	if (simplified.begins_with("res://")) {
		simplified = simplified.substr(6);
	}
	return simplified;
}

PathDigest PathDigest::of(const String &p_path) {
	const CharString utf8 = _normalise(p_path).utf8();
	uint8_t hash[16];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length(), hash);
	PathDigest digest;
	memcpy(&digest.a, hash, 8);
	memcpy(&digest.b, hash + 8, 8);
	return digest;
}

uint32_t PathDigest::hash() const {
	const uint32_t blocks[2] = {uint32_t(a), uint32_t(b)};
	uint32_t h = 0x7F07C65;
	for (uint32_t k : blocks) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	}
	h ^= h >> 16;
	h *= 0x85EBCA6B;
	h ^= h >> 13;
	h *= 0xC2B2AE35;
	h ^= h >> 16;
	// 0 marks an empty slot in the shared hash map.
	return h == 0 ? 1 : h;
}

void PackDirectory::add_file(const String &p_name) {
	if (file_index.has(p_name)) {
		return;
	}
	file_index.insert(p_name, uint32_t(files.size()));
	files.push_back(p_name);
}

void PackDirectory::remove_file(const String &p_name) {
	const uint32_t *idx = file_index.getptr(p_name);
	if (idx == nullptr) {
		return;
	}
	const uint32_t at = *idx;
	const uint32_t last = uint32_t(files.size() - 1);
	if (at != last) {
		files.write[at] = files[last];
		file_index[files[at]] = at;
	}
	files.resize(last);
	file_index.erase(p_name);
}

// The file-name part after the last "/" or "\".
static String _file_name(const String &p_path) {
	const int64_t slash = MAX(p_path.rfind("/"), p_path.rfind("\\"));
	return slash < 0 ? p_path : p_path.substr(slash + 1);
}

// --- The registry ---

PackRegistry *PackRegistry::singleton = nullptr;

PackRegistry::PackRegistry() {
	singleton = this;
	root = memnew(PackDirectory);
	add_source(memnew(PackedSourcePCK));
}

void PackRegistry::_free_directory(PackDirectory *p_dir) {
	for (KeyValue<String, PackDirectory *> &E : p_dir->subdirs) {
		_free_directory(E.value);
	}
	memdelete(p_dir);
}

PackRegistry::~PackRegistry() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	_free_directory(root);
}

void PackRegistry::add_source(PackSource *p_source) {
	if (p_source != nullptr) {
		sources.push_back(p_source);
	}
}

bool PackRegistry::mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (PackSource *source : sources) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
			return true;
		}
	}
	return false;
}

PackDirectory *PackRegistry::_walk(const String &p_simplified, bool p_create) {
	PackDirectory *cd = root;
	if (!p_simplified.contains("/")) {
		return cd;
	}
	for (const String &part : p_simplified.get_base_dir().split("/")) {
		PackDirectory **found = cd->subdirs.getptr(part);
		if (found != nullptr) {
			cd = *found;
			continue;
		}
		if (!p_create) {
			return nullptr;
		}
		PackDirectory *pd = memnew(PackDirectory);
		pd->name = part;
		pd->parent = cd;
		cd->subdirs[part] = pd;
		cd = pd;
	}
	return cd;
}

void PackRegistry::add_entry(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_delta) {
	const String simplified = _normalise(p_path);
	const PathDigest digest = PathDigest::of(p_path);
	const bool exists = files.has(digest);

	PackEntry pf;
	pf.pack = p_pack_path;
	pf.offset = p_offset;
	pf.size = p_size;
	memcpy(pf.md5, p_md5, 16);
	pf.src = p_src;
	pf.encrypted = p_encrypted;
	pf.bundle = p_bundle;
	pf.delta = p_delta;

	if (p_delta) {
		Vector<PackEntry> *list = delta_patches.getptr(digest);
		if (list == nullptr) {
			list = &delta_patches.insert(digest, Vector<PackEntry>())->value;
		}
		list->push_back(pf);
	} else if (!exists || p_replace_files) {
		files[digest] = pf;
		delta_patches[digest] = Vector<PackEntry>();
	}

	if (exists) {
		return;
	}
	PackDirectory *cd = _walk(simplified, true);
	const String filename = _file_name(simplified);
	if (!filename.is_empty()) {
		cd->add_file(filename);
	}
}

void PackRegistry::remove_entry(const String &p_path) {
	const String simplified = _normalise(p_path);
	const PathDigest digest = PathDigest::of(p_path);
	if (!files.has(digest)) {
		return;
	}
	PackDirectory *cd = _walk(simplified, false);
	if (cd == nullptr) {
		return;
	}
	cd->remove_file(_file_name(simplified));
	files.erase(digest);
}

Vector<PackEntry> PackRegistry::delta_patches_for(const String &p_path) const {
	const Vector<PackEntry> *list = delta_patches.getptr(PathDigest::of(p_path));
	return list ? *list : Vector<PackEntry>();
}

Ref<FileAccess> PackRegistry::try_open_path(const String &p_path) const {
	const PackEntry *entry = find_entry(p_path);
	if (entry == nullptr) {
		return Ref<FileAccess>();
	}
	return entry->src->get_file(p_path, *entry);
}

// --- The VNPC reader ---

// Smallest directory entry: length, offset, size, MD5, flags.
static constexpr uint64_t MIN_ENTRY_SIZE = 4 + 8 + 8 + 16 + 4;

struct PackDirectoryRecord {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};

static uint64_t _remaining(const Ref<FileAccess> &p_file) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	return length > position ? length - position : 0;
}

// Every count and length is bounded by the bytes left in the directory, so a
// damaged or hostile directory cannot make the reader allocate or loop beyond
// what the file holds. Nothing is registered unless the whole directory reads.
// Returns the reason a directory is refused, empty when it reads.
static String _read_directory(const Ref<FileAccess> &p_file, int32_t p_count, Vector<PackDirectoryRecord> &r_records) {
	if (p_count < 1) {
		return String();
	}
	// Counted here rather than asked of the file for every entry: a length
	// or position query may cost a system call.
	uint64_t left = _remaining(p_file);
	if (uint64_t(p_count) > left / MIN_ENTRY_SIZE) {
		return vformat("Pack directory is corrupt: %d entries do not fit in the remaining %d bytes.", p_count, left);
	}
	r_records.resize(p_count);
	Vector<uint8_t> cs;
	for (int32_t i = 0; i < p_count; i++) {
		PackDirectoryRecord &record = r_records.write[i];
		if (left < MIN_ENTRY_SIZE) {
			return vformat("Pack directory is corrupt: entry %d lies past the end of the directory.", i);
		}
		const uint32_t sl = p_file->get_32();
		if (uint64_t(sl) > left - MIN_ENTRY_SIZE) {
			return vformat("Pack directory is corrupt: entry %d claims a path of %d bytes past the end of the directory.", i, sl);
		}
		left -= MIN_ENTRY_SIZE + sl;
		cs.resize(sl);
		p_file->get_buffer(cs.ptrw(), sl);
		int64_t text_length = 0;
		while (text_length < int64_t(sl) && cs[text_length] != 0) {
			text_length++;
		}
		record.path = String::utf8(reinterpret_cast<const char *>(cs.ptr()), text_length);
		record.offset = p_file->get_64();
		record.size = p_file->get_64();
		p_file->get_buffer(record.md5, 16);
		record.flags = p_file->get_32();
	}
	return String();
}

// Finds the pack in the file: at p_offset, in the executable's section, or
// behind a trailer. Leaves the file just past the magic. A non-zero offset
// without the magic there is left to the caller to report.
static bool _find_pack(const Ref<FileAccess> &p_file, uint64_t p_offset) {
	p_file->seek(p_offset);
	if (p_file->get_32() == PackRegistry::PACK_HEADER_MAGIC) {
		return true;
	}
	if (p_offset != 0) {
		return false;
	}

	const uint64_t section = OS::get_singleton() ? OS::get_singleton()->get_embedded_pck_offset() : 0;
	if (section != 0) {
		for (uint64_t probe = section; probe < section + 8; probe++) {
			p_file->seek(probe);
			if (p_file->get_32() == PackRegistry::PACK_HEADER_MAGIC) {
				return true;
			}
		}
	}

	p_file->seek_end();
	const uint64_t end = p_file->get_position();
	if (end < 16) {
		return false;
	}
	p_file->seek(end - 4);
	if (p_file->get_32() != PackRegistry::PACK_HEADER_MAGIC) {
		return false;
	}
	p_file->seek(end - 12);
	const uint64_t ds = p_file->get_64();
	if (ds > end - 12) {
		return false;
	}
	p_file->seek(end - 12 - ds);
	return p_file->get_32() == PackRegistry::PACK_HEADER_MAGIC;
}

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	if (!_find_pack(f, p_offset)) {
		ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Loading self-contained executable with offset not supported.");
		return false;
	}

	const uint64_t pck_start = f->get_position() - 4;
	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version != 3 && version != 2, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > 4 || (ver_major == 4 && ver_minor > 6), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", ver_major, ver_minor, ver_patch));

	const uint32_t pack_flags = f->get_32();
	const uint64_t file_base = f->get_64();
	uint64_t base_shift = 0;
	if (version == 3) {
		const uint64_t dir_offset = f->get_64();
		f->seek(pck_start + dir_offset);
		base_shift = pck_start;
	} else {
		for (int i = 0; i < 16; i++) {
			f->get_32(); // reserved
		}
		base_shift = (pack_flags & PackRegistry::PACK_REL_FILEBASE) ? pck_start : 0;
	}
	const int32_t file_count = int32_t(f->get_32());

	Ref<FileAccess> reader = f;
	if (pack_flags & PackRegistry::PACK_DIR_ENCRYPTED) {
		FileAccessEncrypted *fae = memnew(FileAccessEncrypted);
		reader = Ref<FileAccess>(fae);
		const Error err = fae->open_and_parse(f, PackRegistry::get_pack_key(), FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
	}

	Vector<PackDirectoryRecord> records;
	const String corrupt = _read_directory(reader, file_count, records);
	ERR_FAIL_COND_V_MSG(!corrupt.is_empty(), false, corrupt);

	PackRegistry *registry = PackRegistry::get_singleton();
	ERR_FAIL_NULL_V(registry, false);
	const bool bundle = pack_flags & PackRegistry::PACK_SPARSE_BUNDLE;
	for (const PackDirectoryRecord &record : records) {
		if (record.flags & PackRegistry::PACK_FILE_REMOVAL) {
			registry->remove_entry(record.path);
			continue;
		}
		registry->add_entry(p_path, record.path, base_shift + file_base + record.offset, record.size, record.md5, this, p_replace_files,
		                    record.flags & PackRegistry::PACK_FILE_ENCRYPTED, bundle, record.flags & PackRegistry::PACK_FILE_DELTA);
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, const PackEntry &p_entry) {
	FileAccessPack *pack = memnew(FileAccessPack);
	Ref<FileAccess> fa(pack);
	pack->pf = p_entry;
	pack->path = p_path;

	if (p_entry.bundle) {
		const String simplified = p_path.simplify_path();
		pack->f = FileAccess::open(simplified, FileAccess::READ | FileAccess::SKIP_PACK);
		ERR_FAIL_COND_V_MSG(pack->f.is_null(), fa, vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\".", simplified, p_entry.pack));
		pack->off = 0;
	} else {
		pack->f = FileAccess::open(p_entry.pack, FileAccess::READ);
		ERR_FAIL_COND_V_MSG(pack->f.is_null(), fa, vformat("Can't open pack-referenced file \"%s\" from pack \"%s\".", p_path, p_entry.pack));
		pack->f->seek(p_entry.offset);
		pack->off = p_entry.offset;
	}

	if (p_entry.encrypted) {
		FileAccessEncrypted *fae = memnew(FileAccessEncrypted);
		Ref<FileAccess> decrypting(fae);
		const Error err = fae->open_and_parse(pack->f, PackRegistry::get_pack_key(), FileAccessEncrypted::MODE_READ, false);
		if (err != OK) {
			pack->f.unref();
			ERR_FAIL_V_MSG(fa, vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", p_path, p_entry.pack));
		}
		pack->f = decrypting;
		pack->off = 0;
	}

	const PackRegistry *registry = PackRegistry::get_singleton();
	if (registry == nullptr || registry->delta_patches_for(p_path).is_empty()) {
		return fa;
	}
	FileAccessPatched *patched = memnew(FileAccessPatched);
	Ref<FileAccess> wrapped(patched);
	const Error patch_err = patched->open_custom(fa);
	ERR_FAIL_COND_V(patch_err != OK, fa);
	return wrapped;
}

// --- The resource directory as a source ---

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, const PackEntry &) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_valid()) {
		ret->reopen(p_path, FileAccess::READ);
	}
	return ret;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);
	static const uint8_t zero_md5[16] = {};
	for (const String &file : da->get_files()) {
		PackRegistry::get_singleton()->add_entry(p_path, p_path.path_join(file), 0, 0, zero_md5, this, p_replace_files);
	}
	for (const String &dir : da->get_directories()) {
		add_directory(p_path.path_join(dir), p_replace_files);
	}
}

// --- FileAccessPack ---

Error FileAccessPack::open_internal(const String &, int) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof = p_position > pf.size;
	f->seek(off + p_position);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(pf.size + uint64_t(p_position));
}

// The count returned is what the underlying file delivered, so a pack whose
// data ends early (a truncated file, a directory that lies about a size) is
// never reported as read.
int64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	if (eof) {
		return 0;
	}
	uint64_t to_read = p_length;
	if (pos + to_read > pf.size) {
		eof = true;
		to_read = pf.size > pos ? pf.size - pos : 0;
	}
	if (to_read == 0) {
		return 0;
	}
	const int64_t read = f->get_buffer(p_dst, to_read);
	if (read < 0) {
		return -1;
	}
	pos += uint64_t(read);
	if (uint64_t(read) < to_read) {
		eof = true;
	}
	return read;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *, uint64_t) {
	ERR_FAIL_V(false);
}

// --- DirAccessPack ---

DirAccessPack::DirAccessPack() {
	const PackRegistry *registry = PackRegistry::get_singleton();
	current = registry ? registry->get_root() : nullptr;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	ERR_FAIL_NULL_V(current, ERR_UNCONFIGURED);
	for (const KeyValue<String, PackDirectory *> &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &file : current->files) {
		list_files.push_back(file);
	}
	return OK;
}

String DirAccessPack::next_entry() {
	List<String> &from = !list_dirs.is_empty() ? list_dirs : list_files;
	if (from.is_empty()) {
		return String();
	}
	cdir = &from == &list_dirs;
	const String name = from.front()->get();
	from.erase(from.front());
	return name;
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
}

PackDirectory *DirAccessPack::_find_dir(const String &p_dir) const {
	if (current == nullptr) {
		return nullptr;
	}
	if (p_dir == "..") {
		return current->parent;
	}
	String nd = p_dir.replace("\\", "/");
	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.substr(6);
		absolute = true;
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.substr(1);
		absolute = true;
	}

	PackDirectory *pd = absolute ? PackRegistry::get_singleton()->get_root() : current;
	for (const String &part : nd.split("/")) {
		if (part == ".") {
			continue;
		}
		if (part == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
			continue;
		}
		PackDirectory **found = pd->subdirs.getptr(part);
		if (found == nullptr) {
			return nullptr;
		}
		pd = *found;
	}
	return pd;
}

Error DirAccessPack::change_dir(String p_dir) {
	PackDirectory *pd = _find_dir(p_dir);
	if (pd == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	current = pd;
	return OK;
}

String DirAccessPack::get_current_dir(bool) const {
	String p;
	for (const PackDirectory *pd = current; pd && pd->parent; pd = pd->parent) {
		p = p.is_empty() ? pd->name : pd->name + "/" + p;
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(String p_file) {
	const PackDirectory *pd = _find_dir(p_file.get_base_dir());
	return pd != nullptr && pd->has_file(p_file.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
	return _find_dir(p_dir) != nullptr;
}
