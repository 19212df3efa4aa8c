#include "core/io/packet_peer_udp.h"

#include "core/io/ip.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"

#include <cstring>

IP::Type PacketPeerUDP::ip_type_for(const IPAddress &p_address) {
	if (p_address.is_wildcard()) {
		return IP::TYPE_ANY;
	}
	return p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
}

namespace {

// The smallest power of two above the size: one plus the index of its
// highest set bit. Sizes the queue cannot sensibly take keep the default.
int udp_queue_power_for(int p_size) {
	if (p_size <= 0) {
		return PacketPeerUDP::DEFAULT_QUEUE_POWER;
	}
	int highest = 0;
	for (int bit = 0; bit <= 30; bit++) {
		if (p_size & (1 << bit)) {
			highest = bit;
		}
	}
	return MIN(highest + 1, 30);
}

} // namespace

void PacketPeerUDP::_clear_queue() {
	rb.clear();
	queue_count = 0;
}

Error PacketPeerUDP::queue_datagram(const IPAddress &p_ip, uint16_t p_port, const uint8_t *p_buffer, int p_size) {
	if (rb.space_left() < p_size + RECORD_HEADER_SIZE) {
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t header[RECORD_HEADER_SIZE];
	memcpy(header, p_ip.get_ipv6(), 16);
	const uint32_t port = p_port;
	memcpy(header + 16, &port, 4);
	const int32_t size = p_size;
	memcpy(header + 20, &size, 4);
	rb.write(header, RECORD_HEADER_SIZE);
	rb.write(p_buffer, p_size);
	queue_count++;
	return OK;
}

Error PacketPeerUDP::_poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		return OK; // the server's poll fills the queue
	}
	for (int i = 0; i < MAX_DATAGRAMS_PER_POLL; i++) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		Error err;
		if (connected) {
			err = _sock->recv(recv_buffer, PACKET_BUFFER_SIZE, read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		}
		if (err == ERR_BUSY) {
			return OK;
		}
		if (err != OK) {
			return FAILED;
		}
		queue_datagram(ip, port, recv_buffer, read); // a full queue drops it
	}
	return OK;
}

int PacketPeerUDP::get_available_packet_count() const {
	// Reading the socket is part of asking; the peer is never a const object.
	PacketPeerUDP *self = const_cast<PacketPeerUDP *>(this);
	if (self->_poll() != OK) {
		return -1;
	}
	return queue_count;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queue_count == 0) {
		return ERR_UNAVAILABLE;
	}
	uint8_t header[RECORD_HEADER_SIZE];
	rb.read(header, RECORD_HEADER_SIZE);
	packet_ip.set_ipv6(header);
	uint32_t port = 0;
	memcpy(&port, header + 16, 4);
	int32_t size = 0;
	memcpy(&size, header + 20, 4);
	packet_port = int(port);
	rb.read(packet_buffer, size);
	queue_count--;
	*r_buffer = packet_buffer;
	r_buffer_size = size;
	return OK;
}

Error PacketPeerUDP::_open_for(const IPAddress &p_address) {
	IP::Type ip_type = ip_type_for(p_address);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_broadcasting_enabled(broadcast);
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);
	if (!_sock->is_open()) {
		// A peer may send without bind; the system then picks the port.
		const Error err = _open_for(peer_addr);
		ERR_FAIL_COND_V(err != OK, err);
	}
	while (true) {
		int sent = 0;
		Error err;
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
		}
		if (err == OK) {
			return OK;
		}
		if (err != ERR_BUSY) {
			return FAILED;
		}
		if (!blocking) {
			return ERR_BUSY;
		}
	}
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	if (_open_for(p_bind_address) != OK) {
		return ERR_CANT_CREATE;
	}
	const Error err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}
	rb.resize(udp_queue_power_for(p_recv_buffer_size));
	return OK;
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");
	if (!_sock->is_open()) {
		IP::Type ip_type = ip_type_for(p_host);
		const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
		_sock->set_blocking_enabled(false);
	}
	const Error err = _sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port)));
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}
	connected = true;
	peer_addr = p_host;
	peer_port = p_port;
	_clear_queue();
	return OK;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		udp_server->remove_peer(peer_addr, uint16_t(peer_port));
		udp_server = nullptr;
		_sock = NetSocket::create(); // the shared socket stays open for the server
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	_clear_queue();
	rb.resize(DEFAULT_QUEUE_POWER);
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

int PacketPeerUDP::get_local_port() const {
	return _sock.is_null() ? 0 : _sock->get_local_port();
}

Error PacketPeerUDP::set_dest_address(const String &p_address, int p_port) {
	IPAddress ip;
	if (p_address.is_valid_ip_address()) {
		ip = IPAddress(p_address);
	} else {
		ERR_FAIL_NULL_V(IP::get_singleton(), ERR_CANT_RESOLVE);
		ip = IP::get_singleton()->resolve_hostname(p_address);
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}
	// Sends go to the connected host whatever is stored here, so accepting a
	// new destination would claim a change that never happens.
	ERR_FAIL_COND_V_MSG(connected, ERR_ALREADY_IN_USE, "Destination address cannot be set for connected sockets");
	peer_addr = ip;
	peer_port = p_port;
	return OK;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);
	if (!_sock->is_open()) {
		const Error err = _open_for(p_multi_address);
		ERR_FAIL_COND_V(err != OK, err);
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_ip;
	peer_port = p_port;
	packet_ip = p_ip;
	packet_port = p_port;
	return OK;
}

void PacketPeerUDP::detach_from_server() {
	udp_server = nullptr;
	_sock = NetSocket::create();
	close();
}

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::_bind_text, String("*"), 65536);
	ClassDB::bind_method(D_METHOD("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(D_METHOD("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(D_METHOD("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &PacketPeerUDP::_connect_to_host_text);
	ClassDB::bind_method(D_METHOD("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(D_METHOD("get_packet_ip"), &PacketPeerUDP::get_packet_ip);
	ClassDB::bind_method(D_METHOD("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_dest_address", "host", "port"), &PacketPeerUDP::set_dest_address);
	ClassDB::bind_method(D_METHOD("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(D_METHOD("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_join_text);
	ClassDB::bind_method(D_METHOD("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_leave_text);
}

PacketPeerUDP::PacketPeerUDP() :
		rb(DEFAULT_QUEUE_POWER),
		_sock(NetSocket::create()) {
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}
