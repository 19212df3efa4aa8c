#include "core/string/string_name.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"

#include <atomic>
#include <typeinfo>
#include <vector>


// Records in pages of 4096; a freed record is the next one handed out.
// Guarded by the table lock. Built before the program starts, so at exit it
// is destroyed after the static names, which are made at run time.
class StringName::RecordPool {
	static constexpr uint32_t PAGE_SIZE = 4096;

	union Slot {
		Slot *next_free;
		alignas(_Data) unsigned char bytes[sizeof(_Data)];
	};

	Slot **pages = nullptr;
	uint32_t page_count = 0;
	uint32_t used_in_last_page = PAGE_SIZE;
	Slot *free_list = nullptr;
	uint32_t in_use = 0;

public:
	constexpr RecordPool() {}

	void *alloc() {
		in_use++;
		if (free_list) {
			Slot *slot = free_list;
			free_list = slot->next_free;
			return slot;
		}
		if (used_in_last_page == PAGE_SIZE) {
			Slot **grown = static_cast<Slot **>(Memory::realloc_static(pages, sizeof(Slot *) * (page_count + 1)));
			Slot *page = static_cast<Slot *>(Memory::alloc_static(sizeof(Slot) * PAGE_SIZE));
			// Nothing sensible is left to do without memory for names.
			CRASH_COND(!grown || !page);
			pages = grown;
			pages[page_count++] = page;
			used_in_last_page = 0;
		}
		return &pages[page_count - 1][used_in_last_page++];
	}

	void free(void *p_record) {
		Slot *slot = static_cast<Slot *>(p_record);
		slot->next_free = free_list;
		free_list = slot;
		in_use--;
	}

	~RecordPool() {
		if (in_use > 0) {
			// Records still held: keep the pages, their handles may read them.
			if (leak_reports_enabled) {
				String text = String("Pages in use exist at exit in PagedAllocator: ") + String(typeid(_Data).name());
				_report_text("~PagedAllocator", __FILE__, __LINE__, text, false, ERR_HANDLER_ERROR);
			}
			return;
		}
		for (uint32_t i = 0; i < page_count; i++) {
			Memory::free_static(pages[i]);
		}
		if (pages) {
			Memory::free_static(pages);
		}
	}
};

// Constant-initialised, so names may be made from any static initialiser.
struct StringName::Table {
	static constexpr uint32_t SIZE = 1 << 16;
	static constexpr uint32_t MASK = SIZE - 1;

	// One lock, taken exclusively for every lookup, insertion and removal.
	// Never held while reporting or printing, so a handler may make names.
	BinaryMutex mutex;
	_Data *buckets[SIZE] = {};
	// Records clean-up took out of the buckets while handles still held them,
	// chained through prev/next; the next set-up takes the living ones back.
	_Data *orphans = nullptr;
	RecordPool pool;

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

	static uint32_t hash_bytes(const char *p_chars, uint32_t p_length) {
		uint32_t hash = 5381;
		for (uint32_t i = 0; i < p_length; i++) {
			hash = hash * 33 + uint8_t(p_chars[i]);
		}
		return hash;
	}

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
};

constinit StringName::Table StringName::table;
constinit std::atomic<bool> StringName::configured{false};

void StringName::setup() {
	{
		MutexLock lock(table.mutex);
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
			return;
		}
	}
	// Reported outside the lock: a report handler may make names.
	ERR_FAIL_COND(configured);
}

bool StringName::is_configured() {
	return configured.load(std::memory_order_acquire);
}

std::vector<String> StringName::_cleanup(bool p_verbose) {
	std::vector<String> lines;
	int unclaimed = 0;
	MutexLock lock(table.mutex);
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
			// lock); freeing it here would leave them dangling.
			d->orphaned = true;
			table.link_at_head(table.orphans, d);
		}
	}
	if (unclaimed > 0 && p_verbose) {
		lines.push_back("StringName: " + String::num_int64(unclaimed) + " unclaimed string names at exit.");
	}
	configured = false;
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
		MutexLock lock(table.mutex);
		if (p_data->orphaned) {
			table.unlink(table.orphans, p_data);
		} else {
			if (leak_reports_enabled && p_data->static_count.get() != 0) {
				static_leak = p_data->name;
			}
			table.unlink(table.buckets[p_data->hash & Table::MASK], p_data);
		}
		p_data->~_Data();
		table.pool.free(p_data);
	}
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

// Looks the text up under the lock and takes a reference on its record, or
// makes a record when there is none (or only one already being freed).
template <typename CharT>
void StringName::_intern(const CharT *p_chars, uint32_t p_length, uint32_t p_hash, bool p_static, const String *p_source) {
	const uint32_t idx = p_hash & Table::MASK;
	MutexLock lock(table.mutex);
	if (unlikely(!configured)) {
		return; // clean-up ran since the caller checked
	}
	for (_Data *d = table.buckets[idx]; d; d = d->next) {
		if (d->hash != p_hash || !Table::same_text(d->name, p_chars, p_length)) {
			continue;
		}
		if (d->refcount.ref()) {
			if (p_static) {
				d->static_count.increment();
			}
			_data = d;
			return;
		}
		break; // its count dropped to 0: it is on its way out
	}

	_Data *d = new (table.pool.alloc()) _Data;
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
	_intern(p_name, length, Table::hash_bytes(p_name, length), p_static, nullptr);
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
