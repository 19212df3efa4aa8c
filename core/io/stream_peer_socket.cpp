#include "core/io/stream_peer_socket.h"

#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/os/os.h"

#include <chrono>

uint64_t StreamPeerSocket::_ticks_msec() {
	if (OS::get_singleton()) {
		return OS::get_singleton()->get_ticks_msec();
	}
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		if (_sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK && _sock->get_available_bytes() == 0) {
			disconnect_from_host(); // the remote end closed in order
			return OK;
		}
		const Error err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
		if (err == OK || err == ERR_BUSY) {
			return OK;
		}
		disconnect_from_host();
		status = STATUS_ERROR;
		return err;
	}
	if (status != STATUS_CONNECTING) {
		return OK;
	}
	const Error err = _sock->connect_to_host(peer_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (err == ERR_BUSY && timeout >= _ticks_msec()) {
		return OK;
	}
	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	timeout = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout_ms) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout_ms);
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	int total = 0;
	while (total < p_bytes) {
		int sent = 0;
		const Error err = _sock->send(p_data + total, p_bytes - total, sent);
		if (err == OK) {
			total += sent;
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			return FAILED;
		}
		if (!p_block) {
			r_sent = total;
			return OK;
		}
		if (_sock->poll(NetSocket::POLL_TYPE_OUT, -1) != OK) {
			disconnect_from_host();
			return FAILED;
		}
	}
	r_sent = total;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	r_received = 0;
	int total = 0;
	while (total < p_bytes) {
		int got = 0;
		const Error err = _sock->recv(p_buffer + total, p_bytes - total, got);
		if (err == OK) {
			if (got == 0) {
				disconnect_from_host();
				r_received = total;
				return ERR_FILE_EOF;
			}
			total += got;
			if (!p_block) {
				break;
			}
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			return FAILED;
		}
		if (!p_block) {
			break;
		}
		if (_sock->poll(NetSocket::POLL_TYPE_IN, -1) != OK) {
			disconnect_from_host();
			return FAILED;
		}
	}
	r_received = total;
	return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int sent = 0;
	return write(p_data, p_bytes, sent, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	return read(p_buffer, p_bytes, received, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	return read(p_buffer, p_bytes, r_received, false);
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerSocket::poll);
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerSocket::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_host"), &StreamPeerSocket::disconnect_from_host);
	static const char *const names[] = { "STATUS_NONE", "STATUS_CONNECTING", "STATUS_CONNECTED", "STATUS_ERROR" };
	for (int i = 0; i < 4; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "StreamPeerSocket.Status", names[i], i);
	}
}

uint64_t StreamPeerSocket::get_connect_timeout_msec(const char *p_setting) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	uint64_t seconds = 30;
	if (settings && settings->has_setting(p_setting)) {
		seconds = uint64_t(settings->get_setting_with_override(p_setting).operator int64_t());
	}
	return seconds * 1000;
}

Error StreamPeerSocket::_connect_socket(const NetSocket::Address &p_address, const char *p_timeout_setting) {
	timeout = _ticks_msec() + get_connect_timeout_msec(p_timeout_setting);
	const Error err = _sock->connect_to_host(p_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	peer_address = p_address;
	return OK;
}

StreamPeerSocket::StreamPeerSocket() :
		_sock(NetSocket::create()) {
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}
