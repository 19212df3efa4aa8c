#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <new>

CallQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_override = nullptr;

// --- Locking and pages -------------------------------------------------------------------

void CallQueue::_lock() const {
	if (!MessageQueue::is_thread_override(this)) {
		mutex.lock();
	}
}

void CallQueue::_unlock() const {
	if (!MessageQueue::is_thread_override(this)) {
		mutex.unlock();
	}
}

void CallQueue::_add_page() {
	Page *page = allocator->alloc();
	memset(page, 0, sizeof(Page));
	pages.push_back(page);
	page_bytes.push_back(0);
}

uint8_t *CallQueue::_reserve(uint32_t p_room) {
	if (pages.is_empty()) {
		_add_page();
		pages_used = 1;
	}
	if (page_bytes[pages_used - 1] + p_room > uint32_t(PAGE_SIZE_BYTES)) {
		// At or past the limit: a limit of 0 pages still lets the first page
		// in, but never a second.
		if (pages_used >= max_pages) {
			return nullptr;
		}
		if (pages_used == pages.size()) {
			_add_page();
		}
		page_bytes[pages_used] = 0;
		pages_used++;
	}
	const uint32_t last = pages_used - 1;
	uint8_t *slot = pages[last]->data + page_bytes[last];
	page_bytes[last] += p_room;
	return slot;
}

void CallQueue::_report_full(const String &p_line) const {
	print_error_text(p_line);
	print_statistics();
}

ObjectID CallQueue::_object_id(const Object *p_object) {
	return p_object->get_instance_id();
}

uint32_t CallQueue::_message_size(const Message *p_message) {
	if ((p_message->type & TYPE_MASK) == TYPE_NOTIFICATION) {
		return sizeof(Message);
	}
	return sizeof(Message) + sizeof(Variant) * uint32_t(p_message->count_or_code);
}

void CallQueue::_destroy_message(Message *p_message) {
	if ((p_message->type & TYPE_MASK) != TYPE_NOTIFICATION) {
		Variant *args = reinterpret_cast<Variant *>(p_message + 1);
		for (int i = 0; i < p_message->count_or_code; i++) {
			args[i].~Variant();
		}
	}
	p_message->~Message();
}

// --- Pushing -------------------------------------------------------------------------------

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND_V(p_argcount < 0, ERR_INVALID_PARAMETER);
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	_lock();
	uint8_t *slot = _reserve(room_needed);
	if (slot == nullptr) {
		_report_full(vformat("Failed method: %s. Message queue out of memory. %s\n", String(p_callable), error_text));
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *message = new (slot) Message{p_callable, TYPE_CALL, int16_t(p_argcount)};
	if (p_show_error) {
		message->type |= FLAG_REPORT_ERROR;
	}
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		message->type |= FLAG_TARGETLESS_OK;
	}
	Variant *args = reinterpret_cast<Variant *>(message + 1);
	for (int i = 0; i < p_argcount; i++) {
		new (&args[i]) Variant(*p_args[i]);
	}
	_unlock();
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	// A larger code would arrive as another one.
	ERR_FAIL_COND_V(p_notification > MAX_NOTIFICATION_CODE, ERR_INVALID_PARAMETER);
	_lock();
	uint8_t *slot = _reserve(sizeof(Message));
	if (slot == nullptr) {
		_report_full(vformat("Failed notification: %d target ID: %s. Message queue out of memory. %s\n", p_notification, String::num_int64(int64_t(uint64_t(p_id))), error_text));
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}
	new (slot) Message{Callable(p_id, StringName("notification")), TYPE_NOTIFICATION, int16_t(p_notification)};
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	// An empty name is reported by Callable and leaves a null callable,
	// which the flush drops.
	const Callable callable(p_id, p_prop);
	_lock();
	uint8_t *slot = _reserve(sizeof(Message) + sizeof(Variant));
	if (slot == nullptr) {
		const Object *target = ObjectDB::get_instance(p_id);
		const String class_name = target ? target->get_class() : String();
		_report_full(vformat("Failed set: %s: %s target ID: %s. Message queue out of memory. %s\n", class_name, String(p_prop), String::num_int64(int64_t(uint64_t(p_id))), error_text));
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}
	Message *message = new (slot) Message{callable, TYPE_SET, 1};
	new (message + 1) Variant(p_value);
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

// --- Flushing ---------------------------------------------------------------------------------

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	// A page holds at most this many arguments.
	const Variant *argptrs[(PAGE_SIZE_BYTES - sizeof(Message)) / sizeof(Variant)];
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i] = &p_args[i];
	}
	Callable::CallError ce;
	Variant ret;
	p_callable.callp(p_argcount > 0 ? argptrs : nullptr, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return OK;
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;

	uint32_t page = 0;
	uint32_t offset = 0;
	// Sizes are read afresh at each step: what the executed code pushes
	// meanwhile runs in this same flush, in push order.
	while (page < pages_used && offset < page_bytes[page]) {
		Message *message = reinterpret_cast<Message *>(pages[page]->data + offset);
		const uint32_t size = _message_size(message);
		Object *target = message->callable.get_object();
		flush_page = page;
		flush_offset = offset;
		flush_size = size;

		_unlock();

		switch (message->type & TYPE_MASK) {
		case TYPE_CALL: {
			if (target || (message->type & FLAG_TARGETLESS_OK)) {
				_call_function(message->callable, reinterpret_cast<Variant *>(message + 1), message->count_or_code, (message->type & FLAG_REPORT_ERROR) != 0);
			}
		} break;
		case TYPE_NOTIFICATION: {
			if (target) {
				target->notification(message->count_or_code);
			}
		} break;
		case TYPE_SET: {
			if (target) {
				target->set(message->callable.get_method(), *reinterpret_cast<const Variant *>(message + 1));
			}
		} break;
		default:
			break;
		}
		_destroy_message(message);

		_lock();
		if (offset + size == page_bytes[page]) {
			page++;
			offset = 0;
		} else {
			offset += size;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	_unlock();
	return OK;
}

bool CallQueue::has_pending_messages() const {
	_lock();
	const bool pending = pages_used > 1 || (pages_used == 1 && page_bytes[0] > 0);
	_unlock();
	return pending;
}

uint32_t CallQueue::get_allocated_bytes() const {
	return uint32_t(pages.size()) * uint32_t(PAGE_SIZE_BYTES);
}

void CallQueue::print_statistics() const {
	_lock();
	HashMap<StringName, int> set_count;
	HashMap<Callable, int> call_count;
	HashMap<int, int> notify_count;
	int null_count = 0;

	// Messages a running flush has already run are destroyed: start after
	// the one it is on.
	uint32_t page = flushing ? flush_page : 0;
	uint32_t offset = flushing ? flush_offset + flush_size : 0;
	while (page < pages_used) {
		if (offset >= page_bytes[page]) {
			page++;
			offset = 0;
			continue;
		}
		const Message *message = reinterpret_cast<const Message *>(pages[page]->data + offset);
		const Object *target = message->callable.get_object();
		const int type = message->type & TYPE_MASK;
		if (type == TYPE_SET && target) {
			set_count[message->callable.get_method()]++;
		} else if (type == TYPE_CALL && (target || (message->type & FLAG_TARGETLESS_OK))) {
			call_count[message->callable]++;
		} else if (type == TYPE_NOTIFICATION && target) {
			notify_count[message->count_or_code]++;
		} else {
			print_raw_text("Object was deleted while awaiting a callback.\n");
			null_count++;
		}
		offset += _message_size(message);
	}

	print_raw_text(vformat("TOTAL PAGES: %d (%d bytes).\n", pages_used, pages_used * PAGE_SIZE_BYTES));
	print_raw_text(vformat("NULL count: %d.\n", null_count));
	for (const KeyValue<StringName, int> &E : set_count) {
		print_raw_text(vformat("SET %s: %d.\n", String(E.key), E.value));
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		print_raw_text(vformat("CALL %s: %d.\n", String(E.key), E.value));
	}
	for (const KeyValue<int, int> &E : notify_count) {
		print_raw_text(vformat("NOTIFY %d: %d.\n", E.key, E.value));
	}
	_unlock();
}

// --- Lifetime -----------------------------------------------------------------------------------

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator);
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	_lock();
	// Queued messages are discarded without running.
	for (uint32_t page = 0; page < pages_used; page++) {
		uint32_t offset = 0;
		while (offset < page_bytes[page]) {
			Message *message = reinterpret_cast<Message *>(pages[page]->data + offset);
			offset += _message_size(message);
			_destroy_message(message);
		}
	}
	pages_used = pages.is_empty() ? 0 : 1;
	_unlock();

	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

// --- The main queue -------------------------------------------------------------------------------

// The setting as a whole number of MiB: a bool gives 0 or 1, a float is
// truncated, a String parsed; anything else is 0.
static int64_t _setting_as_int(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
		return p_value.operator int64_t();
	case Variant::STRING:
		return String(p_value).to_int();
	default:
		return 0;
	}
}

static uint32_t _message_queue_max_pages() {
	int64_t max_size_mb = 32;
	if (ProjectSettings::get_singleton()) {
		max_size_mb = _setting_as_int(define_setting("memory/limits/message_queue/max_size_mb", 32, true));
	}
	// 256 pages of 4 KiB make one MiB; a size at or below 0 leaves room for
	// one page, and a huge one is capped at the page counter's range.
	return uint32_t(CLAMP(max_size_mb, int64_t(0), int64_t(UINT32_MAX / 256)) * 256);
}

MessageQueue::MessageQueue()
    : CallQueue(nullptr, _message_queue_max_pages(), "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}

void MessageQueue::set_thread_override(CallQueue *p_thread_queue) {
	thread_override = p_thread_queue;
}
