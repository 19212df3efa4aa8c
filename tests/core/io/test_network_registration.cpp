// Start-up registration of the network classes scripts reach: HTTPClient is
// made by name as the TCP client with its methods, properties and enums, and
// the IP resolver is published as the engine singleton once it exists.

#include "core/config/engine.h"
#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "tests/core/io/test_net_socket_posix.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_network_registration {

// A call by name, as a script makes it.
Variant call(Object *p_object, const char *p_method, const Variant &p_arg = Variant(), bool p_with_arg = false) {
	const Variant *args[1] = { &p_arg };
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, args, p_with_arg ? 1 : 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

TEST(NetworkRegistrationTest, HTTPClientIsMadeByNameWithItsScriptInterface) {
	TestOS os;
	register_core_types();
	{
		ASSERT_TRUE(ClassDB::can_instantiate("HTTPClient"));
		Ref<RefCounted> made(Object::cast_to<RefCounted>(ClassDB::instantiate("HTTPClient")));
		ASSERT_TRUE(made.is_valid());
		EXPECT_EQ(made->get_class(), "HTTPClient");
		EXPECT_EQ(call(made.ptr(), "get_status"), Variant(int64_t(HTTPClient::STATUS_DISCONNECTED)));
		EXPECT_EQ(made->get("read_chunk_size"), Variant(65536));
		made->set("read_chunk_size", 1024);
		EXPECT_EQ(call(made.ptr(), "get_read_chunk_size"), Variant(1024));
		EXPECT_EQ(call(made.ptr(), "get_response_headers"), Variant(PackedStringArray()));
		EXPECT_EQ(call(made.ptr(), "get_response_headers_as_dictionary"), Variant(Dictionary()));
		Dictionary fields;
		fields["q"] = "x y&z";
		EXPECT_EQ(call(made.ptr(), "query_string_from_dict", fields, true), Variant("q=x%20y%26z"));

		List<MethodInfo> methods;
		ClassDB::get_method_list("HTTPClient", &methods, true);
		EXPECT_EQ(methods.size(), 22);
		const struct {
			const char *name;
			int64_t value;
		} constants[] = {
		    {"METHOD_PATCH", 8},
		    {"METHOD_MAX", 9},
		    {"STATUS_TLS_HANDSHAKE_ERROR", 9},
		    {"RESPONSE_IM_A_TEAPOT", 418},
		    {"RESPONSE_NETWORK_AUTH_REQUIRED", 511},
		};
		for (const auto &c : constants) {
			bool valid = false;
			EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", c.name, &valid), c.value) << c.name;
			EXPECT_TRUE(valid) << c.name;
		}
		EXPECT_EQ(ClassDB::get_integer_constant_enum("HTTPClient", "RESPONSE_OK"), StringName("ResponseCode"));
	}
	unregister_core_types();
}

TEST(NetworkRegistrationTest, TheResolverIsPublishedAsTheIPSingleton) {
	TestOS os;
	Engine engine;
	// The suite may have made the resolver already; otherwise this one is it.
	IP *made = IP::get_singleton() == nullptr ? memnew(TestIP) : nullptr;
	IP *ip = IP::get_singleton();
	ASSERT_NE(ip, nullptr);
	register_core_types();
	EXPECT_TRUE(engine.has_singleton("IP"));
	EXPECT_EQ(engine.get_singleton_object("IP"), ip);
	EXPECT_TRUE(ClassDB::has_method("IP", "resolve_hostname_queue_item"));
	{
		ErrorCapture capture;
		EXPECT_EQ(call(ip, "get_resolve_item_status", IP::RESOLVER_MAX_QUERIES, true), Variant(int64_t(IP::RESOLVER_STATUS_NONE)));
		EXPECT_EQ(capture.count(), 1u);
	}
	unregister_core_types();
	EXPECT_FALSE(engine.has_singleton("IP"));
	if (made != nullptr) {
		memdelete(made);
	}
}

} // namespace test_network_registration
