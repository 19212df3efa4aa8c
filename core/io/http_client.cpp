#include "core/io/http_client.h"

#include "core/io/http_client_tcp.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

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

void HTTPClient::_bind_methods() {
	ClassDB::bind_method(D_METHOD("query_string_from_dict", "fields"), &HTTPClient::query_string_from_dict);
	ClassDB::bind_method(D_METHOD("request", "method", "url", "headers", "body"), &HTTPClient::request_text, String());
	ClassDB::bind_method(D_METHOD("request_raw", "method", "url", "headers", "body"), &HTTPClient::request_raw);
}
