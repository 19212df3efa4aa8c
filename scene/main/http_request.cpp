#include "scene/main/http_request.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "scene/main/timer.h"

HTTPRequest::HTTPRequest() {
	client = Ref<HTTPClient>(HTTPClient::create());
	tls_options = TLSOptions::client();
	timeout_timer = memnew(Timer);
	timeout_timer->set_one_shot(true);
	timeout_timer->set_ignore_time_scale(true);
	timeout_timer->connect(SNAME("timeout"), callable_mp(this, &HTTPRequest::_on_timeout));
	add_child(timeout_timer);
}

HTTPRequest::~HTTPRequest() {
	quit_requested.store(true);
	if (request_thread.is_started()) {
		request_thread.wait_to_finish();
	}
}

Error HTTPRequest::_parse_url(const String &p_url) {
	use_tls = false;
	request_path = "";
	port = 80;
	request_sent = false;
	head_received = false;
	expected_body_size = -1;
	body.clear();
	downloaded_bytes.store(0);
	decoded_body_size.store(0);
	redirect_count = 0;

	String scheme;
	String fragment;
	const Error err = p_url.parse_url(scheme, host, port, request_path, fragment);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing URL: '%s'.", p_url));
	if (scheme == "https://") {
		use_tls = true;
	} else if (scheme != "http://") {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Invalid URL scheme: '%s'.", scheme));
	}
	if (port == 0) {
		port = use_tls ? 443 : 80;
	}
	if (request_path.is_empty()) {
		request_path = "/";
	}
	return OK;
}

Error HTTPRequest::_start_connection() {
	return client->connect_to_host(host, port, use_tls ? tls_options : Ref<TLSOptions>());
}

bool HTTPRequest::_headers_contain(const Vector<String> &p_headers, const String &p_name) {
	const String name = p_name.to_lower();
	for (const String &line : p_headers) {
		if (line.strip_edges().to_lower().begins_with(name)) {
			return true;
		}
	}
	return false;
}

Error HTTPRequest::request(const String &p_url, const Vector<String> &p_custom_headers, HTTPClient::Method p_method, const String &p_request_data) {
	// UTF-8 without a terminating zero.
	const Vector<uint8_t> raw = p_request_data.is_empty() ? Vector<uint8_t>() : Vector<uint8_t>(p_request_data.to_utf8_buffer());
	return request_raw(p_url, p_custom_headers, p_method, raw);
}

Error HTTPRequest::request_raw(const String &p_url, const Vector<String> &p_custom_headers, HTTPClient::Method p_method, const Vector<uint8_t> &p_request_data_raw) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(requesting, ERR_BUSY, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");
	if (timeout > 0) {
		timeout_timer->stop();
		timeout_timer->start(timeout);
	}
	method = p_method;
	const Error err = _parse_url(p_url);
	if (err != OK) {
		return err;
	}
	custom_headers = p_custom_headers;
	if (accept_gzip && !_headers_contain(custom_headers, "Accept-Encoding")) {
		custom_headers.push_back("Accept-Encoding: gzip, deflate");
	}
	request_body = p_request_data_raw;
	requesting = true;

	if (use_threads.load()) {
		quit_requested.store(false);
		client->set_blocking_mode(true);
		request_thread.start(&HTTPRequest::_request_thread_loop, this);
		return OK;
	}
	client->set_blocking_mode(false);
	if (_start_connection() != OK) {
		_queue_completion(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return ERR_CANT_CONNECT;
	}
	set_process_internal(true);
	return OK;
}

void HTTPRequest::_request_thread_loop(void *p_userdata) {
	HTTPRequest *self = static_cast<HTTPRequest *>(p_userdata);
	if (self->_start_connection() != OK) {
		self->_queue_completion(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return;
	}
	while (!self->quit_requested.load()) {
		if (self->_update_connection()) {
			break;
		}
		if (OS *os = OS::get_singleton()) {
			os->delay_usec(1);
		}
	}
}

void HTTPRequest::cancel_request() {
	timeout_timer->stop();
	if (!requesting) {
		return;
	}
	if (use_threads.load()) {
		quit_requested.store(true);
		if (request_thread.is_started()) {
			request_thread.wait_to_finish();
		}
	} else {
		set_process_internal(false);
	}
	download_handle.unref();
	decompressor.unref();
	client->close();
	body.clear();
	head_received = false;
	response_code = -1;
	request_sent = false;
	requesting = false;
}

void HTTPRequest::_queue_completion(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	MessageQueue::get_current_queue()->push_callable(callable_mp(this, &HTTPRequest::_finish_request), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_finish_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	cancel_request();
	emit_signal(SNAME("request_completed"), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_on_timeout() {
	cancel_request();
	_queue_completion(RESULT_TIMEOUT, 0, PackedStringArray(), PackedByteArray());
}

void HTTPRequest::_notification(int p_what) {
	if (p_what == NOTIFICATION_INTERNAL_PROCESS) {
		if (use_threads.load()) {
			return;
		}
		if (_update_connection()) {
			set_process_internal(false);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (requesting) {
			cancel_request();
		}
	}
}

// --- Setters -------------------------------------------------------------------------------

HTTPClient::Status HTTPRequest::get_http_client_status() const {
	return client->get_status();
}

void HTTPRequest::set_use_threads(bool p_use) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	use_threads.store(p_use);
}

void HTTPRequest::set_download_file(const String &p_file) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	download_file = p_file;
}

void HTTPRequest::set_download_chunk_size(int p_chunk_size) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	client->set_read_chunk_size(p_chunk_size);
}

int HTTPRequest::get_download_chunk_size() const {
	return client->get_read_chunk_size();
}

void HTTPRequest::set_body_size_limit(int p_bytes) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	body_size_limit = p_bytes;
}

void HTTPRequest::set_timeout(double p_timeout) {
	ERR_FAIL_COND(p_timeout < 0);
	timeout = p_timeout;
}

void HTTPRequest::set_http_proxy(const String &p_host, int p_port) {
	client->set_http_proxy(p_host, p_port);
}

void HTTPRequest::set_https_proxy(const String &p_host, int p_port) {
	client->set_https_proxy(p_host, p_port);
}

void HTTPRequest::set_tls_options(const Ref<TLSOptions> &p_options) {
	ERR_FAIL_COND(p_options.is_null() || p_options->is_server());
	tls_options = p_options;
}

void HTTPRequest::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("request", "url", "custom_headers", "method", "request_data"), &HTTPRequest::request, Vector<String>(), HTTPClient::METHOD_GET, String());
	ClassDB::bind_method(D_METHOD("request_raw", "url", "custom_headers", "method", "request_data_raw"), &HTTPRequest::request_raw, Vector<String>(), HTTPClient::METHOD_GET, Vector<uint8_t>());
	ClassDB::bind_method(D_METHOD("cancel_request"), &HTTPRequest::cancel_request);
	ClassDB::bind_method(D_METHOD("set_tls_options", "client_options"), &HTTPRequest::set_tls_options);
	ClassDB::bind_method(D_METHOD("get_http_client_status"), &HTTPRequest::get_http_client_status);
	ClassDB::bind_method(D_METHOD("set_use_threads", "enable"), &HTTPRequest::set_use_threads);
	ClassDB::bind_method(D_METHOD("is_using_threads"), &HTTPRequest::is_using_threads);
	ClassDB::bind_method(D_METHOD("set_accept_gzip", "enable"), &HTTPRequest::set_accept_gzip);
	ClassDB::bind_method(D_METHOD("is_accepting_gzip"), &HTTPRequest::is_accepting_gzip);
	ClassDB::bind_method(D_METHOD("set_body_size_limit", "bytes"), &HTTPRequest::set_body_size_limit);
	ClassDB::bind_method(D_METHOD("get_body_size_limit"), &HTTPRequest::get_body_size_limit);
	ClassDB::bind_method(D_METHOD("set_max_redirects", "amount"), &HTTPRequest::set_max_redirects);
	ClassDB::bind_method(D_METHOD("get_max_redirects"), &HTTPRequest::get_max_redirects);
	ClassDB::bind_method(D_METHOD("set_download_file", "path"), &HTTPRequest::set_download_file);
	ClassDB::bind_method(D_METHOD("get_download_file"), &HTTPRequest::get_download_file);
	ClassDB::bind_method(D_METHOD("get_downloaded_bytes"), &HTTPRequest::get_downloaded_bytes);
	ClassDB::bind_method(D_METHOD("get_body_size"), &HTTPRequest::get_body_size);
	ClassDB::bind_method(D_METHOD("set_timeout", "timeout"), &HTTPRequest::set_timeout);
	ClassDB::bind_method(D_METHOD("get_timeout"), &HTTPRequest::get_timeout);
	ClassDB::bind_method(D_METHOD("set_download_chunk_size", "chunk_size"), &HTTPRequest::set_download_chunk_size);
	ClassDB::bind_method(D_METHOD("get_download_chunk_size"), &HTTPRequest::get_download_chunk_size);
	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPRequest::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPRequest::set_https_proxy);

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "download_file", PROPERTY_HINT_FILE), "set_download_file", "get_download_file");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "download_chunk_size", PROPERTY_HINT_RANGE, "256,16777216,suffix:B"), "set_download_chunk_size", "get_download_chunk_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_threads"), "set_use_threads", "is_using_threads");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "accept_gzip"), "set_accept_gzip", "is_accepting_gzip");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "body_size_limit", PROPERTY_HINT_RANGE, "-1,2000000000,suffix:B"), "set_body_size_limit", "get_body_size_limit");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_redirects", PROPERTY_HINT_RANGE, "-1,64"), "set_max_redirects", "get_max_redirects");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "timeout", PROPERTY_HINT_RANGE, "0,3600,0.1,or_greater,suffix:s"), "set_timeout", "get_timeout");

	ClassDB::add_signal(cls, MethodInfo("request_completed", PropertyInfo(Variant::INT, "result"), PropertyInfo(Variant::INT, "response_code"), PropertyInfo(Variant::PACKED_STRING_ARRAY, "headers"), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "body")));

	const char *const results[] = {"RESULT_SUCCESS", "RESULT_CHUNKED_BODY_SIZE_MISMATCH", "RESULT_CANT_CONNECT", "RESULT_CANT_RESOLVE", "RESULT_CONNECTION_ERROR", "RESULT_TLS_HANDSHAKE_ERROR", "RESULT_NO_RESPONSE", "RESULT_BODY_SIZE_LIMIT_EXCEEDED", "RESULT_BODY_DECOMPRESS_FAILED", "RESULT_REQUEST_FAILED", "RESULT_DOWNLOAD_FILE_CANT_OPEN", "RESULT_DOWNLOAD_FILE_WRITE_ERROR", "RESULT_REDIRECT_LIMIT_REACHED", "RESULT_TIMEOUT"};
	for (int i = 0; i <= RESULT_TIMEOUT; i++) {
		ClassDB::bind_integer_constant(cls, "Result", results[i], i);
	}
}
