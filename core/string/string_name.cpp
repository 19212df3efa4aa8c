#include "core/string/string_name.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

// Constant-initialised, so names may be made from any static initialiser,
// and destroyed after every other static object (see the definition), so
// the pool's exit report names only records nobody ever released.
struct StringName::Table {
	static constexpr uint32_t SIZE = 1 << 16;
	static constexpr uint32_t MASK = SIZE - 1;
	static constexpr uint32_t SHARDS = 64;

	// Bucket i is guarded by shard i % SHARDS: lookups of existing names
	// take it shared, insertion and removal exclusively. Each lock has its
	// own cache line so threads on different shards never touch one line.
	// Locks are taken in shard order, then orphan_mutex, then the pool's.
	// None is held while reporting or printing, so a handler may make names.
	struct alignas(64) Shard {
		std::shared_mutex mutex;
	};
	Shard shards[SHARDS];
	_Data *buckets[SIZE] = {};
	// Records clean-up took out of the buckets while handles still held them,
	// chained through prev/next; the next set-up takes the living ones back.
	std::mutex orphan_mutex;
	_Data *orphans = nullptr;
	PagedAllocator<_Data> pool;

	std::shared_mutex &lock_of(uint32_t p_bucket) { return shards[p_bucket % SHARDS].mutex; }

	// Set-up and clean-up move records between every bucket and the orphans.
	void lock_all() {
		for (Shard &shard : shards) {
			shard.mutex.lock();
		}
		orphan_mutex.lock();
	}
	void unlock_all() {
		orphan_mutex.unlock();
		for (Shard &shard : shards) {
			shard.mutex.unlock();
		}
	}

	void link_at_head(_Data *&r_head, _Data *p_data) {
		p_data->prev = nullptr;
		p_data->next = r_head;
		if (r_head) {
			r_head->prev = p_data;
		}
		r_head = p_data;
	}

	void unlink(_Data *&r_head, _Data *p_data) {
		if (p_data->prev) {
			p_data->prev->next = p_data->next;
		} else {
			r_head = p_data->next;
		}
		if (p_data->next) {
			p_data->next->prev = p_data->prev;
		}
	}

	constexpr Table() {}

	template <typename CharT>
	static bool same_text(const String &p_name, const CharT *p_chars, uint32_t p_length) {
		if (uint32_t(p_name.length()) != p_length) {
			return false;
		}
		const char32_t *name = p_name.get_data();
		for (uint32_t i = 0; i < p_length; i++) {
			if (uint32_t(name[i]) != uint32_t(std::make_unsigned_t<CharT>(p_chars[i]))) {
				return false;
			}
		}
		return true;
	}

	// The living record of the text in its bucket, with a reference taken;
	// null when there is none (or only one already being freed).
	template <typename CharT>
	_Data *find_and_ref(uint32_t p_bucket, const CharT *p_chars, uint32_t p_length, uint32_t p_hash, bool p_static) {
		for (_Data *d = buckets[p_bucket]; d; d = d->next) {
			if (d->hash != p_hash || !same_text(d->name, p_chars, p_length)) {
				continue;
			}
			if (!d->refcount.ref()) {
				return nullptr; // its count dropped to 0: it is on its way out
			}
			if (p_static) {
				d->static_count.increment();
			}
			return d;
		}
		return nullptr;
	}
};

// Priority 101 (the first one open to programs): constructed before and
// destroyed after every static object of default priority, in any file, so
// static handles release their records before the pool checks for leaks.
constinit StringName::Table StringName::table __attribute__((init_priority(101)));
constinit std::atomic<bool> StringName::configured{false};

void StringName::setup() {
	table.lock_all();
	if (!configured) {
		// Names that outlived a clean-up stay the names of their texts.
		_Data *d = table.orphans;
		while (d) {
			_Data *next = d->next;
			if (d->refcount.get() > 0) { // else its last release is under way
				table.unlink(table.orphans, d);
				d->orphaned = false;
				table.link_at_head(table.buckets[d->hash & Table::MASK], d);
			}
			d = next;
		}
		configured = true;
		table.unlock_all();
		return;
	}
	table.unlock_all();
	// Reported outside the locks: a report handler may make names.
	ERR_FAIL_COND(configured);
}

bool StringName::is_configured() {
	return configured.load(std::memory_order_acquire);
}

std::vector<String> StringName::_cleanup(bool p_verbose) {
	std::vector<String> lines;
	int unclaimed = 0;
	table.lock_all();
	for (uint32_t i = 0; i < Table::SIZE; i++) {
		while (_Data *d = table.buckets[i]) {
			table.buckets[i] = d->next;
			const uint32_t total = d->refcount.get();
			const uint32_t statics = d->static_count.get();
			if (statics != total) {
				unclaimed++;
				if (p_verbose) {
					lines.push_back("Orphan StringName: " + d->name + " (static: " + String::num_int64(statics) + ", total: " + String::num_int64(total) + ")");
				}
			}
			// Handles still hold the record (or a release waits for the
			// lock); freeing it here would leave them dangling. The last of
			// them frees it.
			d->orphaned = true;
			table.link_at_head(table.orphans, d);
		}
	}
	configured = false;
	table.unlock_all();
	if (unclaimed > 0 && p_verbose) {
		lines.push_back("StringName: " + String::num_int64(unclaimed) + " unclaimed string names at exit.");
	}
	return lines;
}

void StringName::cleanup() {
	// Lines are printed once the lock is released, so the printing path
	// (handlers included) may make names.
	for (const String &line : _cleanup(is_print_verbose_enabled())) {
		print_text_line(line);
	}
}

void StringName::_release(_Data *p_data) {
	if (!p_data->refcount.unref()) {
		return;
	}
	String static_leak;
	{
		const uint32_t idx = p_data->hash & Table::MASK;
		std::unique_lock lock(table.lock_of(idx));
		if (p_data->orphaned) {
			std::lock_guard orphan_lock(table.orphan_mutex);
			table.unlink(table.orphans, p_data);
		} else {
			if (leak_reports_enabled && p_data->static_count.get() != 0) {
				static_leak = p_data->name;
			}
			table.unlink(table.buckets[idx], p_data);
		}
	}
	// Out of every list: nobody can reach the record any more.
	table.pool.delete_allocation(p_data);
	if (!static_leak.is_empty()) {
		_report_text("unref", __FILE__, __LINE__, String("BUG: Unreferenced static string to 0: ") + static_leak, false, ERR_HANDLER_ERROR);
	}
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);
	if (_data) {
		_release(_data);
		_data = nullptr;
	}
}

// Looks the text up under its shard's shared lock and takes a reference on
// its record; only a missing name takes the lock exclusively, to add one.
template <typename CharT>
void StringName::_intern(const CharT *p_chars, uint32_t p_length, uint32_t p_hash, bool p_static, const String *p_source) {
	const uint32_t idx = p_hash & Table::MASK;
	std::shared_mutex &mutex = table.lock_of(idx);
	{
		std::shared_lock lock(mutex);
		if (unlikely(!configured)) {
			return; // clean-up ran since the caller checked
		}
		_data = table.find_and_ref(idx, p_chars, p_length, p_hash, p_static);
		if (likely(_data != nullptr)) {
			return;
		}
	}

	std::unique_lock lock(mutex);
	if (unlikely(!configured)) {
		return;
	}
	// Another thread may have added it between the two locks.
	_data = table.find_and_ref(idx, p_chars, p_length, p_hash, p_static);
	if (_data) {
		return;
	}
	_Data *d = table.pool.new_allocation();
	if constexpr (std::is_same_v<CharT, char>) {
		d->name = String(p_chars); // bytes as Latin-1 code points
	} else {
		d->name = *p_source; // shares the caller's buffer
	}
	d->static_count.set(p_static ? 1 : 0);
	d->hash = p_hash;
	table.link_at_head(table.buckets[idx], d);
	_data = d;
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || !p_name[0]) {
		return;
	}
	const uint32_t length = uint32_t(strlen(p_name));
	_intern(p_name, length, hash_djb2(p_name, length), p_static, nullptr);
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	const uint32_t length = uint32_t(p_name.length());
	_intern(p_name.get_data(), length, p_name.hash(), p_static, &p_name);
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
}

void StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return;
	}
	if (_data) {
		_release(_data);
		_data = nullptr;
	}
	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
}

StringName &StringName::operator=(StringName &&p_name) {
	if (this != &p_name) {
		if (_data) {
			_release(_data);
		}
		_data = p_name._data;
		p_name._data = nullptr;
	}
	return *this;
}

StringName::operator String() const {
	return _data ? _data->name : String();
}

bool StringName::operator==(const String &p_name) const {
	return _data ? _data->name == p_name : p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	if (!p_name) {
		return _data == nullptr;
	}
	return _data ? _data->name == p_name : p_name[0] == 0;
}
