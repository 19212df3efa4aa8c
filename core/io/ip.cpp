#include "core/io/ip.h"

#include "core/io/ip_socket.h"

IP *IP::get_singleton() {
	static IP resolver;
	return &resolver;
}

Vector<IPAddress> IP::_resolve(const String &p_hostname, Type p_type) {
	// Address text resolves to itself without asking the system.
	Vector<IPAddress> found;
	if (p_hostname.is_valid_ip_address()) {
		found.push_back(IPAddress(p_hostname));
	} else {
		found = IPSocket::resolve(p_hostname);
	}
	if (p_type == TYPE_ANY) {
		return found;
	}
	Vector<IPAddress> wanted;
	for (const IPAddress &address : found) {
		if (address.is_ipv4() == (p_type == TYPE_IPV4)) {
			wanted.push_back(address);
		}
	}
	return wanted;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const Vector<IPAddress> found = _resolve(p_hostname, p_type);
	return found.is_empty() ? IPAddress() : found[0];
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(mutex);
	for (ResolverID id = 0; id < RESOLVER_MAX_QUERIES; id++) {
		Query &query = queries[id];
		if (query.status != RESOLVER_STATUS_NONE) {
			continue;
		}
		query.addresses = _resolve(p_hostname, p_type);
		query.status = query.addresses.is_empty() ? RESOLVER_STATUS_ERROR : RESOLVER_STATUS_DONE;
		return id;
	}
	ERR_PRINT("Out of resolver queries");
	return RESOLVER_INVALID_ID;
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	ERR_FAIL_INDEX_V(p_id, RESOLVER_MAX_QUERIES, RESOLVER_STATUS_NONE);
	MutexLock lock(mutex);
	return queries[p_id].status;
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	ERR_FAIL_INDEX_V(p_id, RESOLVER_MAX_QUERIES, Array());
	MutexLock lock(mutex);
	Array result;
	for (const IPAddress &address : queries[p_id].addresses) {
		result.push_back(String(address));
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	ERR_FAIL_INDEX(p_id, RESOLVER_MAX_QUERIES);
	MutexLock lock(mutex);
	queries[p_id] = Query();
}
