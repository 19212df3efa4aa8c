#include "scene/main/http_request.h"

#include "tests/core/io/test_python_peer.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/scene/scene_test_utils.h"

#include <chrono>

namespace {

// Records the completion of a request.
class CompletionSink : public Object {
	VNCLASS(CompletionSink, Object);

public:
	int calls = 0;
	int result = -1;
	int code = 0;
	PackedStringArray headers;
	std::string body;
	void on_completed(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
		calls++;
		result = p_result;
		code = p_code;
		headers = p_headers;
		body.assign(reinterpret_cast<const char *>(p_body.ptr()), p_body.size());
	}

protected:
	static void _bind_methods() {}
};

class HTTPRequestTest : public SceneTreeFixture {
protected:
	TestOS os;
	PythonPeer python{"scene/main/peers/http_request_peer.py", {}};
	std::string port;
	CompletionSink sink;

	void SetUp() override {
		SceneTreeFixture::SetUp();
		ASSERT_TRUE(python.started());
		port = python.read_line();
		ASSERT_FALSE(port.empty());
	}
	String url(const char *p_path) const { return String("http://127.0.0.1:") + port.c_str() + p_path; }
	HTTPRequest *make_request() {
		HTTPRequest *request = memnew(HTTPRequest);
		request->connect("request_completed", callable_mp(&sink, &CompletionSink::on_completed));
		root()->add_child(request);
		return request;
	}
	// Runs frames until the completion arrives (or 20 s pass).
	void run_until_done() {
		const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (sink.calls == 0 && std::chrono::steady_clock::now() < give_up) {
			tree->process(0.001);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
};

std::string expected_text() {
	std::string text;
	for (int i = 0; i < 50; i++) {
		text += "compressed body ";
	}
	return text;
}

TEST_F(HTTPRequestTest, ResponsesArriveDecodedInBothDrivingModes) {
	const struct {
		const char *path;
		int result;
		int code;
		std::string body;
	} cases[] = {
	    {"/plain", HTTPRequest::RESULT_SUCCESS, 200, "hello"},
	    {"/r301", HTTPRequest::RESULT_SUCCESS, 200, "hello"},
	    {"/r302", HTTPRequest::RESULT_SUCCESS, 200, "hello"},
	    {"/chain/8", HTTPRequest::RESULT_SUCCESS, 200, "hello"},
	    {"/chain/9", HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED, 302, ""},
	    {"/gzip", HTTPRequest::RESULT_SUCCESS, 200, expected_text()},
	    {"/deflate", HTTPRequest::RESULT_SUCCESS, 200, expected_text()},
	    {"/chunked", HTTPRequest::RESULT_SUCCESS, 200, "first|" + std::string(3000, 'x') + "|last"},
	    {"/big", HTTPRequest::RESULT_SUCCESS, 200, std::string(2000, 'b')},
	};
	for (const bool threaded : {false, true}) {
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.path) + (threaded ? " threaded" : " polled"));
			HTTPRequest *request = make_request();
			request->set_use_threads(threaded);
			sink.calls = 0;
			ASSERT_EQ(request->request(url(c.path)), OK);
			run_until_done();
			EXPECT_EQ(sink.calls, 1);
			EXPECT_EQ(sink.result, c.result);
			EXPECT_EQ(sink.code, c.code);
			EXPECT_EQ(sink.body, c.body);
			memdelete(request);
		}
	}
}

TEST_F(HTTPRequestTest, BodySizeLimitsCheckTheAnnouncedAndTheDecodedSize) {
	const struct {
		const char *path;
		int limit;
		int result;
	} cases[] = {
	    {"/big", 1999, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED},
	    {"/big", 2000, HTTPRequest::RESULT_SUCCESS},
	    // Small on the wire, 800 bytes once inflated.
	    {"/gzip", 500, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED},
	    {"/gzip", 800, HTTPRequest::RESULT_SUCCESS},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
		HTTPRequest *request = make_request();
		request->set_body_size_limit(c.limit);
		sink.calls = 0;
		ASSERT_EQ(request->request(url(c.path)), OK);
		run_until_done();
		EXPECT_EQ(sink.result, c.result);
		memdelete(request);
	}
}

TEST_F(HTTPRequestTest, ALengthThatLiesDoesNotCountAsSuccess) {
	HTTPRequest *request = make_request();
	ASSERT_EQ(request->request(url("/lie")), OK);
	run_until_done();
	EXPECT_EQ(sink.calls, 1);
	EXPECT_NE(sink.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_TRUE(sink.body.empty());
}

TEST_F(HTTPRequestTest, RedirectsKeepCredentialsOnlyOnTheSameOrigin) {
	Vector<String> headers;
	headers.push_back("Authorization: Bearer secret");
	const struct {
		const char *path;
		HTTPClient::Method method;
		std::string body;
	} cases[] = {
	    // Same server, same name: the caller's headers stand.
	    {"/echo", HTTPClient::METHOD_GET, "GET Bearer secret"},
	    // Another host name: the credentials stay behind.
	    {"/cross", HTTPClient::METHOD_GET, "GET none"},
	    // A POST redirected by 302 comes back as GET without its auth line.
	    {"/cross", HTTPClient::METHOD_POST, "GET none"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		HTTPRequest *request = make_request();
		sink.calls = 0;
		ASSERT_EQ(request->request(url(c.path), headers, c.method, "x=1"), OK);
		run_until_done();
		EXPECT_EQ(sink.result, HTTPRequest::RESULT_SUCCESS);
		EXPECT_EQ(sink.body, c.body);
		memdelete(request);
	}
}

TEST_F(HTTPRequestTest, BadRequestsAreRefusedWithTheirReports) {
	HTTPRequest outside;
	ErrorCapture capture;
	EXPECT_EQ(outside.request(url("/plain")), ERR_UNCONFIGURED);
	HTTPRequest *request = make_request();
	EXPECT_EQ(request->request("ftp://127.0.0.1/x"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(request->request(url("/plain")), OK);
	EXPECT_EQ(request->request(url("/plain")), ERR_BUSY);
	request->set_use_threads(true);
	request->set_timeout(-1);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_inside_tree()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.reports[1].message, "Invalid URL scheme: 'ftp://'.");
	EXPECT_EQ(capture.reports[2].message, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");
	EXPECT_EQ(capture.reports[3].error, "Condition \"get_http_client_status() != HTTPClient::STATUS_DISCONNECTED\" is true.");
	EXPECT_EQ(capture.reports[4].error, "Condition \"p_timeout < 0\" is true.");
	run_until_done();
	EXPECT_EQ(sink.result, HTTPRequest::RESULT_SUCCESS);
	// Cancelling emits nothing.
	sink.calls = 0;
	ASSERT_EQ(request->request(url("/big")), OK);
	request->cancel_request();
	for (int i = 0; i < 5; i++) {
		tree->process(0.001);
	}
	EXPECT_EQ(sink.calls, 0);
}

} // namespace
