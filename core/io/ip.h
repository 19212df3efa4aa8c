#pragma once

// The name resolver: a synchronous lookup and a table of 256 query slots
// that callers poll. Lookups run when queued, so a slot is done or failed
// as soon as it exists; callers still poll, which keeps them ready for a
// resolver that answers later.

#include "core/io/ip_address.h"
#include "core/os/mutex.h"
#include "core/variant/array.h"

class IP {
public:
	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	typedef int ResolverID;
	static constexpr ResolverID RESOLVER_INVALID_ID = -1;
	static constexpr int RESOLVER_MAX_QUERIES = 256;

private:
	struct Query {
		ResolverStatus status = RESOLVER_STATUS_NONE;
		Vector<IPAddress> addresses;
	};
	Query queries[RESOLVER_MAX_QUERIES];
	mutable Mutex mutex;

	static Vector<IPAddress> _resolve(const String &p_hostname, Type p_type);

public:
	static IP *get_singleton();

	// The first address of the wanted family; invalid when none.
	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	// Every address as its text, in resolver order.
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
};
