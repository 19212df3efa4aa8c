#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("network/limits/debugger/max_queued_messages")) {
		max_queued_messages = int(settings->get_setting("network/limits/debugger/max_queued_messages"));
	}
}

bool RemoteDebuggerPeerTCP::has_message() {
	MutexLock lock(mutex);
	return in_queue.size() > 0;
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	List<Array>::Element *E = in_queue.front();
	ERR_FAIL_NULL_V_MSG(E, Array(), "No remote debugger messages in queue.");
	Array out = E->get();
	in_queue.erase(E);
	return out;
}

void RemoteDebuggerPeerTCP::close() {
	running = false;
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	connected = false;
	tcp_client->disconnect_from_host();
	out_buf.clear();
	in_buf.clear();
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(const Ref<StreamPeerTCP> &p_stream) :
		tcp_client(p_stream) {
	in_buf.resize(IN_BUFFER_SIZE);
	out_buf.resize(OUT_BUFFER_SIZE);
	connected = true;
	running = true;
	thread.start(_thread_func, this);
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
}

void RemoteDebuggerPeerTCP::_disconnect_with_error(const String &p_message) {
	ERR_PRINT(p_message);
	tcp_client->disconnect_from_host();
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_OUT) == OK) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array arr;
			{
				MutexLock lock(mutex);
				if (out_queue.is_empty()) {
					break;
				}
				arr = out_queue.front()->get();
				out_queue.erase(out_queue.front());
			}
			// One bounded pass: a message too long for the buffer is measured,
			// never written past it.
			int64_t size = 0;
			const Error err = encode_variant_bounded(arr, buf + 4, out_buf.size() - 4, size, false);
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			for (int i = 0; i < 4; i++) {
				buf[i] = uint8_t(uint64_t(size) >> (8 * i));
			}
			out_left = int(size) + 4;
			out_pos = 0;
		}
		int sent = 0;
		tcp_client->put_partial_data(buf + out_pos, out_left, sent);
		out_left -= sent;
		out_pos += sent;
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_IN) == OK) {
		uint8_t *buf = in_buf.ptrw();
		if (in_left <= 0) {
			{
				MutexLock lock(mutex);
				if (in_queue.size() > max_queued_messages) {
					break;
				}
			}
			if (tcp_client->get_available_bytes() < 4) {
				break;
			}
			int read = 0;
			const Error err = tcp_client->get_partial_data(buf, 4, read);
			if (err != OK || read != 4) {
				_disconnect_with_error("Remote debugger: Connection lost while reading packet size.");
				break;
			}
			const uint32_t size = uint32_t(buf[0]) | (uint32_t(buf[1]) << 8) | (uint32_t(buf[2]) << 16) | (uint32_t(buf[3]) << 24);
			if (size > uint32_t(in_buf.size())) {
				_disconnect_with_error(vformat("Remote debugger: Packet too large (%s > %s bytes). Disconnecting.", String::num_uint64(size), String::itos(in_buf.size())));
				break;
			}
			in_left = int(size);
			in_pos = 0;
		}
		int read = 0;
		const Error err = tcp_client->get_partial_data(buf + in_pos, in_left, read);
		if (err != OK || read == 0) {
			_disconnect_with_error("Remote debugger: Connection lost while reading packet payload.");
			break;
		}
		in_left -= read;
		in_pos += read;
		if (in_left == 0) {
			Variant var;
			int decoded = 0;
			const Error derr = decode_variant(var, buf, in_pos, &decoded, false);
			ERR_CONTINUE(decoded != in_pos || derr != OK);
			ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
			MutexLock lock(mutex);
			in_queue.push_back(var);
		}
	}
}

void RemoteDebuggerPeerTCP::_poll() {
	tcp_client->poll();
	if (connected) {
		_write_out();
		_read_in();
		connected = tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	while (peer->running && peer->is_peer_connected()) {
		const uint64_t start = OS::get_singleton()->get_ticks_usec();
		peer->_poll();
		if (!peer->is_peer_connected()) {
			break;
		}
		const uint64_t elapsed = OS::get_singleton()->get_ticks_usec() - start;
		if (elapsed < PASS_USEC) {
			OS::get_singleton()->delay_usec(uint32_t(PASS_USEC - elapsed));
		}
	}
}

Error RemoteDebuggerPeerTCP::_try_connect(const Ref<StreamPeerTCP> &p_stream) {
	static const int waits_msec[6] = { 1, 10, 100, 1000, 1000, 1000 };
	for (const int wait : waits_msec) {
		p_stream->poll();
		if (p_stream->get_status() == StreamPeerTCP::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		OS::get_singleton()->delay_usec(wait * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + String::itos(p_stream->get_status()) + "', retrying in " + String::itos(wait) + " msec.");
	}
	if (p_stream->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", String::itos(p_stream->get_status())));
		return FAILED;
	}
	return OK;
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create_tcp(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	String debug_host = p_uri.replace("tcp://", "");
	int64_t debug_port = DEFAULT_PORT;
	const int colon = debug_host.rfind_char(':');
	if (colon != -1) {
		debug_port = debug_host.substr(colon + 1).to_int();
		debug_host = debug_host.substr(0, colon);
	}
	// Truncating would connect to some other port than the one asked for.
	ERR_FAIL_COND_V_MSG(debug_port < 0 || debug_port > 65535, nullptr, vformat("Remote Debugger: Invalid port %s in '%s'.", String::itos(debug_port), p_uri));

	IPAddress ip;
	if (debug_host.is_valid_ip_address()) {
		ip = IPAddress(debug_host);
	} else {
		ERR_FAIL_NULL_V_MSG(IP::get_singleton(), nullptr, "Remote Debugger: No resolver for host '" + debug_host + "'.");
		ip = IP::get_singleton()->resolve_hostname(debug_host);
	}

	Ref<StreamPeerTCP> stream = Ref<StreamPeerTCP>::instantiate();
	ERR_FAIL_COND_V_MSG(stream->connect_to_host(ip, int(debug_port)) != OK, nullptr, vformat("Remote Debugger: Unable to connect to host '%s:%d'.", debug_host, int(debug_port)));
	ERR_FAIL_COND_V(_try_connect(stream), nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}
