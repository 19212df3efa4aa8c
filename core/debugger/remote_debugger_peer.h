#pragma once

// Transports of the remote debugger. A transport moves whole messages (each
// an Array) both ways and queues them, so neither the engine nor the client
// blocks on the other.

#include "core/io/stream_peer_tcp.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer : public RefCounted {
	VNCLASS(RemoteDebuggerPeer, RefCounted);

protected:
	int max_queued_messages = 2048;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_message() = 0;
	virtual Error put_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	// Whether a break loop may block its thread waiting on this transport.
	virtual bool can_block() const { return true; }

	RemoteDebuggerPeer();
};

// Connects out to the client; a thread of its own then writes queued
// messages and reads incoming ones. Each packet on the wire is a u32
// little-endian length and one binary-encoded Array.
class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	VNCLASS(RemoteDebuggerPeerTCP, RemoteDebuggerPeer);

public:
	static constexpr int OUT_BUFFER_SIZE = 8 << 20;
	static constexpr int IN_BUFFER_SIZE = (8 << 20) + 4;
	static constexpr int DEFAULT_PORT = 6007;
	// One pass of the transport thread at most this often.
	static constexpr uint64_t PASS_USEC = 6900;

private:
	Ref<StreamPeerTCP> tcp_client;
	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	std::atomic<bool> connected = false;
	std::atomic<bool> running = false;

	static void _thread_func(void *p_ud);
	void _poll();
	void _write_out();
	void _read_in();
	void _disconnect_with_error(const String &p_message);
	static Error _try_connect(const Ref<StreamPeerTCP> &p_stream);

public:
	// A connected transport, or null (reported).
	static RemoteDebuggerPeer *create_tcp(const String &p_uri);

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return OUT_BUFFER_SIZE; }
	bool has_message() override;
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void poll() override {}
	void close() override;

	explicit RemoteDebuggerPeerTCP(const Ref<StreamPeerTCP> &p_stream);
	~RemoteDebuggerPeerTCP() override;
};
