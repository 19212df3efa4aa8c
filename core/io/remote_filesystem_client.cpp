#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

namespace {

constexpr const char *CACHE_FILE = "remote_filesystem.cache";
constexpr const char *FILES_FOLDER = "remote_filesystem_files";

void print_rfs(const String &p_text) {
	if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
		print_line(p_text);
	}
}

} // namespace

bool RemoteFilesystemClient::is_path_inside(const String &p_path) {
	if (p_path.is_empty() || p_path[0] == '/' || p_path[0] == '\\' || p_path.find_char(':') != -1) {
		return false;
	}
	for (const String &segment : p_path.replace("\\", "/").split("/")) {
		if (segment == "..") {
			return false;
		}
	}
	return true;
}

Vector<RemoteFilesystemClient::CachedFile> RemoteFilesystemClient::_read_cache_file() {
	Vector<CachedFile> result;
	Ref<FileAccess> f = FileAccess::open(cache_path.path_join(CACHE_FILE), FileAccess::READ);
	if (f.is_null()) {
		return result;
	}
	if (f->get_line().to_int() != 1) {
		return result;
	}
	while (!f->eof_reached()) {
		const Vector<String> parts = f->get_line().split("::", true);
		if (parts.size() != 3) {
			break;
		}
		CachedFile entry;
		entry.path = parts[0];
		entry.server_time = uint64_t(parts[1].to_int());
		entry.local_time = uint64_t(parts[2].to_int());
		// A tampered cache file must not reach outside the cache either.
		if (!is_path_inside(entry.path)) {
			continue;
		}
		const String file = cache_path.path_join(FILES_FOLDER).path_join(entry.path);
		if (!FileAccess::file_exists(file)) {
			continue;
		}
		if (FileAccess::get_modified_time(file) != entry.local_time) {
			DirAccess::remove_absolute(file);
			continue;
		}
		result.push_back(entry);
	}
	return result;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_file, uint64_t &r_modified_time) {
	const String full_path = cache_path.path_join(FILES_FOLDER).path_join(p_path);
	const String base_dir = full_path.get_base_dir();
	if (!created_directories.has(base_dir)) {
		Ref<DirAccess> da = DirAccess::create_for_path(base_dir);
		da->make_dir_recursive(base_dir);
		created_directories.insert(base_dir, true);
	}
	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	if (!p_file.is_empty()) {
		f->store_buffer(p_file.ptr(), p_file.size());
	}
	const Error err = f->get_error();
	if (err) {
		return err;
	}
	f->close();
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_delete_cached_file(const String &p_path) {
	return DirAccess::remove_absolute(cache_path.path_join(FILES_FOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<CachedFile> &p_cache) {
	const String full_path = cache_path.path_join(CACHE_FILE);
	const String base_dir = full_path.get_base_dir();
	Ref<DirAccess> da = DirAccess::create_for_path(base_dir);
	const Error err = da->make_dir_recursive(base_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_dir));

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", full_path));
	f->store_line("1");
	for (const CachedFile &entry : p_cache) {
		f->store_line(entry.path + "::" + String::num_int64(int64_t(entry.server_time)) + "::" + String::num_int64(int64_t(entry.local_time)));
	}
	return OK;
}

void RemoteFilesystemClient::_set_result_path(String &r_path) {
	r_path = cache_path.path_join(FILES_FOLDER);
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
	created_directories.clear();
	cache_path = String();
	return err;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	{
		// A missing folder would leave the current directory in place and
		// mirror the files there instead.
		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		const Error made = dir->make_dir_recursive(r_cache_path);
		ERR_FAIL_COND_V_MSG(made != OK && made != ERR_ALREADY_EXISTS, made, vformat("Unable to create the remote filesystem cache directory: '%s'.", r_cache_path));
		const Error changed = dir->change_dir(r_cache_path);
		ERR_FAIL_COND_V_MSG(changed != OK, changed, vformat("Unable to open the remote filesystem cache directory: '%s'.", r_cache_path));
		cache_path = dir->get_current_dir(true);
	}

	Ref<StreamPeerTCP> tcp_client = Ref<StreamPeerTCP>::instantiate();
	IPAddress ip = p_host.is_valid_ip_address() ? IPAddress(p_host) : IP::get_singleton()->resolve_hostname(p_host, IP::TYPE_ANY);
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_rfs(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));
	Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp_client->poll();
		OS::get_singleton()->delay_usec(100);
	}
	if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	print_rfs("Remote Filesystem: Connection OK.");
	print_rfs("Remote Filesystem: Sending header");
	tcp_client->put_data(reinterpret_cast<const uint8_t *>("VRFS"), 4);
	tcp_client->put_32(PROTOCOL_VERSION);

	print_rfs("Remote Filesystem: Sending password");
	uint8_t password[PASSWORD_LENGTH] = {};
	for (int i = 0; i < PASSWORD_LENGTH && i < p_password.length(); i++) {
		password[i] = uint8_t(p_password[i]);
	}
	tcp_client->put_data(password, PASSWORD_LENGTH);

	print_rfs("Remote Filesystem: Tags.");
	// The texture formats this platform prefers: ETC2 and ASTC.
	const Vector<String> tags = {OS::get_singleton()->get_name().to_lower(), "etc2", "astc"};
	tcp_client->put_32(int32_t(tags.size()));
	for (const String &tag : tags) {
		tcp_client->put_utf8_string(tag);
	}

	print_rfs("Remote Filesystem: Sending file list");
	const Vector<CachedFile> file_cache = _read_cache_file();
	if (file_cache.is_empty()) {
		tcp_client->put_32(0);
	} else {
		String list;
		for (const CachedFile &entry : file_cache) {
			list += entry.path + "::" + String::num_int64(int64_t(entry.server_time)) + "\n";
		}
		const CharString utf8 = list.utf8();
		const int64_t length = utf8.length();
		Vector<uint8_t> compressed;
		compressed.resize(Compression::get_max_compressed_buffer_size(length, Compression::MODE_ZSTD));
		const int64_t compressed_size = Compression::compress(compressed.ptrw(), reinterpret_cast<const uint8_t *>(utf8.get_data()), length, Compression::MODE_ZSTD);
		tcp_client->put_32(int32_t(length));
		tcp_client->put_32(int32_t(compressed_size));
		tcp_client->put_data(compressed.ptr(), int(compressed_size));
	}

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	const uint32_t file_count = uint32_t(tcp_client->get_32());
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	Vector<CachedFile> pending;
	HashMap<String, bool> announced;
	for (uint32_t i = 0; i < file_count; i++) {
		const String file = tcp_client->get_utf8_string();
		ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		// The server's paths are joined to the cache folder: one that
		// climbs out of it or names a root would write anywhere.
		ERR_FAIL_COND_V_MSG(!is_path_inside(file), ERR_CONNECTION_ERROR, vformat("Unsafe file name received from remote filesystem: '%s'.", file));
		CachedFile entry;
		entry.path = file;
		entry.server_time = tcp_client->get_u64();
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		pending.push_back(entry);
		announced.insert(file, true);
	}

	Vector<CachedFile> new_cache;
	Vector<uint8_t> file_buffer;
	bool disconnected = false;
	for (const CachedFile &entry : pending) {
		if (entry.server_time == 0 || disconnected) {
			_delete_cached_file(entry.path);
			continue;
		}
		Error read_err = OK;
		const uint64_t size = tcp_client->get_u64(&read_err);
		// The receive buffer counts in 32 bits.
		if (read_err == OK && size > uint64_t(INT32_MAX)) {
			read_err = ERR_OUT_OF_MEMORY;
		}
		if (read_err == OK) {
			file_buffer.resize(int64_t(size));
			read_err = tcp_client->get_data(file_buffer.ptrw(), int(size));
		}
		if (read_err != OK) {
			ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", entry.path));
		}
		if (read_err != OK || tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
			_delete_cached_file(entry.path);
			disconnected = true;
			continue;
		}
		CachedFile stored = entry;
		if (_store_file(entry.path, file_buffer, stored.local_time) != OK) {
			disconnected = true;
			continue;
		}
		new_cache.push_back(stored);
	}

	print_rfs("Remote Filesystem: Updating the cache file.");
	for (const CachedFile &entry : file_cache) {
		if (!announced.has(entry.path)) {
			new_cache.push_back(entry);
		}
	}
	err = _store_cache_file(new_cache);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_rfs("Remote Filesystem: Update success.");
	_set_result_path(r_cache_path);
	return OK;
}
