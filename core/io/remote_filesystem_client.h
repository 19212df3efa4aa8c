#pragma once

// Mirrors a project's files from a remote file server into a local cache
// directory over TCP. The cache file remembers, per file, the server's and
// the local modification times; only files the server reports as changed
// travel, and files it reports as deleted are removed.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String cache_path;
	HashMap<String, bool> created_directories;

protected:
	struct CachedFile {
		String path;              // relative to the project, as the server names it
		uint64_t server_time = 0; // 0: deleted on the server
		uint64_t local_time = 0;
	};

	virtual bool _has_cache_path() { return !cache_path.is_empty(); }
	virtual Vector<CachedFile> _read_cache_file();
	virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_file, uint64_t &r_modified_time);
	virtual Error _delete_cached_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<CachedFile> &p_cache);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _set_result_path(String &r_path);

public:
	static constexpr int PROTOCOL_VERSION = 1;
	static constexpr int PASSWORD_LENGTH = 32;

	// True for a relative path that stays inside the directory it is
	// joined to: not empty, no root or drive, no ".." segment.
	static bool is_path_inside(const String &p_path);

	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual ~RemoteFilesystemClient() {}
};
