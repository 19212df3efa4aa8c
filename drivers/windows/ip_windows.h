#pragma once

// Name resolution with getaddrinfo and the interface list of the IP helper.

#include "core/io/ip.h"

class IPWindows : public IP {
	VNCLASS(IPWindows, IP);

	static IP *_create_windows();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override;

	static void make_default();
};
