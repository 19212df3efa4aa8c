// The poll step of HTTPRequest: connection states, the response head with
// redirects and content coding, and the body one client read at a time.

#include "core/io/file_access.h"
#include "scene/main/http_request.h"

namespace {
const PackedStringArray no_headers;
const PackedByteArray no_body;
} // namespace

String HTTPRequest::_find_header_value(const Vector<String> &p_headers, const String &p_name) {
	const String name = p_name.to_lower();
	for (const String &line : p_headers) {
		const int colon = line.find(":");
		if (colon <= 0) {
			continue;
		}
		const String key = line.substr(0, colon).strip_edges().to_lower();
		const String value = line.substr(colon + 1).strip_edges();
		if (key == name && !value.is_empty()) {
			return value;
		}
	}
	return String();
}

Vector<String> HTTPRequest::_filter_redirect_headers() const {
	static const char *const dropped[] = {"content-type:", "content-length:", "content-location:", "content-encoding:", "transfer-encoding:", "connection:", "authorization:"};
	Vector<String> out;
	for (const String &line : custom_headers) {
		const String lower = line.to_lower();
		bool keep = true;
		for (const char *prefix : dropped) {
			if (lower.begins_with(prefix)) {
				keep = false;
				break;
			}
		}
		if (keep) {
			out.push_back(line);
		}
	}
	return out;
}

void HTTPRequest::_drop_credentials() {
	// Credentials were meant for the first origin only.
	Vector<String> out;
	for (const String &line : custom_headers) {
		const String lower = line.strip_edges().to_lower();
		if (!lower.begins_with("authorization:") && !lower.begins_with("cookie:")) {
			out.push_back(line);
		}
	}
	custom_headers = out;
}

bool HTTPRequest::_read_response_head(bool &r_done) {
	if (!client->has_response()) {
		_queue_completion(RESULT_NO_RESPONSE, 0, no_headers, no_body);
		r_done = true;
		return true;
	}
	head_received = true;
	response_code = client->get_response_code();
	List<String> rheaders;
	client->get_response_headers(&rheaders);
	response_headers.clear();
	downloaded_bytes.store(0);
	decoded_body_size.store(0);
	decompressor.unref();
	for (const String &line : rheaders) {
		response_headers.push_back(line);
	}

	if (response_code == 301 || response_code == 302) {
		if (max_redirects >= 0 && redirect_count >= max_redirects) {
			_queue_completion(RESULT_REDIRECT_LIMIT_REACHED, response_code, response_headers, no_body);
			r_done = true;
			return true;
		}
		String new_request;
		for (const String &line : response_headers) {
			if (line.to_lower().begins_with("location: ")) {
				new_request = line.substr(9).strip_edges();
			}
		}
		if (!new_request.is_empty()) {
			client->close();
			const int new_redirs = redirect_count + 1;
			const bool old_tls = use_tls;
			const String old_host = host;
			const int old_port = port;
			if (new_request.begins_with("http")) {
				_parse_url(new_request);
			} else {
				request_path = new_request;
			}
			if (use_tls != old_tls || host != old_host || port != old_port) {
				_drop_credentials();
			}
			if (_start_connection() == OK) {
				request_sent = false;
				head_received = false;
				expected_body_size = -1;
				body.clear();
				downloaded_bytes.store(0);
				decoded_body_size.store(0);
				redirect_count = new_redirs;
				r_done = false;
				if (method != HTTPClient::METHOD_GET && method != HTTPClient::METHOD_HEAD && method != HTTPClient::METHOD_OPTIONS && method != HTTPClient::METHOD_TRACE) {
					method = HTTPClient::METHOD_GET;
					custom_headers = _filter_redirect_headers();
				}
				return true;
			}
		}
	}

	if (accept_gzip) {
		const String coding = _find_header_value(response_headers, "Content-Encoding").to_lower();
		if (coding == "gzip" || coding == "deflate") {
			decompressor = Ref<StreamPeerGZIP>::instantiate();
			decompressor->start_decompression(coding == "deflate", client->get_read_chunk_size());
		}
	}
	return false;
}

bool HTTPRequest::_read_body_chunk() {
	PackedByteArray chunk;
	if (decompressor.is_null()) {
		chunk = client->read_response_body_chunk();
		downloaded_bytes.fetch_add(chunk.size());
	} else {
		const PackedByteArray compressed = client->read_response_body_chunk();
		downloaded_bytes.fetch_add(compressed.size());
		int pos = 0;
		const int total = compressed.size();
		while (pos < total) {
			int taken = 0;
			Error err = decompressor->put_partial_data(compressed.ptr() + pos, total - pos, taken);
			if (err == OK) {
				const int available = decompressor->get_available_bytes();
				if (available > 0) {
					const int before = chunk.size();
					chunk.resize(before + available);
					err = decompressor->get_data(chunk.ptrw() + before, available);
				}
			}
			if (err != OK) {
				_queue_completion(RESULT_BODY_DECOMPRESS_FAILED, response_code, response_headers, no_body);
				return true;
			}
			// Checked inside the loop: a small chunk may inflate to far more.
			if (body_size_limit >= 0 && decoded_body_size.load() + chunk.size() > body_size_limit) {
				_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, no_body);
				return true;
			}
			if (taken == 0) {
				// Bytes past the end of the stream: nothing more to decode.
				break;
			}
			pos += taken;
		}
	}
	decoded_body_size.fetch_add(chunk.size());
	if (body_size_limit >= 0 && decoded_body_size.load() > body_size_limit) {
		_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, no_body);
		return true;
	}
	if (!chunk.is_empty()) {
		if (download_handle.is_valid()) {
			download_handle->store_buffer(chunk.ptr(), chunk.size());
			if (download_handle->get_error() != OK) {
				_queue_completion(RESULT_DOWNLOAD_FILE_WRITE_ERROR, response_code, response_headers, no_body);
				return true;
			}
		} else {
			body.append_array(chunk);
		}
	}
	if ((expected_body_size >= 0 && downloaded_bytes.load() == expected_body_size) || (expected_body_size < 0 && client->get_status() == HTTPClient::STATUS_DISCONNECTED)) {
		_queue_completion(RESULT_SUCCESS, response_code, response_headers, body);
		return true;
	}
	return false;
}

bool HTTPRequest::_update_connection() {
	switch (client->get_status()) {
	case HTTPClient::STATUS_DISCONNECTED:
		_queue_completion(RESULT_CANT_CONNECT, 0, no_headers, no_body);
		return true;
	case HTTPClient::STATUS_RESOLVING:
	case HTTPClient::STATUS_CONNECTING:
	case HTTPClient::STATUS_REQUESTING:
		client->poll();
		return false;
	case HTTPClient::STATUS_CANT_RESOLVE:
		_queue_completion(RESULT_CANT_RESOLVE, 0, no_headers, no_body);
		return true;
	case HTTPClient::STATUS_CANT_CONNECT:
		_queue_completion(RESULT_CANT_CONNECT, 0, no_headers, no_body);
		return true;
	case HTTPClient::STATUS_CONNECTED: {
		if (!request_sent) {
			const Error err = client->request(method, request_path, custom_headers, request_body.is_empty() ? nullptr : request_body.ptr(), request_body.size());
			if (err != OK) {
				_queue_completion(RESULT_CONNECTION_ERROR, 0, no_headers, no_body);
				return true;
			}
			request_sent = true;
			return false;
		}
		if (!head_received) {
			bool done = false;
			if (_read_response_head(done)) {
				return done;
			}
			_queue_completion(RESULT_SUCCESS, response_code, response_headers, no_body);
			return true;
		}
		if (expected_body_size < 0) {
			_queue_completion(RESULT_SUCCESS, response_code, response_headers, body);
		} else {
			_queue_completion(RESULT_CHUNKED_BODY_SIZE_MISMATCH, response_code, response_headers, no_body);
		}
		return true;
	}
	case HTTPClient::STATUS_BODY: {
		if (!head_received) {
			bool done = false;
			if (_read_response_head(done)) {
				return done;
			}
			if (!client->is_response_chunked() && client->get_response_body_length() == 0) {
				_queue_completion(RESULT_SUCCESS, response_code, response_headers, no_body);
				return true;
			}
			expected_body_size = int(client->get_response_body_length());
			if (body_size_limit >= 0 && expected_body_size > body_size_limit) {
				_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, no_body);
				return true;
			}
			if (!download_file.is_empty()) {
				download_handle = FileAccess::open(download_file, FileAccess::WRITE);
				if (download_handle.is_null()) {
					_queue_completion(RESULT_DOWNLOAD_FILE_CANT_OPEN, response_code, response_headers, no_body);
					return true;
				}
			}
		}
		client->poll();
		if (client->get_status() != HTTPClient::STATUS_BODY) {
			return false;
		}
		return _read_body_chunk();
	}
	case HTTPClient::STATUS_CONNECTION_ERROR:
		_queue_completion(RESULT_CONNECTION_ERROR, 0, no_headers, no_body);
		return true;
	case HTTPClient::STATUS_TLS_HANDSHAKE_ERROR:
		_queue_completion(RESULT_TLS_HANDSHAKE_ERROR, 0, no_headers, no_body);
		return true;
	}
	ERR_FAIL_V(false);
}
