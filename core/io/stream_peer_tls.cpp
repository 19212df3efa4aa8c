#include "core/io/stream_peer_tls.h"

StreamPeerTLS::CreateFunc StreamPeerTLS::create_func = nullptr;

Ref<StreamPeerTLS> StreamPeerTLS::create() {
	return create_func ? Ref<StreamPeerTLS>(create_func()) : Ref<StreamPeerTLS>();
}
