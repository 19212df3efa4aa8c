#include "core/io/net_socket.h"

NetSocket::CreateFunc NetSocket::_create = nullptr;

void NetSocket::install_create_func(CreateFunc p_func) {
	ERR_FAIL_COND(_create != nullptr);
	_create = p_func;
}

void NetSocket::remove_create_func() {
	ERR_FAIL_COND(_create == nullptr);
	_create = nullptr;
}

Ref<NetSocket> NetSocket::create() {
	ERR_FAIL_NULL_V_MSG(_create, Ref<NetSocket>(), "Unable to create network socket, platform not supported");
	return Ref<NetSocket>(_create());
}
