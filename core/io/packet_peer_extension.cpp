#include "core/io/packet_peer_extension.h"

#include "core/object/class_db.h"

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = FAILED;
	if (_vnvirtual__get_packet_call(r_buffer, &r_buffer_size, err)) {
		return err;
	}
	WARN_PRINT_ONCE("PacketPeerExtension::_get_packet_native is unimplemented!");
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Error err = FAILED;
	if (_vnvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	WARN_PRINT_ONCE("PacketPeerExtension::_put_packet_native is unimplemented!");
	return FAILED;
}

int PacketPeerExtension::get_available_packet_count() const {
	int count = 0;
	_vnvirtual__get_available_packet_count_call(count);
	return count;
}

int PacketPeerExtension::get_max_packet_size() const {
	int size = 0;
	_vnvirtual__get_max_packet_size_call(size);
	return size;
}

void PacketPeerExtension::_bind_methods() {
	const StringName self = get_class_static();
	MethodInfo get_info = VirtualHook<Error(const uint8_t **, int *)>::method_info("_get_packet", false, false);
	get_info.arguments.write[0].hint_string = "const uint8_t *";
	get_info.arguments.write[1].hint_string = "int32_t";
	ClassDB::add_virtual_method(self, get_info);
	MethodInfo put_info = VirtualHook<Error(const uint8_t *, int)>::method_info("_put_packet", false, false);
	put_info.arguments.write[0].hint_string = "const uint8_t";
	ClassDB::add_virtual_method(self, put_info);
	ClassDB::add_virtual_method(self, VirtualHook<int()>::method_info("_get_available_packet_count", true, true));
	ClassDB::add_virtual_method(self, VirtualHook<int()>::method_info("_get_max_packet_size", true, true));
}
