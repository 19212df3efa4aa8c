#include "core/io/stream_peer_extension.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"

namespace {

// A "complete" transfer whose override wrote a smaller count than asked is
// a short transfer; a count left unwritten (a script cannot write one) is
// taken on trust.
constexpr int COUNT_UNWRITTEN = -1;

Error check_complete(Error p_err, int p_done, int p_bytes, const char *p_what) {
	if (p_err != OK || p_done == COUNT_UNWRITTEN || p_done >= p_bytes) {
		return p_err;
	}
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("%s moved %d of %d bytes but answered OK.", p_what, p_done, p_bytes));
}

} // namespace

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	int sent = COUNT_UNWRITTEN;
	Error err = FAILED;
	if (_vnvirtual__put_data_call(p_data, p_bytes, &sent, err)) {
		return check_complete(err, sent, p_bytes, "_put_data");
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_put_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	Error err = FAILED;
	if (_vnvirtual__put_partial_data_call(p_data, p_bytes, &r_sent, err)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_put_partial_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = COUNT_UNWRITTEN;
	Error err = FAILED;
	if (_vnvirtual__get_data_call(p_buffer, p_bytes, &received, err)) {
		return check_complete(err, received, p_bytes, "_get_data");
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_get_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	Error err = FAILED;
	if (_vnvirtual__get_partial_data_call(p_buffer, p_bytes, &r_received, err)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_get_partial_data is unimplemented!");
	return FAILED;
}

int StreamPeerExtension::get_available_bytes() const {
	int available = 0;
	_vnvirtual__get_available_bytes_call(available);
	return available;
}

namespace {

// The hook's description with the pointee types named for extensions.
MethodInfo data_hook_info(const MethodInfo &p_info, const char *p_data_type) {
	MethodInfo info = p_info;
	info.arguments.write[0].hint_string = p_data_type;
	info.arguments.write[2].hint_string = "int32_t";
	return info;
}

} // namespace

void StreamPeerExtension::_bind_methods() {
	const StringName self = get_class_static();
	typedef VirtualHook<Error(const uint8_t *, int, int *)> PutHook;
	typedef VirtualHook<Error(uint8_t *, int, int *)> GetHook;
	ClassDB::add_virtual_method(self, data_hook_info(PutHook::method_info("_put_data", false, false), "const uint8_t"));
	ClassDB::add_virtual_method(self, data_hook_info(PutHook::method_info("_put_partial_data", false, false), "const uint8_t"));
	ClassDB::add_virtual_method(self, data_hook_info(GetHook::method_info("_get_data", false, false), "uint8_t"));
	ClassDB::add_virtual_method(self, data_hook_info(GetHook::method_info("_get_partial_data", false, false), "uint8_t"));
	ClassDB::add_virtual_method(self, VirtualHook<int()>::method_info("_get_available_bytes", true, true));
}
