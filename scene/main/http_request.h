#pragma once

// A node that runs one HTTP or HTTPS request at a time for scripts and
// reports the outcome through "request_completed". It follows 301 and 302
// redirects, decodes gzip and deflate bodies, can stream the body into a
// file, refuses bodies above a size limit and gives up after a timeout. It
// polls once per frame, or on a thread of its own with a blocking client.

#include "core/crypto/crypto.h"
#include "core/io/file_access.h"
#include "core/io/http_client.h"
#include "core/io/stream_peer_gzip.h"
#include "core/os/thread.h"
#include "scene/main/node.h"

#include <atomic>

class Timer;

class HTTPRequest : public Node {
	VNCLASS(HTTPRequest, Node);

public:
	enum Result {
		RESULT_SUCCESS,
		RESULT_CHUNKED_BODY_SIZE_MISMATCH,
		RESULT_CANT_CONNECT,
		RESULT_CANT_RESOLVE,
		RESULT_CONNECTION_ERROR,
		RESULT_TLS_HANDSHAKE_ERROR,
		RESULT_NO_RESPONSE,
		RESULT_BODY_SIZE_LIMIT_EXCEEDED,
		RESULT_BODY_DECOMPRESS_FAILED,
		RESULT_REQUEST_FAILED,
		RESULT_DOWNLOAD_FILE_CANT_OPEN,
		RESULT_DOWNLOAD_FILE_WRITE_ERROR,
		RESULT_REDIRECT_LIMIT_REACHED,
		RESULT_TIMEOUT,
	};

private:
	bool requesting = false;
	String request_path;
	String host;
	int port = 80;
	Vector<String> custom_headers;
	bool use_tls = false;
	Ref<TLSOptions> tls_options;
	HTTPClient::Method method = HTTPClient::METHOD_GET;
	Vector<uint8_t> request_body;
	bool request_sent = false;
	Ref<HTTPClient> client;
	PackedByteArray body;
	std::atomic<bool> use_threads{false};
	bool accept_gzip = true;
	bool head_received = false;
	int response_code = 0;
	Vector<String> response_headers;
	String download_file;
	Ref<StreamPeerGZIP> decompressor;
	Ref<FileAccess> download_handle;
	int expected_body_size = -1;
	std::atomic<int> downloaded_bytes{0};
	std::atomic<int> decoded_body_size{0};
	int body_size_limit = -1;
	int redirect_count = 0;
	int max_redirects = 8;
	double timeout = 0; // seconds; 0 waits forever
	std::atomic<bool> quit_requested{false};
	Thread request_thread;
	Timer *timeout_timer = nullptr;

	Error _parse_url(const String &p_url);
	Error _start_connection();
	static bool _headers_contain(const Vector<String> &p_headers, const String &p_name);
	void _queue_completion(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void _finish_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void _on_timeout();
	static void _request_thread_loop(void *p_userdata);
	bool _update_connection();
	bool _read_response_head(bool &r_done);
	bool _read_body_chunk();
	static String _find_header_value(const Vector<String> &p_headers, const String &p_name);
	Vector<String> _filter_redirect_headers() const;
	void _drop_credentials();

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	Error request(const String &p_url, const Vector<String> &p_custom_headers = Vector<String>(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const String &p_request_data = String());
	Error request_raw(const String &p_url, const Vector<String> &p_custom_headers = Vector<String>(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const Vector<uint8_t> &p_request_data_raw = Vector<uint8_t>());
	void cancel_request();
	HTTPClient::Status get_http_client_status() const;

	void set_use_threads(bool p_use);
	bool is_using_threads() const { return use_threads.load(); }
	void set_accept_gzip(bool p_gzip) { accept_gzip = p_gzip; }
	bool is_accepting_gzip() const { return accept_gzip; }
	void set_download_file(const String &p_file);
	String get_download_file() const { return download_file; }
	void set_download_chunk_size(int p_chunk_size);
	int get_download_chunk_size() const;
	void set_body_size_limit(int p_bytes);
	int get_body_size_limit() const { return body_size_limit; }
	void set_max_redirects(int p_max) { max_redirects = p_max; }
	int get_max_redirects() const { return max_redirects; }
	void set_timeout(double p_timeout);
	double get_timeout() const { return timeout; }
	int get_downloaded_bytes() const { return downloaded_bytes.load(); }
	int get_body_size() const { return expected_body_size; }
	void set_http_proxy(const String &p_host, int p_port);
	void set_https_proxy(const String &p_host, int p_port);
	void set_tls_options(const Ref<TLSOptions> &p_options);

	HTTPRequest();
	~HTTPRequest() override;
};
