#include "drivers/windows/ip_windows.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/list.h"

#include "platform/windows/win32/win32_winsock.h"

#include <cstdlib>

using namespace winsock;

// An address of either family as the engine holds it (IPv4 mapped).
static IPAddress to_ip_address(const sockaddr *p_address) {
	IPAddress ip;
	if (p_address->sa_family == AF_INET6_W) {
		ip.set_ipv6(reinterpret_cast<const sockaddr_in6 *>(p_address)->sin6_addr.s6_addr);
	} else if (p_address->sa_family == AF_INET_W) {
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(p_address)->sin_addr));
	}
	return ip;
}

void IPWindows::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	addrinfo hints = {};
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET_W;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6_W;
	} else {
		hints.ai_family = AF_UNSPEC_W;
		hints.ai_flags = AI_ADDRCONFIG_W;
	}
	addrinfo *result = nullptr;
	if (getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &result) != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result) {
			freeaddrinfo(result);
		}
		return;
	}
	for (addrinfo *next = result; next; next = next->ai_next) {
		if (next->ai_addr == nullptr || (next->ai_family != AF_INET_W && next->ai_family != AF_INET6_W)) {
			continue;
		}
		const IPAddress ip = to_ip_address(next->ai_addr);
		bool known = false;
		for (const IPAddress &existing : r_addresses) {
			known = known || existing == ip;
		}
		if (!known) {
			r_addresses.push_back(ip);
		}
	}
	freeaddrinfo(result);
}

void IPWindows::get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const {
	ULONG buf_size = 1024;
	IP_ADAPTER_ADDRESSES *addrs = nullptr;
	for (;;) {
		addrs = static_cast<IP_ADAPTER_ADDRESSES *>(malloc(buf_size));
		const ULONG err = GetAdaptersAddresses(AF_UNSPEC_W, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME, nullptr, addrs, &buf_size);
		if (err == 0) {
			break;
		}
		free(addrs);
		if (err == ERROR_BUFFER_OVERFLOW_W) {
			continue;
		}
		ERR_FAIL_MSG("Call to GetAdaptersAddresses failed with error " + String::itos(err) + ".");
	}
	for (IP_ADAPTER_ADDRESSES *adapter = addrs; adapter; adapter = adapter->Next) {
		InterfaceInfo info;
		info.name = String::utf8(adapter->AdapterName);
		info.name_friendly = String::utf16((const char16_t *)adapter->FriendlyName);
		info.index = String::num_uint64(adapter->IfIndex);
		for (IP_ADAPTER_UNICAST_ADDRESS *address = adapter->FirstUnicastAddress; address; address = address->Next) {
			const int family = address->Address.lpSockaddr->sa_family;
			if (family == AF_INET_W || family == AF_INET6_W) {
				info.ip_addresses.push_front(to_ip_address(address->Address.lpSockaddr));
			}
		}
		if (!info.ip_addresses.is_empty()) {
			r_interfaces->insert(info.name, info);
		}
	}
	free(addrs);
}

IP *IPWindows::_create_windows() {
	return memnew(IPWindows);
}

void IPWindows::make_default() {
	set_create_func(_create_windows);
}
