#pragma once

// Deferred calls: a CallQueue collects calls (a Callable with its argument
// values), notifications and property sets in 4 KiB pages, and runs them in
// push order when its owner flushes it. MessageQueue is the engine's main queue; a thread
// may install a queue of its own as its override, and every deferred
// operation goes to the queue get_current_queue answers.

#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

class Object;

class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096,
		// Notification codes travel in 16 bits.
		MAX_NOTIFICATION_CODE = 32767,
	};

	struct Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};

	// Pages come in blocks of 16 (64 KiB).
	typedef PagedAllocator<Page, true, 16> Allocator;

	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_MASK = 0x1FFF,
		// Run the call even though the callable names no object.
		FLAG_TARGETLESS_OK = 0x2000,
		// Report a call that fails when the queue is flushed.
		FLAG_REPORT_ERROR = 0x4000,
	};

private:
	// Written in place into a page, followed by its argument Variants.
	struct Message {
		Callable callable;
		int16_t type;
		// Calls: the argument count; property sets: 1; notifications: the
		// code.
		int16_t count_or_code;
	};
	static_assert(sizeof(Message) == 24, "callable (16) + type (2) + count or code (2) + padding (4)");

	mutable Mutex mutex;
	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;

	// Every page taken from the pool, kept for reuse until destruction, and
	// the bytes used in each.
	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	// Pages holding messages of the current batch.
	uint32_t pages_used = 0;
	bool flushing = false;
	// While flushing: the message being run (already destroyed once the run
	// returns). The census starts after it.
	uint32_t flush_page = 0;
	uint32_t flush_offset = 0;
	uint32_t flush_size = 0;
	String error_text;

	// The queue's lock, skipped on the thread whose override this queue is.
	void _lock() const;
	void _unlock() const;
	// A free byte range of p_room bytes at the end of the batch, or null when
	// the queue is full. Called locked.
	uint8_t *_reserve(uint32_t p_room);
	void _add_page();
	// The out-of-memory report: p_line on standard error, then the census.
	void _report_full(const String &p_line) const;
	static void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);
	static uint32_t _message_size(const Message *p_message);
	static void _destroy_message(Message *p_message);
	// Object is only declared here.
	static ObjectID _object_id(const Object *p_object);

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);

	template <typename... VarArgs>
	Error push_call(ObjectID p_id, const StringName &p_method, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callp(p_id, p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	template <typename... VarArgs>
	Error push_call(Object *p_object, const StringName &p_method, VarArgs... p_args) {
		return push_call(_object_id(p_object), p_method, p_args...);
	}

	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	// Runs everything queued, including what the executed code queues
	// meanwhile. ERR_BUSY when this queue is already being flushed.
	Error flush();
	bool has_pending_messages() const;
	// Pages taken from the pool x 4096: the queue's high-water mark.
	uint32_t get_allocated_bytes() const;
	// A census of the queued messages on standard output.
	void print_statistics() const;

	explicit CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();
};

class MessageQueue : public CallQueue {
	static CallQueue *main_singleton;
	static thread_local CallQueue *thread_override;

public:
	// The calling thread's override when set, else the main queue.
	_FORCE_INLINE_ static CallQueue *get_current_queue() {
		CallQueue *queue = thread_override;
		return queue ? queue : main_singleton;
	}
	_FORCE_INLINE_ static CallQueue *get_main_queue() { return main_singleton; }
	// Null gives the calling thread the main queue again.
	static void set_thread_override(CallQueue *p_thread_queue);
	static bool is_thread_override(const CallQueue *p_queue) { return thread_override == p_queue; }

	// Sized by "memory/limits/message_queue/max_size_mb" (256 pages per MiB).
	MessageQueue();
	~MessageQueue() override;
};
