// Readers of resource, translation, settings, extension and network input:
// binary resources, import remap files, PO/MO catalogues, project settings
// files, extension configuration files, IP address text and HTTP responses.

#include "tests/fuzz/fuzz_targets.h"

#include "core/config/project_settings.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/io/config_file.h"
#include "core/io/http_client_tcp.h"
#include "core/io/ip_address.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/translation_po.h"

#include <cstring>

namespace fuzz {

void resource_binary(const uint8_t *p_data, size_t p_size) {
	register_resource_classes();
	const char *path = scratch_path("res");
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	// Called directly, not through the loader registry: references to other
	// files find no loader and read as missing.
	Ref<ResourceFormatLoaderBinary> loader = Ref<ResourceFormatLoaderBinary>::instantiate();
	const String file = String::utf8(path);
	Error err = OK;
	(void)loader->load(file, String(), &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	List<String> dependencies;
	loader->get_dependencies(file, &dependencies, true);
	(void)loader->get_resource_uid(file);
}

void import_remap(const uint8_t *p_data, size_t p_size) {
	// The importer answers for the path without ".import"; the file read is
	// the one beside it.
	const char *path = scratch_path("png.import");
	if (!write_scratch(path, p_data, p_size) || ResourceFormatImporter::get_singleton() != nullptr) {
		return;
	}
	Ref<ResourceFormatImporter> importer = Ref<ResourceFormatImporter>::instantiate();
	String file = String::utf8(path);
	file = file.substr(0, file.length() - 7);
	(void)importer->get_resource_type(file);
	(void)importer->get_import_metadata(file);
	(void)importer->check_import_valid(file);
	List<String> dependencies;
	importer->get_dependencies(file, &dependencies, true);
}

void translation_catalogue(const uint8_t *p_data, size_t p_size) {
	const char *path = scratch_path("po");
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8(path), FileAccess::READ);
	if (f.is_valid()) {
		Error err = OK;
		(void)TranslationLoaderPO::load_translation(f, &err);
	}
}

// The first byte picks the text or the binary reader. Only a process
// without a settings store of its own runs it: loading changes the store.
void project_settings(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0 || ProjectSettings::get_singleton() != nullptr) {
		return;
	}
	const bool binary = p_data[0] & 1;
	const char *path = scratch_path(binary ? "binary" : "vantor");
	if (!write_scratch(path, p_data + 1, p_size - 1)) {
		return;
	}
	ProjectSettings *settings = memnew(ProjectSettings);
	const String file = String::utf8(path);
	(void)(binary ? settings->_load_settings_binary(file) : settings->_load_settings_text(file));
	memdelete(settings);
}

static bool no_feature(const String &) {
	return false;
}

// Parsed and searched for a library, never opened: opening runs its code.
void extension_config(const uint8_t *p_data, size_t p_size) {
	const char *path = scratch_path("vnextension");
	if (!write_scratch(path, p_data, p_size)) {
		return;
	}
	Ref<ConfigFile> config = Ref<ConfigFile>::instantiate();
	const String file = String::utf8(path);
	if (config->load(file) == OK) {
		(void)VNExtensionLibraryLoader::find_extension_library(file, config, no_feature);
		(void)VNExtensionLibraryLoader::collect_library_dependencies(file, config, no_feature);
	}
	// The full reading with the version checks. Without an OS object the
	// loader stops before opening any library, so no code of the input runs.
	if (OS::get_singleton() == nullptr) {
		Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
		(void)loader->open_library(file);
		loader->close_library();
	}
}

void ip_address(const uint8_t *p_data, size_t p_size) {
	String text;
	text.append_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	(void)IPAddress::is_valid_ip_address(text);
	const IPAddress address(text);
	if (address.is_valid()) {
		(void)String(address);
	}
}

namespace {

// Hands the input out as the server's side of one connection, in pieces
// whose size the first byte picks, then reports the close.
class InputPeer : public StreamPeer {
public:
	const uint8_t *data = nullptr;
	size_t size = 0;
	size_t pos = 0;
	int piece = 1;

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *, int) override { return ERR_UNAVAILABLE; }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = int(MIN(size_t(MIN(p_bytes, piece)), size - pos));
		if (r_received > 0) {
			memcpy(p_buffer, data + pos, size_t(r_received));
		}
		pos += size_t(r_received);
		return r_received == 0 ? ERR_FILE_EOF : OK;
	}
	int get_available_bytes() const override { return int(size - pos); }
};

} // namespace

void http_response(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	Ref<InputPeer> peer = Ref<InputPeer>::instantiate();
	peer->piece = 1 + p_data[0] * 64;
	peer->data = p_data + 1;
	peer->size = p_size - 1;
	HTTPClientTCP client;
	client.set_connection(Ref<StreamPeer>(peer.ptr()));
	if (client.request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0) != OK) {
		return;
	}
	// Every round either reads bytes or ends: the input bounds the loop.
	for (size_t i = 0; i <= p_size + 2 && client.get_status() == HTTPClient::STATUS_REQUESTING; i++) {
		if (client.poll() != OK) {
			return;
		}
	}
	List<String> headers;
	(void)client.get_response_headers(&headers);
	for (size_t i = 0; i <= p_size + 2 && client.get_status() == HTTPClient::STATUS_BODY; i++) {
		(void)client.read_response_body_chunk();
	}
}

} // namespace fuzz
