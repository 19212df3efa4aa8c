#include "core/io/http_client.h"

#include "core/io/http_client_tcp.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

#include <iterator>

const char *HTTPClient::_methods[METHOD_MAX] = {
    "GET",
    "HEAD",
    "POST",
    "PUT",
    "DELETE",
    "OPTIONS",
    "TRACE",
    "CONNECT",
    "PATCH",
};

HTTPClient *HTTPClient::create() {
	return memnew(HTTPClientTCP);
}

Object *HTTPClient::_create_custom_instance(bool p_notify_postinitialize) {
	HTTPClientTCP *client = ::new ("") HTTPClientTCP;
	client->initialize();
	if (p_notify_postinitialize) {
		client->postinitialize_tail();
	}
	return client;
}

PackedStringArray HTTPClient::get_response_headers_array() {
	List<String> lines;
	get_response_headers(&lines);
	PackedStringArray result;
	for (const String &line : lines) {
		result.push_back(line);
	}
	return result;
}

Dictionary HTTPClient::get_response_headers_as_dictionary() {
	List<String> lines;
	get_response_headers(&lines);
	Dictionary result;
	for (const String &line : lines) {
		const int64_t colon = line.find_char(':');
		if (colon == -1) {
			continue;
		}
		result[line.substr(0, colon).strip_edges()] = line.substr(colon + 1).strip_edges();
	}
	return result;
}

String HTTPClient::query_string_from_dict(const Dictionary &p_dict) {
	String query;
	for (const Variant &key : p_dict.keys()) {
		const String encoded_key = String(key).uri_encode();
		const Variant &value = p_dict[key];
		if (value.get_type() == Variant::NIL) {
			query += "&" + encoded_key;
		} else if (value.get_type() == Variant::ARRAY) {
			const Array values = value;
			for (int i = 0; i < values.size(); i++) {
				query += "&" + encoded_key + "=" + String(values[i]).uri_encode();
			}
		} else {
			query += "&" + encoded_key + "=" + String(value).uri_encode();
		}
	}
	return query.is_empty() ? query : query.substr(1);
}

Error HTTPClient::request_text(Method p_method, const String &p_url, const Vector<String> &p_headers, const String &p_body) {
	if (p_body.is_empty()) {
		return request(p_method, p_url, p_headers, nullptr, 0);
	}
	const CharString utf8 = p_body.utf8();
	return request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()));
}

Error HTTPClient::request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers, const Vector<uint8_t> &p_body) {
	return request(p_method, p_url, p_headers, p_body.is_empty() ? nullptr : p_body.ptr(), int(p_body.size()));
}

Error HTTPClient::verify_headers(const Vector<String> &p_headers) const {
	for (int i = 0; i < p_headers.size(); i++) {
		const String &header = p_headers[i];
		ERR_FAIL_COND_V_MSG(header.find_char('\r') != -1 || header.find_char('\n') != -1 || header.find_char(0) != -1, ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: it contains CR, LF or NUL.", i));
		const String sanitized = p_headers[i].strip_edges();
		ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: empty.", i));
		ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
		                    vformat("Invalid HTTP header at index %d: String must contain header-value pair, delimited by ':', but was: '%s'.", i, p_headers[i]));
	}
	return OK;
}

namespace {

struct NamedCode {
	const char *name;
	int value;
};

const NamedCode response_codes[] = {
    {"RESPONSE_CONTINUE", 100},
    {"RESPONSE_SWITCHING_PROTOCOLS", 101},
    {"RESPONSE_PROCESSING", 102},
    {"RESPONSE_OK", 200},
    {"RESPONSE_CREATED", 201},
    {"RESPONSE_ACCEPTED", 202},
    {"RESPONSE_NON_AUTHORITATIVE_INFORMATION", 203},
    {"RESPONSE_NO_CONTENT", 204},
    {"RESPONSE_RESET_CONTENT", 205},
    {"RESPONSE_PARTIAL_CONTENT", 206},
    {"RESPONSE_MULTI_STATUS", 207},
    {"RESPONSE_ALREADY_REPORTED", 208},
    {"RESPONSE_IM_USED", 226},
    {"RESPONSE_MULTIPLE_CHOICES", 300},
    {"RESPONSE_MOVED_PERMANENTLY", 301},
    {"RESPONSE_FOUND", 302},
    {"RESPONSE_SEE_OTHER", 303},
    {"RESPONSE_NOT_MODIFIED", 304},
    {"RESPONSE_USE_PROXY", 305},
    {"RESPONSE_SWITCH_PROXY", 306},
    {"RESPONSE_TEMPORARY_REDIRECT", 307},
    {"RESPONSE_PERMANENT_REDIRECT", 308},
    {"RESPONSE_BAD_REQUEST", 400},
    {"RESPONSE_UNAUTHORIZED", 401},
    {"RESPONSE_PAYMENT_REQUIRED", 402},
    {"RESPONSE_FORBIDDEN", 403},
    {"RESPONSE_NOT_FOUND", 404},
    {"RESPONSE_METHOD_NOT_ALLOWED", 405},
    {"RESPONSE_NOT_ACCEPTABLE", 406},
    {"RESPONSE_PROXY_AUTHENTICATION_REQUIRED", 407},
    {"RESPONSE_REQUEST_TIMEOUT", 408},
    {"RESPONSE_CONFLICT", 409},
    {"RESPONSE_GONE", 410},
    {"RESPONSE_LENGTH_REQUIRED", 411},
    {"RESPONSE_PRECONDITION_FAILED", 412},
    {"RESPONSE_REQUEST_ENTITY_TOO_LARGE", 413},
    {"RESPONSE_REQUEST_URI_TOO_LONG", 414},
    {"RESPONSE_UNSUPPORTED_MEDIA_TYPE", 415},
    {"RESPONSE_REQUESTED_RANGE_NOT_SATISFIABLE", 416},
    {"RESPONSE_EXPECTATION_FAILED", 417},
    {"RESPONSE_IM_A_TEAPOT", 418},
    {"RESPONSE_MISDIRECTED_REQUEST", 421},
    {"RESPONSE_UNPROCESSABLE_ENTITY", 422},
    {"RESPONSE_LOCKED", 423},
    {"RESPONSE_FAILED_DEPENDENCY", 424},
    {"RESPONSE_UPGRADE_REQUIRED", 426},
    {"RESPONSE_PRECONDITION_REQUIRED", 428},
    {"RESPONSE_TOO_MANY_REQUESTS", 429},
    {"RESPONSE_REQUEST_HEADER_FIELDS_TOO_LARGE", 431},
    {"RESPONSE_UNAVAILABLE_FOR_LEGAL_REASONS", 451},
    {"RESPONSE_INTERNAL_SERVER_ERROR", 500},
    {"RESPONSE_NOT_IMPLEMENTED", 501},
    {"RESPONSE_BAD_GATEWAY", 502},
    {"RESPONSE_SERVICE_UNAVAILABLE", 503},
    {"RESPONSE_GATEWAY_TIMEOUT", 504},
    {"RESPONSE_HTTP_VERSION_NOT_SUPPORTED", 505},
    {"RESPONSE_VARIANT_ALSO_NEGOTIATES", 506},
    {"RESPONSE_INSUFFICIENT_STORAGE", 507},
    {"RESPONSE_LOOP_DETECTED", 508},
    {"RESPONSE_NOT_EXTENDED", 510},
    {"RESPONSE_NETWORK_AUTH_REQUIRED", 511},
};

const char *const method_names[] = {"METHOD_GET", "METHOD_HEAD", "METHOD_POST", "METHOD_PUT", "METHOD_DELETE", "METHOD_OPTIONS", "METHOD_TRACE", "METHOD_CONNECT", "METHOD_PATCH", "METHOD_MAX"};
const char *const status_names[] = {"STATUS_DISCONNECTED", "STATUS_RESOLVING", "STATUS_CANT_RESOLVE", "STATUS_CONNECTING", "STATUS_CANT_CONNECT",
                                    "STATUS_CONNECTED", "STATUS_REQUESTING", "STATUS_BODY", "STATUS_CONNECTION_ERROR", "STATUS_TLS_HANDSHAKE_ERROR"};

} // namespace

// Registered without argument names: scripts pass arguments by position.
void HTTPClient::_bind_methods() {
	ClassDB::bind_method(D_METHOD("connect_to_host"), &HTTPClient::connect_to_host, -1, Ref<TLSOptions>());
	ClassDB::bind_method(D_METHOD("set_connection"), &HTTPClient::set_connection);
	ClassDB::bind_method(D_METHOD("get_connection"), &HTTPClient::get_connection);
	ClassDB::bind_method(D_METHOD("request_raw"), &HTTPClient::request_raw);
	ClassDB::bind_method(D_METHOD("request"), &HTTPClient::request_text, String());
	ClassDB::bind_method(D_METHOD("close"), &HTTPClient::close);
	ClassDB::bind_method(D_METHOD("has_response"), &HTTPClient::has_response);
	ClassDB::bind_method(D_METHOD("is_response_chunked"), &HTTPClient::is_response_chunked);
	ClassDB::bind_method(D_METHOD("get_response_code"), &HTTPClient::get_response_code);
	ClassDB::bind_method(D_METHOD("get_response_headers"), &HTTPClient::get_response_headers_array);
	ClassDB::bind_method(D_METHOD("get_response_headers_as_dictionary"), &HTTPClient::get_response_headers_as_dictionary);
	ClassDB::bind_method(D_METHOD("get_response_body_length"), &HTTPClient::get_response_body_length);
	ClassDB::bind_method(D_METHOD("read_response_body_chunk"), &HTTPClient::read_response_body_chunk);
	ClassDB::bind_method(D_METHOD("set_read_chunk_size"), &HTTPClient::set_read_chunk_size);
	ClassDB::bind_method(D_METHOD("get_read_chunk_size"), &HTTPClient::get_read_chunk_size);
	ClassDB::bind_method(D_METHOD("set_blocking_mode"), &HTTPClient::set_blocking_mode);
	ClassDB::bind_method(D_METHOD("is_blocking_mode_enabled"), &HTTPClient::is_blocking_mode_enabled);
	ClassDB::bind_method(D_METHOD("get_status"), &HTTPClient::get_status);
	ClassDB::bind_method(D_METHOD("poll"), &HTTPClient::poll);
	ClassDB::bind_method(D_METHOD("set_http_proxy"), &HTTPClient::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy"), &HTTPClient::set_https_proxy);
	ClassDB::bind_method(D_METHOD("query_string_from_dict"), &HTTPClient::query_string_from_dict);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "blocking_mode_enabled"), "set_blocking_mode", "is_blocking_mode_enabled");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "connection", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_connection", "get_connection");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "read_chunk_size", PROPERTY_HINT_RANGE, "256,16777216"), "set_read_chunk_size", "get_read_chunk_size");

	for (int i = 0; i < int(std::size(method_names)); i++) {
		ClassDB::bind_integer_constant(get_class_static(), "HTTPClient.Method", method_names[i], i);
	}
	for (int i = 0; i < int(std::size(status_names)); i++) {
		ClassDB::bind_integer_constant(get_class_static(), "HTTPClient.Status", status_names[i], i);
	}
	for (const NamedCode &code : response_codes) {
		ClassDB::bind_integer_constant(get_class_static(), "HTTPClient.ResponseCode", code.name, code.value);
	}
}
