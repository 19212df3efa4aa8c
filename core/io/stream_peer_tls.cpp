#include "core/io/stream_peer_tls.h"

StreamPeerTLS::CreateFunc StreamPeerTLS::create_func = nullptr;

Ref<TLSOptions> TLSOptions::client(const String &p_common_name_override) {
	Ref<TLSOptions> options = Ref<TLSOptions>::instantiate();
	options->common_name_override = p_common_name_override;
	return options;
}

Ref<TLSOptions> TLSOptions::server_options() {
	Ref<TLSOptions> options = Ref<TLSOptions>::instantiate();
	options->server = true;
	return options;
}

Ref<StreamPeerTLS> StreamPeerTLS::create() {
	return create_func ? Ref<StreamPeerTLS>(create_func()) : Ref<StreamPeerTLS>();
}
