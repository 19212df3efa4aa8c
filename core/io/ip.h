#pragma once

// Host-name resolution and the machine's network interfaces. The platform
// subclass does the actual lookup; the queue of 256 items that one resolver
// thread serves, the cache and the script API belong here.

#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

struct IPResolverState;

class IP : public Object {
	VNCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	typedef int ResolverID;
	static constexpr ResolverID RESOLVER_INVALID_ID = -1;
	static constexpr int RESOLVER_MAX_QUERIES = 256;

	struct InterfaceInfo {
		String name;
		String name_friendly;
		String index;
		List<IPAddress> ip_addresses;
	};

	typedef IP *(*CreateFunc)();

private:
	static IP *singleton;
	static CreateFunc _create;

	IPResolverState *resolver = nullptr;

	static void _thread_function(void *p_self);
	void _resolve_queue();
	void _start_resolver_locked();
	static String _cache_key(const String &p_hostname, Type p_type);

	String _resolve_hostname_text(const String &p_hostname, Type p_type) { return String(resolve_hostname(p_hostname, p_type)); }
	String _get_resolve_item_address_text(ResolverID p_id) const { return String(get_resolve_item_address(p_id)); }
	PackedStringArray _get_local_addresses() const;
	TypedArray<Dictionary> _get_local_interfaces() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

	// The resolver thread calls _resolve_hostname, so it must be stopped
	// before the subclass that implements it is torn down. Deletion through
	// memdelete does it before any destructor runs; a subclass living
	// elsewhere (on the stack, as a member) calls this from its destructor.
	void stop_resolver();

	// Blocking lookup by the platform: appends each address found, without
	// duplicates; a failed lookup leaves the list empty.
	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;

public:
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	virtual void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const = 0;

	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
	void clear_cache(const String &p_hostname = "");

	// The platform installs its factory; create makes the singleton once.
	static void set_create_func(CreateFunc p_func) { _create = p_func; }
	static IP *create();
	static IP *get_singleton() { return singleton; }

	IP();
	~IP() override;
};
