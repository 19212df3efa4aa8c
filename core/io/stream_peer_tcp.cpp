#include "core/io/stream_peer_tcp.h"

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER);
	const Error err = IPSocket::connect_tcp(p_host, p_port, handle);
	if (err != OK) {
		return err;
	}
	status = STATUS_CONNECTING;
	peer_host = p_host;
	peer_port = p_port;
	return OK;
}

Error StreamPeerTCP::poll() {
	if (status == STATUS_CONNECTING) {
		switch (IPSocket::check_connect(handle)) {
		case IPSocket::CONNECT_PENDING:
			return OK;
		case IPSocket::CONNECT_DONE:
			status = STATUS_CONNECTED;
			return OK;
		case IPSocket::CONNECT_FAILED:
			IPSocket::close(handle);
			handle = IPSocket::INVALID_HANDLE;
			status = STATUS_ERROR;
			return ERR_CONNECTION_ERROR;
		}
	}
	if (status == STATUS_CONNECTED && !IPSocket::is_open(handle)) {
		disconnect_from_host();
		return ERR_CONNECTION_ERROR;
	}
	return OK;
}

void StreamPeerTCP::disconnect_from_host() {
	IPSocket::close(handle);
	handle = IPSocket::INVALID_HANDLE;
	status = STATUS_NONE;
	peer_host = IPAddress();
	peer_port = 0;
}

Error StreamPeerTCP::_transfer_failed(Error p_err) {
	if (p_err == ERR_FILE_EOF) {
		disconnect_from_host();
	} else {
		IPSocket::close(handle);
		handle = IPSocket::INVALID_HANDLE;
		status = STATUS_ERROR;
	}
	return p_err;
}

Error StreamPeerTCP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = 0;
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	const Error err = IPSocket::send(handle, p_data, p_bytes, r_sent);
	return err == OK ? OK : _transfer_failed(err);
}

Error StreamPeerTCP::_move_all(uint8_t *p_data, int p_bytes, bool p_write) {
	int done = 0;
	while (done < p_bytes) {
		int moved = 0;
		const Error err = p_write ? put_partial_data(p_data + done, p_bytes - done, moved) : get_partial_data(p_data + done, p_bytes - done, moved);
		if (err != OK) {
			return err;
		}
		if (moved == 0) {
			IPSocket::wait(handle, p_write);
		}
		done += moved;
	}
	return OK;
}

Error StreamPeerTCP::put_data(const uint8_t *p_data, int p_bytes) {
	// Only read from when writing.
	return _move_all(const_cast<uint8_t *>(p_data), p_bytes, true);
}

Error StreamPeerTCP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	r_received = 0;
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	const Error err = IPSocket::receive(handle, p_buffer, p_bytes, r_received);
	return err == OK ? OK : _transfer_failed(err);
}

Error StreamPeerTCP::get_data(uint8_t *p_buffer, int p_bytes) {
	return _move_all(p_buffer, p_bytes, false);
}

int StreamPeerTCP::get_available_bytes() const {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, -1);
	return IPSocket::available(handle);
}

StreamPeerTCP::~StreamPeerTCP() {
	IPSocket::close(handle);
}
