#include "core/io/ip.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/variant/typed_array.h"

#include <atomic>

IP *IP::singleton = nullptr;
IP::CreateFunc IP::_create = nullptr;

struct IPQueueItem {
	std::atomic<int32_t> status{ IP::RESOLVER_STATUS_NONE };
	// Bumped each time the item is queued, so a lookup that finishes after
	// its item was erased and queued again for another name is dropped.
	uint64_t generation = 0;
	List<IPAddress> response;
	String hostname;
	IP::Type type = IP::TYPE_NONE;
};

struct IPResolverState {
	IPQueueItem queue[IP::RESOLVER_MAX_QUERIES];
	Mutex mutex;
	Semaphore semaphore;
	Thread thread;
	std::atomic<bool> thread_abort{ false };
	HashMap<String, List<IPAddress>> cache;
};

#define IP_CHECK_ID(m_id, m_ret) ERR_FAIL_INDEX_V_MSG(m_id, IP::RESOLVER_MAX_QUERIES, m_ret, vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", m_id, IP::RESOLVER_MAX_QUERIES))

String IP::_cache_key(const String &p_hostname, Type p_type) {
	return String::num_int64(p_type) + p_hostname;
}

void IP::_resolve_queue() {
	for (int i = 0; i < RESOLVER_MAX_QUERIES && !resolver->thread_abort.load(); i++) {
		IPQueueItem &item = resolver->queue[i];
		if (item.status.load() != RESOLVER_STATUS_WAITING) {
			continue;
		}
		resolver->mutex.lock();
		const String hostname = item.hostname;
		const Type type = item.type;
		const uint64_t generation = item.generation;
		resolver->mutex.unlock();

		List<IPAddress> found;
		_resolve_hostname(found, hostname, type);

		MutexLock lock(resolver->mutex);
		if (item.status.load() != RESOLVER_STATUS_WAITING || item.generation != generation) {
			continue; // erased (and maybe queued again) during the lookup
		}
		if (!found.is_empty()) {
			resolver->cache[_cache_key(hostname, type)] = found;
		}
		item.response = found;
		item.status.store(found.is_empty() ? RESOLVER_STATUS_ERROR : RESOLVER_STATUS_DONE);
	}
}

void IP::_thread_function(void *p_self) {
	IP *self = static_cast<IP *>(p_self);
	IPResolverState *state = self->resolver;
	while (!state->thread_abort.load()) {
		state->semaphore.wait();
		if (state->thread_abort.load()) {
			break;
		}
		self->_resolve_queue();
	}
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	const String key = _cache_key(p_hostname, p_type);
	List<IPAddress> found;
	resolver->mutex.lock();
	const bool cached = resolver->cache.has(key);
	if (cached) {
		found = resolver->cache[key];
	}
	resolver->mutex.unlock();
	if (!cached) {
		_resolve_hostname(found, p_hostname, p_type);
		if (!found.is_empty()) {
			MutexLock lock(resolver->mutex);
			resolver->cache[key] = found;
		}
	}
	PackedStringArray result;
	for (const IPAddress &address : found) {
		result.push_back(String(address));
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray found = resolve_hostname_addresses(p_hostname, p_type);
	return found.is_empty() ? IPAddress() : IPAddress(found[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);
	ResolverID id = RESOLVER_INVALID_ID;
	for (int i = 0; i < RESOLVER_MAX_QUERIES; i++) {
		if (resolver->queue[i].status.load() == RESOLVER_STATUS_NONE) {
			id = i;
			break;
		}
	}
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}
	IPQueueItem &item = resolver->queue[id];
	const String key = _cache_key(p_hostname, p_type);
	item.hostname = p_hostname;
	item.type = p_type;
	item.generation++;
	if (resolver->cache.has(key)) {
		item.response = resolver->cache[key];
		item.status.store(RESOLVER_STATUS_DONE);
	} else {
		item.response.clear();
		item.status.store(RESOLVER_STATUS_WAITING);
		_start_resolver_locked();
		if (resolver->thread.is_started()) {
			resolver->semaphore.post();
		}
	}
	return id;
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	IP_CHECK_ID(p_id, RESOLVER_STATUS_NONE);
	const ResolverStatus status = ResolverStatus(resolver->queue[p_id].status.load());
	ERR_FAIL_COND_V_MSG(status == RESOLVER_STATUS_NONE, RESOLVER_STATUS_NONE, "Condition status == IP::RESOLVER_STATUS_NONE");
	return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	IP_CHECK_ID(p_id, IPAddress());
	MutexLock lock(resolver->mutex);
	const IPQueueItem &item = resolver->queue[p_id];
	ERR_FAIL_COND_V_MSG(item.status.load() != RESOLVER_STATUS_DONE, IPAddress(), vformat("Resolve of '%s' didn't complete yet.", item.hostname));
	for (const IPAddress &address : item.response) {
		if (address.is_valid()) {
			return address;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	IP_CHECK_ID(p_id, Array());
	MutexLock lock(resolver->mutex);
	const IPQueueItem &item = resolver->queue[p_id];
	ERR_FAIL_COND_V_MSG(item.status.load() != RESOLVER_STATUS_DONE, Array(), vformat("Resolve of '%s' didn't complete yet.", item.hostname));
	Array result;
	for (const IPAddress &address : item.response) {
		if (address.is_valid()) {
			result.push_back(String(address));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	IP_CHECK_ID(p_id, void());
	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);
	if (p_hostname.is_empty()) {
		resolver->cache.clear();
		return;
	}
	for (int type = TYPE_NONE; type <= TYPE_ANY; type++) {
		resolver->cache.erase(_cache_key(p_hostname, Type(type)));
	}
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		for (const IPAddress &address : E.value.ip_addresses) {
			r_addresses->push_front(address);
		}
	}
}

PackedStringArray IP::_get_local_addresses() const {
	List<IPAddress> addresses;
	get_local_addresses(&addresses);
	PackedStringArray result;
	for (const IPAddress &address : addresses) {
		result.push_back(String(address));
	}
	return result;
}

TypedArray<Dictionary> IP::_get_local_interfaces() const {
	TypedArray<Dictionary> result;
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		Dictionary record;
		record["name"] = E.value.name;
		record["friendly"] = E.value.name_friendly;
		record["index"] = E.value.index;
		Array addresses;
		for (const IPAddress &address : E.value.ip_addresses) {
			addresses.push_front(String(address));
		}
		record["addresses"] = addresses;
		result.push_front(record);
	}
	return result;
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::_resolve_hostname_text, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::_get_resolve_item_address_text);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, String());

	ClassDB::bind_integer_constant(get_class_static(), "IP.ResolverStatus", "RESOLVER_STATUS_NONE", RESOLVER_STATUS_NONE);
	ClassDB::bind_integer_constant(get_class_static(), "IP.ResolverStatus", "RESOLVER_STATUS_WAITING", RESOLVER_STATUS_WAITING);
	ClassDB::bind_integer_constant(get_class_static(), "IP.ResolverStatus", "RESOLVER_STATUS_DONE", RESOLVER_STATUS_DONE);
	ClassDB::bind_integer_constant(get_class_static(), "IP.ResolverStatus", "RESOLVER_STATUS_ERROR", RESOLVER_STATUS_ERROR);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "RESOLVER_MAX_QUERIES", RESOLVER_MAX_QUERIES);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "RESOLVER_INVALID_ID", RESOLVER_INVALID_ID);
	ClassDB::bind_integer_constant(get_class_static(), "IP.Type", "TYPE_NONE", TYPE_NONE);
	ClassDB::bind_integer_constant(get_class_static(), "IP.Type", "TYPE_IPV4", TYPE_IPV4);
	ClassDB::bind_integer_constant(get_class_static(), "IP.Type", "TYPE_IPV6", TYPE_IPV6);
	ClassDB::bind_integer_constant(get_class_static(), "IP.Type", "TYPE_ANY", TYPE_ANY);
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

// Started on the first queued request, never in the constructor: the thread
// calls the subclass's lookup, which does not exist until construction ends.
void IP::_start_resolver_locked() {
	if (!resolver->thread.is_started() && !resolver->thread_abort.load()) {
		resolver->thread.start(_thread_function, this);
	}
}

void IP::stop_resolver() {
	resolver->thread_abort.store(true);
	if (resolver->thread.is_started()) {
		resolver->semaphore.post();
		resolver->thread.wait_to_finish();
	}
}

void IP::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE) {
		stop_resolver();
	}
}

IP::IP() {
	// A second resolver (a test's own) must not take over the singleton.
	if (singleton == nullptr) {
		singleton = this;
	}
	resolver = memnew(IPResolverState);
}

IP::~IP() {
	stop_resolver();
	memdelete(resolver);
	if (singleton == this) {
		singleton = nullptr;
	}
}
