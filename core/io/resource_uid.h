#pragma once

// ResourceUID: the process-wide registry of resource UIDs, the identifiers
// that stay with a resource file when it is moved or renamed. It maps each
// UID to its path and, once the reverse lookup is switched on, each path
// back to its UID; it also converts UIDs to and from their "uid://" text.

#include "core/crypto/crypto_core.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"

class ResourceUID : public Object {
	VNCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	static inline ResourceUID *singleton = nullptr;

	// Made on the first create_id.
	CryptoCore::RandomGenerator *crypto = nullptr;
	// Guards everything below; any thread may ask (loads run on workers).
	// Nothing else is locked while it is held.
	mutable Mutex mutex;
	HashMap<ID, String> unique_ids;
	HashMap<String, ID> reverse_cache;
	bool use_reverse_cache = false;
	// Set once ids have been read or added: from then on an unknown id is
	// worth a report.
	bool populated = false;

protected:
	static void _bind_methods();

public:
	static ResourceUID *get_singleton() { return singleton; }

	static String id_to_text(ID p_id);
	static ID text_to_id(const String &p_text);

	// A new random UID that no entry has yet; the caller registers it.
	ID create_id();
	// The same project name, path and file content always give the same
	// sequence of candidates; the first one not registered is returned.
	ID create_id_for_path(const String &p_path);

	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	ID get_path_id(const String &p_path) const;
	void remove_id(ID p_id);

	// The reverse table is filled only while this is on; start-up switches
	// it on before the cached ids are read.
	void set_use_reverse_cache(bool p_enable);
	bool is_using_reverse_cache() const;

	// The cache file inside the project data folder.
	static String get_cache_file();
	// Reads the cache file: u32 count, then per entry s64 id, u32 length and
	// that many bytes of UTF-8 path. A file that cannot be opened changes
	// nothing; a damaged one keeps the entries read before the damage.
	Error load_from_cache(bool p_reset);

	// The path of a UID text (reported when the text is no UID).
	static String uid_to_path(const String &p_uid);
	// The UID text of a path, or the path unchanged when it has none.
	static String path_to_uid(const String &p_path);
	// A "uid://" text turned into its path; any other text unchanged.
	static String ensure_path(const String &p_uid_or_path);

	ResourceUID();
	~ResourceUID() override;
};
