#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer_extension.h"

#include "core/object/class_db.h"
#include "tests/scene/scene_test_utils.h"

namespace {

std::vector<uint8_t> encode(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, nullptr, len, false), OK);
	std::vector<uint8_t> out(len);
	int written = 0;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, out.data(), written, false), OK);
	EXPECT_EQ(written, len);
	return out;
}

TEST(MultiplayerCodecTest, BooleansAndIntegersTakeTheNarrowestForm) {
	const struct {
		Variant value;
		std::vector<uint8_t> bytes;
	} cases[] = {
	    {false, {0x01}},
	    {true, {0x81}},
	    {0, {0x02, 0x00}},
	    {5, {0x02, 0x05}},
	    {-1, {0x02, 0xFF}},
	    {-128, {0x02, 0x80}},
	    {128, {0x42, 0x80, 0x00}},
	    {-129, {0x42, 0x7F, 0xFF}},
	    {300, {0x42, 0x2C, 0x01}},
	    {32768, {0x82, 0x00, 0x80, 0x00, 0x00}},
	    {-70000, {0x82, 0x90, 0xEE, 0xFE, 0xFF}},
	    {int64_t(2147483648LL), {0xC2, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
	    {int64_t(-2147483649LL), {0xC2, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(u8(String(c.value)));
		EXPECT_EQ(encode(c.value), c.bytes);
		Variant back;
		int consumed = 0;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, c.bytes.data(), int(c.bytes.size()), &consumed, false), OK);
		EXPECT_EQ(consumed, int(c.bytes.size()));
		EXPECT_EQ(back.get_type(), c.value.get_type());
		EXPECT_EQ(back, c.value);
	}
	// Bit 6 of a boolean is ignored.
	const uint8_t odd_true = 0xC1;
	Variant value;
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(value, &odd_true, 1, nullptr, false), OK);
	EXPECT_EQ(value, Variant(true));
}

TEST(MultiplayerCodecTest, OtherTypesCarryTheirTypeCodeInByteZero) {
	const Variant values[] = {Variant(), Variant(1.5), Variant("hi"), Variant(Vector2(1, 2)), Variant(PackedByteArray())};
	for (const Variant &v : values) {
		SCOPED_TRACE(Variant::get_type_name(v.get_type()).utf8().get_data());
		const std::vector<uint8_t> bytes = encode(v);
		ASSERT_FALSE(bytes.empty());
		EXPECT_EQ(bytes[0], uint8_t(v.get_type()));
		Variant back;
		int consumed = 0;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, bytes.data(), int(bytes.size()), &consumed, false), OK);
		EXPECT_EQ(consumed, int(bytes.size()));
		EXPECT_EQ(back, v);
	}
}

TEST(MultiplayerCodecTest, ShortOrUnknownInputIsRefusedWithItsReport) {
	const struct {
		std::vector<uint8_t> bytes;
		const char *report;
	} cases[] = {
	    {{}, "Condition \"len < 1\" is true. Returning: ERR_INVALID_DATA"},
	    {{0x02}, "Condition \"len < 1\" is true. Returning: ERR_INVALID_DATA"},
	    {{0x42, 0x2C}, "Condition \"len < 2\" is true. Returning: ERR_INVALID_DATA"},
	    {{0x82, 1, 2, 3}, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA"},
	    {{0xC2, 1, 2, 3, 4, 5, 6, 7}, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA"},
	    {{39}, "Condition \"type >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA"},
	    {{63}, "Condition \"type >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.report);
		ErrorCapture capture;
		Variant value = "unchanged";
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(value, c.bytes.data(), int(c.bytes.size()), nullptr, false), ERR_INVALID_DATA);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.report);
		EXPECT_EQ(value, Variant("unchanged"));
	}
}

TEST(MultiplayerCodecTest, ListsConcatenateValuesAndALoneByteArrayMayTravelRaw) {
	PackedByteArray raw_bytes;
	raw_bytes.push_back(9);
	raw_bytes.push_back(8);
	const Variant raw_value = raw_bytes;
	const Variant *one[] = {&raw_value};
	bool raw = false;
	int len = -1;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, nullptr, len, &raw), OK);
	EXPECT_TRUE(raw);
	EXPECT_EQ(len, 2);
	uint8_t out[16] = {};
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, out, len, &raw), OK);
	EXPECT_EQ(out[0], 9);
	EXPECT_EQ(out[1], 8);
	// Without the raw flag the array is tagged.
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, out, len, nullptr), OK);
	EXPECT_EQ(out[0], 0x1D);

	Vector<Variant> decoded;
	decoded.resize(1);
	int consumed = 0;
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(decoded, raw_bytes.ptr(), 2, consumed, true), OK);
	EXPECT_EQ(decoded[0], raw_value);
	EXPECT_EQ(consumed, 2);

	// No values: raw, nothing written.
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(nullptr, 0, nullptr, len, &raw), OK);
	EXPECT_TRUE(raw);
	EXPECT_EQ(len, 0);
	Vector<Variant> none;
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(none, nullptr, 0, consumed, true), OK);

	const Variant a = true, b = 300, c = "x";
	const Variant *three[] = {&a, &b, &c};
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(three, 3, nullptr, len, &raw), OK);
	std::vector<uint8_t> packet(len + 2, 0xEE);
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(three, 3, packet.data(), len, &raw), OK);
	EXPECT_EQ(packet[0], 0x81);
	EXPECT_EQ(packet[1], 0x42);
	Vector<Variant> back;
	back.resize(3);
	// Trailing bytes are left for the caller.
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(back, packet.data(), int(packet.size()), consumed, false), OK);
	EXPECT_EQ(consumed, len);
	EXPECT_EQ(back[2], Variant("x"));

	ErrorCapture capture;
	back.resize(3);
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(back, packet.data(), 4, consumed, false), ERR_INVALID_DATA);
	Vector<Variant> two;
	two.resize(2);
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(two, packet.data(), 4, consumed, true), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"r_len >= p_len\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(capture.reports[0].message, "Invalid packet received. Size too small.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_raw && argc != 1\" is true. Returning: ERR_INVALID_DATA");
}

TEST(MultiplayerApiTest, TheDefaultInterfaceWithoutAModuleIsAnInertExtension) {
	EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	ASSERT_TRUE(api.is_valid());
	EXPECT_TRUE(api->is_class("MultiplayerAPIExtension"));
	EXPECT_TRUE(api->is_server());
	EXPECT_FALSE(api->has_multiplayer_peer());
	EXPECT_EQ(api->poll(), OK);
	EXPECT_EQ(api->get_remote_sender_id(), 0);
	EXPECT_TRUE(api->get_peer_ids().is_empty());
	EXPECT_EQ(api->object_configuration_add(nullptr, Variant()), ERR_UNAVAILABLE);
	EXPECT_EQ(api->object_configuration_remove(nullptr, Variant()), ERR_UNAVAILABLE);
	EXPECT_EQ(api->rpcp(nullptr, 1, "f", nullptr, 0), ERR_UNAVAILABLE);
	api->set_multiplayer_peer(Ref<MultiplayerPeer>(memnew(OfflineMultiplayerPeer)));
	EXPECT_FALSE(api->has_multiplayer_peer());
}

TEST(MultiplayerApiTest, OnlyMultiplayerClassesCanBeTheDefault) {
	const char *refused[] = {"Node", "NoSuchClass"};
	for (const char *name : refused) {
		SCOPED_TRACE(name);
		ErrorCapture capture;
		MultiplayerAPI::set_default_interface(name);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!ClassDB::is_parent_class(p_interface, MultiplayerAPI::get_class_static())\" is true.");
		EXPECT_EQ(capture.reports[0].message, std::string("Can't make ") + name + " the default multiplayer interface since it does not extend MultiplayerAPI.");
		EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	}
	// The abstract base is accepted but cannot be made.
	{
		ErrorCapture capture;
		MultiplayerAPI::set_default_interface("MultiplayerAPI");
		EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName("MultiplayerAPI"));
		EXPECT_TRUE(MultiplayerAPI::create_default_interface().is_null());
	}
	MultiplayerAPI::set_default_interface("MultiplayerAPIExtension");
	EXPECT_TRUE(MultiplayerAPI::create_default_interface().is_valid());
}

TEST(MultiplayerPeerTest, OfflinePeerIsALoneConnectedServer) {
	Ref<MultiplayerPeer> peer(memnew(OfflineMultiplayerPeer));
	EXPECT_EQ(peer->get_unique_id(), 1);
	EXPECT_TRUE(peer->is_server());
	EXPECT_EQ(peer->get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	EXPECT_EQ(peer->get_transfer_channel(), 0);
	EXPECT_FALSE(peer->is_refusing_new_connections());
	EXPECT_FALSE(peer->is_server_relay_supported());
	peer->set_transfer_mode(MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	EXPECT_EQ(peer->get_packet_mode(), MultiplayerPeer::TRANSFER_MODE_RELIABLE);
	peer->set_transfer_channel(300);
	EXPECT_EQ(peer->get_transfer_channel(), 300);
	const uint8_t *buffer = reinterpret_cast<const uint8_t *>(1);
	int size = 5;
	EXPECT_EQ(peer->get_packet(&buffer, size), OK);
	EXPECT_EQ(buffer, nullptr);
	EXPECT_EQ(size, 0);
	for (int i = 0; i < 1000; i++) {
		const uint32_t id = peer->generate_unique_id();
		ASSERT_GE(id, 2u);
		ASSERT_LE(id, 2147483647u);
	}
	// Scripts reach the disconnect with its default; is_server stays native.
	EXPECT_FALSE(ClassDB::has_method("MultiplayerPeer", "is_server"));
	EXPECT_TRUE(ClassDB::has_method("MultiplayerPeer", "get_unique_id"));
}

} // namespace

namespace {

TEST(MultiplayerPeerExtensionTest, MissingHooksFallBackAndReportOnce) {
	Ref<MultiplayerPeerExtension> peer(memnew(MultiplayerPeerExtension));
	const uint8_t *buffer = nullptr;
	int size = 0;
	uint8_t bytes[3] = {1, 2, 3};
	ErrorCapture capture;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->put_packet(bytes, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->put_packet(bytes, 3), FAILED);
	EXPECT_EQ(peer->put_packet(bytes, 3), FAILED);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "MultiplayerPeerExtension::_get_packet_native is unimplemented!");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_buffer_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[2].error, "MultiplayerPeerExtension::_put_packet_native is unimplemented!");

	// The refuse flag falls back to the base body; relay to false.
	peer->set_refuse_new_connections(true);
	EXPECT_TRUE(peer->is_refusing_new_connections());
	EXPECT_FALSE(peer->is_server_relay_supported());

	// Required hooks report once each and answer zero.
	ErrorCapture required;
	peer->set_transfer_channel(5);
	EXPECT_EQ(peer->get_transfer_channel(), 0);
	EXPECT_EQ(peer->get_transfer_channel(), 0);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	ASSERT_EQ(required.count(), 3u);
	EXPECT_EQ(required.reports[0].error, "Required virtual method MultiplayerPeerExtension::_set_transfer_channel must be overridden before calling.");
	EXPECT_EQ(required.reports[1].error, "Required virtual method MultiplayerPeerExtension::_get_transfer_channel must be overridden before calling.");
	EXPECT_EQ(required.reports[2].error, "Required virtual method MultiplayerPeerExtension::_get_transfer_mode must be overridden before calling.");
}

} // namespace
