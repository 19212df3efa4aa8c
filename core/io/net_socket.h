#pragma once

// The engine's network socket: one system socket behind a fixed set of
// operations, made by the factory the platform installs. Every TCP, UDP and
// Unix-domain peer and server drives its socket only through this.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class NetSocket : public RefCounted {
	VNCLASS(NetSocket, RefCounted);

public:
	enum class Family : int32_t {
		NONE,
		INET,
		UNIX,
	};

	enum Type {
		TYPE_NONE,
		TYPE_TCP,
		TYPE_UDP,
	};

	enum PollType {
		POLL_TYPE_IN,
		POLL_TYPE_OUT,
		POLL_TYPE_IN_OUT,
	};

	class Address {
		Family family = Family::NONE;
		CharString _path;
		IPAddress _ip;
		uint16_t _port = 0;

	public:
		Family get_family() const { return family; }
		bool is_inet() const { return family == Family::INET; }
		bool is_unix() const { return family == Family::UNIX; }
		const IPAddress &ip() const { return _ip; }
		uint16_t port() const { return _port; }
		const CharString &path() const { return _path; }

		Address() {}
		Address(const IPAddress &p_ip, uint16_t p_port) :
				family(Family::INET), _ip(p_ip), _port(p_port) {}
		explicit Address(const CharString &p_path) :
				family(Family::UNIX), _path(p_path) {}
	};

	typedef NetSocket *(*CreateFunc)();

private:
	static CreateFunc _create;

public:
	// Installed once by the platform after its socket library starts, and
	// removed at its shutdown.
	static void install_create_func(CreateFunc p_func);
	static void remove_create_func();
	static bool has_create_func() { return _create != nullptr; }
	// A new unopened socket; null with a report when no factory is installed.
	static Ref<NetSocket> create();

	// The port of the socket's own address; 0 when it has none.
	int get_local_port() const {
		Address local;
		get_socket_address(&local);
		return local.port();
	}

	virtual Error open(Family p_family, Type p_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(const Address &p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(const Address &p_addr) = 0;
	virtual Error poll(PollType p_type, int p_timeout_ms) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) = 0;
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;
	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	virtual Error get_socket_address(Address *r_addr) const = 0;
	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
};
