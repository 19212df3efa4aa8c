#include "core/io/http_client.h"

#include "core/io/http_client_tcp.h"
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

Error HTTPClient::verify_headers(const Vector<String> &p_headers) const {
	for (int i = 0; i < p_headers.size(); i++) {
		const String sanitized = p_headers[i].strip_edges();
		ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: empty.", i));
		ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
		                    vformat("Invalid HTTP header at index %d: String must contain header-value pair, delimited by ':', but was: '%s'.", i, p_headers[i]));
	}
	return OK;
}
