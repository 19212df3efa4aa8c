#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

namespace {

constexpr char UID_PREFIX[] = "uid://";
constexpr int UID_PREFIX_LENGTH = 6;
// Base 34: the letters a to y, then the digits 0 to 8.
constexpr char32_t UID_DIGITS[] = U"abcdefghijklmnopqrstuvwxy012345678";
constexpr uint64_t UID_BASE = 34;
// 2^63 - 1 needs 13 base-34 digits.
constexpr int UID_MAX_DIGITS = 13;
constexpr uint64_t UID_VALUE_MASK = 0x7FFFFFFFFFFFFFFFULL;
// Bytes of one cache entry before its path: id and path length.
constexpr uint64_t CACHE_ENTRY_HEADER = 12;

} // namespace

void ResourceUID::_bind_methods() {
	ClassDB::bind_static_method<ResourceUID>("id_to_text", &ResourceUID::id_to_text);
	ClassDB::bind_static_method<ResourceUID>("text_to_id", &ResourceUID::text_to_id);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("create_id_for_path", "path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(D_METHOD("has_id", "id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id", "id", "path"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id", "id", "path"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path", "id"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id", "id"), &ResourceUID::remove_id);
	ClassDB::bind_static_method<ResourceUID>("uid_to_path", &ResourceUID::uid_to_path);
	ClassDB::bind_static_method<ResourceUID>("path_to_uid", &ResourceUID::path_to_uid);
	ClassDB::bind_static_method<ResourceUID>("ensure_path", &ResourceUID::ensure_path);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "INVALID_ID", INVALID_ID);
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (crypto) {
		memdelete(crypto);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

String ResourceUID::id_to_text(ID p_id) {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	char32_t digits[UID_MAX_DIGITS + 1] = {};
	int start = UID_MAX_DIGITS;
	uint64_t value = uint64_t(p_id);
	do {
		digits[--start] = UID_DIGITS[value % UID_BASE];
		value /= UID_BASE;
	} while (value != 0);
	return String(UID_PREFIX) + String(digits + start);
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) {
	if (!p_text.begins_with(UID_PREFIX) || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	// The reader takes z like 0 and 9 as 34, wider than the writer; values
	// past 13 digits wrap.
	uint64_t value = 0;
	for (int i = UID_PREFIX_LENGTH; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		uint64_t digit = 0;
		if (c >= 'a' && c <= 'z') {
			digit = uint64_t(c - 'a');
		} else if (c >= '0' && c <= '9') {
			digit = uint64_t(c - '0') + 25;
		} else {
			return INVALID_ID;
		}
		value = value * UID_BASE + digit;
	}
	return ID(value & UID_VALUE_MASK);
}

ResourceUID::ID ResourceUID::create_id() {
	while (true) {
		MutexLock lock(mutex);
		if (crypto == nullptr) {
			crypto = memnew(CryptoCore::RandomGenerator);
			crypto->init();
		}
		uint64_t value = 0;
		const Error err = crypto->get_random_bytes(reinterpret_cast<uint8_t *>(&value), sizeof(value));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		const ID id = ID(value & UID_VALUE_MASK);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String project_name = settings ? String(settings->get_setting("application/config/name")) : String();
	const uint64_t seed = project_name.hash64() * p_path.to_lower().hash64() * FileAccess::get_md5(p_path).hash64();
	PCG32Generator generator(seed, PCG32Generator::DEFAULT_STREAM);
	while (true) {
		const uint64_t low = generator.randi();
		const uint64_t high = generator.randi();
		const ID id = ID((low | high << 32) & UID_VALUE_MASK);
		MutexLock lock(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	unique_ids.insert(p_id, p_path);
	if (use_reverse_cache) {
		reverse_cache[p_path] = p_id;
	}
	populated = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	String &path = unique_ids[p_id];
	if (path == p_path) {
		return;
	}
	// The old path keeps its reverse entry: files moved on disk may still be
	// asked for by their old name.
	path = p_path;
	if (use_reverse_cache) {
		reverse_cache[p_path] = p_id;
	}
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	const String *path = unique_ids.getptr(p_id);
	if (path) {
		return *path;
	}
	// Before anything is registered, every id is unknown for a reason.
	if (populated) {
		ERR_FAIL_V_MSG(String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	}
	return String();
}

ResourceUID::ID ResourceUID::get_path_id(const String &p_path) const {
	MutexLock lock(mutex);
	const ID *id = reverse_cache.getptr(p_path);
	return id ? *id : INVALID_ID;
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (use_reverse_cache) {
		reverse_cache.erase(unique_ids[p_id]);
	}
	unique_ids.erase(p_id);
}

String ResourceUID::get_cache_file() {
	return String("res://.vantor").path_join("uid_cache.bin");
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}
	MutexLock lock(mutex);
	if (p_reset) {
		reverse_cache.clear();
		unique_ids.clear();
	}
	const uint64_t length = f->get_length();
	const uint32_t count = f->get_32();
	for (uint32_t i = 0; i < count; i++) {
		// Every entry must fit in what is left, so a damaged count or length
		// ends the read instead of looping or allocating past the file.
		ERR_FAIL_COND_V(length - f->get_position() < CACHE_ENTRY_HEADER, ERR_FILE_CORRUPT);
		const ID id = ID(f->get_64());
		const int64_t len = int64_t(f->get_32());
		struct {
			CharString cs;
		} c;
		if (uint64_t(len) <= length - f->get_position()) {
			c.cs.resize(len + 1);
		}
		ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;
		const int64_t rl = f->get_buffer(reinterpret_cast<uint8_t *>(c.cs.ptrw()), uint64_t(len));
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
		const String path = String::utf8(c.cs.get_data(), len);
		unique_ids[id] = path;
		if (use_reverse_cache) {
			reverse_cache[path] = id;
		}
	}
	populated = true;
	return OK;
}

void ResourceUID::set_use_reverse_cache(bool p_enable) {
	MutexLock lock(mutex);
	use_reverse_cache = p_enable;
}

bool ResourceUID::is_using_reverse_cache() const {
	MutexLock lock(mutex);
	return use_reverse_cache;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	ERR_FAIL_NULL_V(singleton, p_path);
	const ID id = singleton->get_path_id(ResourceLoader::validate_local_path(p_path));
	return id == INVALID_ID ? p_path : id_to_text(id);
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (!p_uid_or_path.begins_with(UID_PREFIX)) {
		return p_uid_or_path;
	}
	return uid_to_path(p_uid_or_path);
}
