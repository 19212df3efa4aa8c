#include "core/io/stream_peer_tls.h"

#include "core/object/class_db.h"

StreamPeerTLS::CreateFunc StreamPeerTLS::_create = nullptr;

StreamPeerTLS *StreamPeerTLS::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void StreamPeerTLS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerTLS::poll);
	ClassDB::bind_method(D_METHOD("accept_stream", "stream", "server_options"), &StreamPeerTLS::accept_stream);
	ClassDB::bind_method(D_METHOD("connect_to_stream", "stream", "common_name", "client_options"), &StreamPeerTLS::connect_to_stream, Ref<TLSOptions>());
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerTLS::get_status);
	ClassDB::bind_method(D_METHOD("get_stream"), &StreamPeerTLS::get_stream);
	ClassDB::bind_method(D_METHOD("disconnect_from_stream"), &StreamPeerTLS::disconnect_from_stream);
	const StringName self = get_class_static();
	static const char *names[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (int i = 0; i <= STATUS_ERROR_HOSTNAME_MISMATCH; i++) {
		ClassDB::bind_integer_constant(self, "Status", names[i], i);
	}
}
