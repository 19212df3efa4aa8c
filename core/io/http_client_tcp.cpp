#include "core/io/http_client_tcp.h"

#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/vformat.h"

namespace {

// The engine's version as the User-Agent header gives it.
constexpr const char *ENGINE_VERSION_FULL = "0.1.dev";

bool ends_with_bytes(const Vector<uint8_t> &p_bytes, const char *p_tail, int p_len) {
	const int64_t size = p_bytes.size();
	if (size < p_len) {
		return false;
	}
	for (int i = 0; i < p_len; i++) {
		if (p_bytes[size - p_len + i] != uint8_t(p_tail[i])) {
			return false;
		}
	}
	return true;
}

bool has_line_break(const String &p_text) {
	return p_text.find_char('\r') != -1 || p_text.find_char('\n') != -1 || p_text.find_char(0) != -1;
}

// True when a caller header already names p_name ("Host:"), in any case.
bool has_header(const Vector<String> &p_headers, const char *p_name) {
	for (const String &header : p_headers) {
		if (header.findn(p_name) == 0) {
			return true;
		}
	}
	return false;
}

} // namespace

HTTPClientTCP::HTTPClientTCP() {
	outgoing_buffer = Ref<StreamPeerBuffer>::instantiate();
	tcp_peer = Ref<StreamPeerTCP>::instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {}

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_tls_options) {
	close();
	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_tls_options;
	address_candidates.clear();

	const String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		tls_options.unref();
	} else if (host_lower.begins_with("https://")) {
		conn_host = conn_host.substr(8);
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);
	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? DEFAULT_HTTPS_PORT : DEFAULT_HTTP_PORT;
	}

	connection = tcp_peer;
	if (tls_options.is_valid() && https_proxy_port != -1) {
		tunnel_client = Ref<HTTPClientTCP>::instantiate();
		dial_host = https_proxy_host;
		dial_port = https_proxy_port;
	} else if (tls_options.is_null() && http_proxy_port != -1) {
		dial_host = http_proxy_host;
		dial_port = http_proxy_port;
	} else {
		dial_host = conn_host;
		dial_port = conn_port;
	}

	if (dial_host.is_valid_ip_address()) {
		const Error err = tcp_peer->connect_to_host(IPAddress(dial_host), dial_port);
		status = err == OK ? STATUS_CONNECTING : STATUS_CANT_CONNECT;
		return err;
	}
	resolving = IP::get_singleton()->resolve_hostname_queue_item(dial_host, IP::TYPE_ANY);
	if (resolving == IP::RESOLVER_INVALID_ID) {
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}
	status = STATUS_RESOLVING;
	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()), "Connection is not a reference to a valid StreamPeerTLS object.");
	}
	if (connection == p_connection) {
		return;
	}
	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

void HTTPClientTCP::close() {
	if (tcp_peer->get_status() != StreamPeerTCP::STATUS_NONE) {
		tcp_peer->disconnect_from_host();
	}
	connection.unref();
	tunnel_client.unref();
	status = STATUS_DISCONNECTED;
	is_head_request = false;
	if (resolving != IP::RESOLVER_INVALID_ID) {
		IP::get_singleton()->erase_resolve_item(resolving);
		resolving = IP::RESOLVER_INVALID_ID;
	}
	address_candidates.clear();
	response_headers.clear();
	head_bytes.clear();
	outgoing_buffer->clear();
	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_trailer = false;
	read_until_close = false;
	response_code = 0;
	tls_handshaking = false;
}

bool HTTPClientTCP::_check_request_url(Method p_method, const String &p_url) {
	switch (p_method) {
	case METHOD_CONNECT: {
		const int colon = p_url.find_char(':');
		return colon > 0 && colon + 1 < p_url.length();
	}
	case METHOD_OPTIONS:
		if (p_url == "*") {
			return true;
		}
		[[fallthrough]];
	default:
		return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
	}
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);
	const Error err = verify_headers(p_headers);
	if (err) {
		return err;
	}
	// A line break would end the line early and let the caller's text
	// inject headers or a second request.
	ERR_FAIL_COND_V_MSG(has_line_break(p_url), ERR_INVALID_PARAMETER, "Invalid HTTP request URL: it contains a line break.");
	for (int i = 0; i < p_headers.size(); i++) {
		ERR_FAIL_COND_V_MSG(has_line_break(p_headers[i]), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: it contains a line break.", i));
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1) {
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	String text = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	for (const String &header : p_headers) {
		text += header + "\r\n";
	}
	if (!has_header(p_headers, "Host:")) {
		if (p_method == METHOD_CONNECT) {
			// The tunnel names its target, port included.
			text += "Host: " + p_url + "\r\n";
		} else {
			const int default_port = tls_options.is_valid() ? DEFAULT_HTTPS_PORT : DEFAULT_HTTP_PORT;
			text += conn_port == default_port ? "Host: " + conn_host + "\r\n" : "Host: " + conn_host + ":" + String::num_int64(conn_port) + "\r\n";
		}
	}
	if (p_body_size > 0 && !has_header(p_headers, "Content-Length:")) {
		text += "Content-Length: " + String::num_int64(p_body_size) + "\r\n";
	}
	if (!has_header(p_headers, "User-Agent:")) {
		const String os_name = OS::get_singleton() ? OS::get_singleton()->get_name() : String("Unknown");
		text += String("User-Agent: VantorEngine/") + ENGINE_VERSION_FULL + " (" + os_name + ")\r\n";
	}
	if (!has_header(p_headers, "Accept:")) {
		text += "Accept: */*\r\n";
	}
	text += "\r\n";

	const CharString utf8 = text.utf8();
	outgoing_buffer->clear();
	outgoing_buffer->put_data(reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()));
	if (p_body_size > 0) {
		outgoing_buffer->put_data(p_body, p_body_size);
	}
	outgoing_buffer->seek(0);

	status = STATUS_REQUESTING;
	is_head_request = p_method == METHOD_HEAD;
	return OK;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (response_headers.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	for (const String &header : response_headers) {
		r_response->push_back(header);
	}
	response_headers.clear();
	return OK;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	const bool set = !p_host.is_empty() && p_port != -1;
	http_proxy_host = set ? p_host : String();
	http_proxy_port = set ? p_port : -1;
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	const bool set = !p_host.is_empty() && p_port != -1;
	https_proxy_host = set ? p_host : String();
	https_proxy_port = set ? p_port : -1;
}

Error HTTPClientTCP::_get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (!blocking_mode_enabled) {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}
	r_received = 0;
	while (r_received < p_bytes) {
		int got = 0;
		const Error err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, got);
		r_received += got;
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error HTTPClientTCP::_connect_next_candidate() {
	Error err = ERR_CANT_CONNECT;
	while (!address_candidates.is_empty()) {
		const IPAddress address = String(address_candidates.pop_front());
		err = tcp_peer->connect_to_host(address, dial_port);
		if (err == OK) {
			return OK;
		}
	}
	return err;
}

bool HTTPClientTCP::_is_connection_alive() {
	if (tls_options.is_valid()) {
		StreamPeerTLS *tls = Object::cast_to<StreamPeerTLS>(connection.ptr());
		if (tls == nullptr) {
			return false;
		}
		tls->poll();
		return tls->get_status() == StreamPeerTLS::STATUS_CONNECTED;
	}
	// Our own socket, or a TCP stream installed by set_connection (as in a
	// tunnel client); another kind of stream has no state to ask, so it
	// counts as open until a read or write fails.
	StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(connection.ptr());
	if (tcp == nullptr) {
		return connection.is_valid();
	}
	if (tcp != tcp_peer.ptr()) {
		tcp->poll();
	}
	return tcp->get_status() == StreamPeerTCP::STATUS_CONNECTED;
}

// Asked after the liveness check failed: an orderly close leaves the TCP
// stream without error (a TLS stream simply disconnected).
bool HTTPClientTCP::_closed_in_order() const {
	if (tls_options.is_valid()) {
		const StreamPeerTLS *tls = Object::cast_to<StreamPeerTLS>(connection.ptr());
		return tls != nullptr && tls->get_status() == StreamPeerTLS::STATUS_DISCONNECTED;
	}
	const StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(connection.ptr());
	return tcp != nullptr && tcp->get_status() == StreamPeerTCP::STATUS_NONE;
}

Error HTTPClientTCP::poll() {
	if (tcp_peer->get_status() != StreamPeerTCP::STATUS_NONE) {
		tcp_peer->poll();
	}
	switch (status) {
	case STATUS_DISCONNECTED:
		return ERR_UNCONFIGURED;
	case STATUS_RESOLVING: {
		ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
		IP *ip = IP::get_singleton();
		const IP::ResolverStatus rstatus = ip->get_resolve_item_status(resolving);
		if (rstatus == IP::RESOLVER_STATUS_WAITING) {
			return OK;
		}
		if (rstatus == IP::RESOLVER_STATUS_DONE) {
			address_candidates = ip->get_resolve_item_addresses(resolving);
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			const bool had_candidates = !address_candidates.is_empty();
			const Error err = _connect_next_candidate();
			if (err == OK) {
				status = STATUS_CONNECTING;
				return OK;
			}
			status = STATUS_CANT_CONNECT;
			return had_candidates ? err : ERR_BUG;
		}
		ip->erase_resolve_item(resolving);
		resolving = IP::RESOLVER_INVALID_ID;
		close();
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}
	case STATUS_CANT_RESOLVE:
		return ERR_CANT_RESOLVE;
	case STATUS_CONNECTING:
		switch (tcp_peer->get_status()) {
		case StreamPeerTCP::STATUS_CONNECTING:
			return OK;
		case StreamPeerTCP::STATUS_CONNECTED:
			if (tls_options.is_valid()) {
				return tunnel_client.is_valid() ? _tunnel_step() : _handshake_step();
			}
			address_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		default: {
			Error err = ERR_CANT_CONNECT;
			if (!address_candidates.is_empty()) {
				tcp_peer->disconnect_from_host();
				err = _connect_next_candidate();
				if (err == OK) {
					return OK;
				}
			}
			close();
			status = STATUS_CANT_CONNECT;
			return err;
		}
		}
	case STATUS_CANT_CONNECT:
		return ERR_CANT_CONNECT;
	case STATUS_CONNECTED:
	case STATUS_BODY:
		if (!_is_connection_alive()) {
			// A body that runs to the close is complete when the server
			// closes in order: that is the end of the response, not a failure.
			if (status == STATUS_BODY && read_until_close && _closed_in_order()) {
				close();
				return OK;
			}
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		return OK;
	case STATUS_REQUESTING:
		return _poll_requesting();
	case STATUS_CONNECTION_ERROR:
	case STATUS_TLS_HANDSHAKE_ERROR:
		return ERR_CONNECTION_ERROR;
	}
	return ERR_BUG;
}

Error HTTPClientTCP::_poll_requesting() {
	const int left = outgoing_buffer->get_available_bytes();
	if (left > 0) {
		const int position = outgoing_buffer->get_position();
		const uint8_t *data = outgoing_buffer->get_data_array().ptr() + position;
		int sent = left;
		const Error err = blocking_mode_enabled ? connection->put_data(data, left) : connection->put_partial_data(data, left, sent);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		outgoing_buffer->seek(position + sent);
		if (sent < left) {
			return OK;
		}
	}
	outgoing_buffer->clear();

	// One byte at a time, so no body byte is taken with the head.
	while (true) {
		uint8_t byte = 0;
		int received = 0;
		const Error err = _get_http_data(&byte, 1, received);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (received == 0) {
			return OK;
		}
		head_bytes.push_back(byte);
		if (ends_with_bytes(head_bytes, "\n\n", 2) || ends_with_bytes(head_bytes, "\r\n\r\n", 4)) {
			return _parse_head();
		}
		if (head_bytes.size() >= MAX_HEAD_SIZE) {
			close();
			status = STATUS_CONNECTION_ERROR;
			ERR_FAIL_V_MSG(ERR_CONNECTION_ERROR, vformat("HTTP response head is longer than %d bytes.", MAX_HEAD_SIZE));
		}
	}
}

Error HTTPClientTCP::_parse_head() {
	head_bytes.push_back(0);
	String response;
	response.append_utf8(reinterpret_cast<const char *>(head_bytes.ptr()), head_bytes.size());
	const Vector<String> lines = response.split("\n");

	body_length = -1;
	chunked = false;
	body_remaining = 0;
	chunk_remaining = 0;
	// Bytes left from a response that ended in a framing error must not
	// become part of this one.
	chunk_buffer.clear();
	in_trailer = false;
	read_until_close = false;
	head_bytes.clear();
	response_headers.clear();
	response_code = RESPONSE_OK;
	bool keep_alive = true;

	for (int i = 0; i < lines.size(); i++) {
		const String header = lines[i].strip_edges();
		const String s = header.to_lower();
		if (s.is_empty()) {
			continue;
		}
		if (s.begins_with("content-length:")) {
			const String value = s.substr(s.find_char(':') + 1).strip_edges();
			// A negative or garbled length would make the body reads ask
			// for a negative amount.
			// Digits only: no sign, no spaces inside, no other base.
			bool digits = !value.is_empty() && value.length() <= 18;
			for (int64_t c = 0; c < value.length() && digits; c++) {
				digits = is_digit(value[c]);
			}
			if (!digits) {
				close();
				status = STATUS_CONNECTION_ERROR;
				ERR_FAIL_V_MSG(ERR_CONNECTION_ERROR, vformat("Invalid HTTP Content-Length: '%s'.", value));
			}
			body_length = value.to_int();
			body_remaining = body_length;
		}
		if (s.begins_with("transfer-encoding:")) {
			const String encoding = header.substr(header.find_char(':') + 1).strip_edges();
			if (encoding == "chunked") {
				chunked = true;
			}
		}
		if (s.begins_with("connection: close")) {
			keep_alive = false;
		}
		if (i == 0 && lines[i].begins_with("HTTP")) {
			response_code = int(lines[i].get_slicec(' ', 1).to_int());
		} else {
			response_headers.push_back(header);
		}
	}

	if (is_head_request) {
		body_length = 0;
		body_remaining = 0;
		status = STATUS_BODY;
	} else if (chunked || body_length != -1) {
		status = STATUS_BODY;
	} else if (!keep_alive) {
		read_until_close = true;
		status = STATUS_BODY;
	} else {
		status = STATUS_CONNECTED;
	}
	return OK;
}

Error HTTPClientTCP::_tunnel_step() {
	Error err = tunnel_client->poll();
	if (err == ERR_UNCONFIGURED) {
		Ref<StreamPeer> base;
		base = tcp_peer;
		tunnel_client->set_connection(base);
		err = tunnel_client->request(METHOD_CONNECT, vformat("%s:%d", conn_host, conn_port), Vector<String>(), nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}
	switch (tunnel_client->get_status()) {
	case STATUS_REQUESTING:
		return OK;
	case STATUS_BODY:
		tunnel_client->read_response_body_chunk();
		return OK;
	case STATUS_CONNECTED:
		if (tunnel_client->get_response_code() == RESPONSE_OK) {
			tunnel_client.unref();
			return OK;
		}
		status = STATUS_CANT_CONNECT;
		return ERR_CANT_CONNECT;
	case STATUS_DISCONNECTED:
	case STATUS_RESOLVING:
	case STATUS_CONNECTING:
		status = STATUS_CANT_CONNECT;
		ERR_FAIL_V(ERR_BUG);
	default:
		status = STATUS_CANT_CONNECT;
		return ERR_CANT_CONNECT;
	}
}

Error HTTPClientTCP::_handshake_step() {
	Ref<StreamPeerTLS> tls;
	if (!tls_handshaking) {
		tls = StreamPeerTLS::create();
		Ref<StreamPeer> base;
		base = tcp_peer;
		if (tls.is_null() || tls->connect_to_stream(base, conn_host, tls_options) != OK) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		connection = tls;
		tls_handshaking = true;
	} else {
		tls = connection;
		if (tls.is_null()) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		tls->poll();
	}
	switch (tls->get_status()) {
	case StreamPeerTLS::STATUS_CONNECTED:
		tls_handshaking = false;
		address_candidates.clear();
		status = STATUS_CONNECTED;
		return OK;
	case StreamPeerTLS::STATUS_HANDSHAKING:
		return OK;
	default:
		close();
		status = STATUS_TLS_HANDSHAKE_ERROR;
		return ERR_CANT_CONNECT;
	}
}

PackedByteArray HTTPClientTCP::_read_chunked(Error &r_err) {
	PackedByteArray ret;
	while (true) {
		if (in_trailer || chunk_remaining == 0) {
			// Trailer lines and size lines come one byte at a time.
			uint8_t byte = 0;
			int received = 0;
			r_err = _get_http_data(&byte, 1, received);
			if (received == 0) {
				break;
			}
			chunk_buffer.push_back(byte);
		}

		if (in_trailer) {
			if (ends_with_bytes(chunk_buffer, "\r\n", 2)) {
				const bool final_line = chunk_buffer.size() == 2;
				chunk_buffer.clear();
				if (final_line) {
					in_trailer = false;
					status = STATUS_CONNECTED;
					break;
				}
			}
			continue;
		}

		if (chunk_remaining == 0) {
			if (chunk_buffer.size() > MAX_CHUNK_LINE) {
				ERR_PRINT("HTTP Invalid chunk hex len");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			if (chunk_buffer.size() > 2 && ends_with_bytes(chunk_buffer, "\r\n", 2)) {
				int64_t length = 0;
				for (int64_t i = 0; i < chunk_buffer.size() - 2; i++) {
					const char32_t c = chunk_buffer[i];
					int digit;
					if (c >= '0' && c <= '9') {
						digit = c - '0';
					} else if (c >= 'a' && c <= 'f') {
						digit = c - 'a' + 10;
					} else if (c >= 'A' && c <= 'F') {
						digit = c - 'A' + 10;
					} else {
						ERR_PRINT("HTTP Chunk len not in hex!!");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
					length = length * 16 + digit;
					if (length > MAX_CHUNK_SIZE) {
						ERR_PRINT("HTTP Chunk too big!! >16mb");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
				}
				if (length == 0) {
					in_trailer = true;
					chunk_buffer.clear();
					break;
				}
				chunk_remaining = int(length) + 2;
				chunk_buffer.resize(chunk_remaining);
			}
			continue;
		}

		int received = 0;
		r_err = _get_http_data(chunk_buffer.ptrw() + chunk_buffer.size() - chunk_remaining, chunk_remaining, received);
		if (received <= 0) {
			break;
		}
		chunk_remaining -= received;
		if (chunk_remaining == 0) {
			if (!ends_with_bytes(chunk_buffer, "\r\n", 2)) {
				ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			ret.resize(chunk_buffer.size() - 2);
			memcpy(ret.ptrw(), chunk_buffer.ptr(), ret.size());
			chunk_buffer.clear();
		}
		break;
	}
	return ret;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

	Error err = OK;
	PackedByteArray ret;
	if (chunked) {
		ret = _read_chunked(err);
	} else {
		int to_read = int(read_until_close ? read_chunk_size : MIN(body_remaining, int64_t(read_chunk_size)));
		ret.resize(to_read);
		int offset = 0;
		while (to_read > 0) {
			int received = 0;
			err = _get_http_data(ret.ptrw() + offset, to_read, received);
			if (received <= 0) {
				break;
			}
			if (!read_until_close) {
				body_remaining -= received;
			}
			to_read -= received;
			offset += received;
			if (err != OK) {
				break;
			}
		}
		ret.resize(offset);
	}

	if (err != OK) {
		close();
		status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	} else if (body_remaining == 0 && !chunked && !read_until_close) {
		status = STATUS_CONNECTED;
	}
	return ret;
}
