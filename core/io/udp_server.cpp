#include "core/io/udp_server.h"

#include "core/object/class_db.h"

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = PacketPeerUDP::ip_type_for(p_bind_address);
	if (_sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type) != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);
	const Error err = _sock->bind(NetSocket::Address(p_bind_address, p_port));
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

PacketPeerUDP *UDPServer::_find_peer(const IPAddress &p_ip, uint16_t p_port) {
	for (const Peer &entry : peers) {
		if (entry.matches(p_ip, p_port)) {
			return entry.peer;
		}
	}
	for (const Peer &entry : pending) {
		if (entry.matches(p_ip, p_port)) {
			return entry.peer;
		}
	}
	return nullptr;
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}
	for (int i = 0; i < MAX_DATAGRAMS_PER_POLL; i++) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		const Error err = _sock->recvfrom(recv_buffer, PacketPeerUDP::PACKET_BUFFER_SIZE, read, ip, port);
		if (err == ERR_BUSY) {
			return OK;
		}
		if (err != OK) {
			return FAILED;
		}
		PacketPeerUDP *peer = _find_peer(ip, port);
		if (!peer) {
			if (pending.size() >= max_pending_connections) {
				continue; // refused: no room for another new source
			}
			peer = memnew(PacketPeerUDP);
			peer->attach_to_server(_sock, ip, port, this);
			pending.push_back({ peer, ip, port });
		}
		peer->queue_datagram(ip, port, recv_buffer, read); // a full queue drops it
	}
	return OK;
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open() && !pending.is_empty();
}

int UDPServer::get_local_port() const {
	return _sock.is_null() ? 0 : _sock->get_local_port();
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}
	List<Peer>::Element *front = pending.front();
	const Peer entry = front->get();
	pending.erase(front);
	peers.push_back(entry);
	return Ref<PacketPeerUDP>(entry.peer);
}

void UDPServer::remove_peer(const IPAddress &p_ip, uint16_t p_port) {
	for (List<Peer>::Element *e = peers.front(); e; e = e->next()) {
		if (e->get().matches(p_ip, p_port)) {
			peers.erase(e);
			return;
		}
	}
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Detaching a peer closes it, and a closed peer removes its own entry,
	// so take each one out of the list before letting it go.
	while (!peers.is_empty()) {
		PacketPeerUDP *peer = peers.front()->get().peer;
		peers.erase(peers.front());
		peer->detach_from_server();
	}
	while (!pending.is_empty()) {
		PacketPeerUDP *peer = pending.front()->get().peer;
		pending.erase(pending.front());
		peer->detach_from_server();
		memdelete(peer);
	}
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (pending.size() > p_max) {
		PacketPeerUDP *peer = pending.back()->get().peer;
		pending.erase(pending.back());
		memdelete(peer);
	}
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &UDPServer::_listen_text, String("*"));
	ClassDB::bind_method(D_METHOD("poll"), &UDPServer::poll);
	ClassDB::bind_method(D_METHOD("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(D_METHOD("stop"), &UDPServer::stop);
	ClassDB::bind_method(D_METHOD("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(D_METHOD("get_max_pending_connections"), &UDPServer::get_max_pending_connections);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}

UDPServer::UDPServer() :
		_sock(NetSocket::create()) {
}

UDPServer::~UDPServer() {
	stop();
}
