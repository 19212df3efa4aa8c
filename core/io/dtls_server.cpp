#include "core/io/dtls_server.h"

#include "core/object/class_db.h"

DTLSServer::CreateFunc DTLSServer::_create = nullptr;
bool DTLSServer::available = false;

DTLSServer *DTLSServer::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void DTLSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("setup", "server_options"), &DTLSServer::setup);
	ClassDB::bind_method(D_METHOD("take_connection", "udp_peer"), &DTLSServer::take_connection);
}
