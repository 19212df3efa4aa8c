#pragma once

// A lock-free singly linked list shared between the main thread and the
// mixing thread. Insertions go to the front; erased nodes wait in a graveyard
// until no walk is in progress, and only `maybe_cleanup` (main thread) frees.
// Unlinking a node that is not first is a plain store into its predecessor,
// so two erasers must never unlink neighbouring nodes at the same moment.

#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>

template <typename T>
class SafeList {
public:
	typedef void (*DeletionFn)(T);

	struct SafeListNode {
		std::atomic<SafeListNode *> next{nullptr};
		std::atomic<SafeListNode *> graveyard_next{nullptr};
		// A plain function pointer: erasing on the mixing thread allocates
		// nothing.
		DeletionFn deletion_fn = &SafeList::_no_delete;
		T val;
	};

	// A walk that holds the iterator count for its lifetime; copies hold it
	// too, so no node it can reach is freed under it.
	class Iterator {
		friend class SafeList;
		const SafeList *list = nullptr;
		SafeListNode *cursor = nullptr;

		Iterator(const SafeList *p_list, SafeListNode *p_cursor)
		    : list(p_list), cursor(p_cursor) {}

	public:
		Iterator() = default;
		Iterator(const Iterator &p_other)
		    : list(p_other.list), cursor(p_other.cursor) {
			if (list) {
				list->active_iterator_count.fetch_add(1);
			}
		}
		Iterator &operator=(const Iterator &) = delete;
		~Iterator() {
			if (list) {
				list->active_iterator_count.fetch_sub(1);
			}
		}

		T &operator*() const { return cursor->val; }
		SafeListNode *node() const { return cursor; }
		Iterator &operator++() {
			cursor = cursor->next.load();
			return *this;
		}
		bool operator==(const Iterator &p_other) const { return cursor == p_other.cursor; }
		bool operator!=(const Iterator &p_other) const { return cursor != p_other.cursor; }
		bool is_valid() const { return cursor != nullptr; }
	};

private:
	std::atomic<SafeListNode *> head{nullptr};
	std::atomic<SafeListNode *> graveyard_head{nullptr};
	mutable std::atomic<uint32_t> active_iterator_count{0};

	static void _no_delete(T) {}

	// The count is raised before head is read, so the walk never sees a node
	// that cleanup could free.
	Iterator _walk() const {
		active_iterator_count.fetch_add(1);
		return Iterator(this, head.load());
	}

	static void _release_chain(SafeListNode *p_node) {
		while (p_node) {
			SafeListNode *following = p_node->graveyard_next.load();
			p_node->deletion_fn(p_node->val);
			memdelete(p_node);
			p_node = following;
		}
	}

	bool _holds(const T &p_value) const {
		for (Iterator it = _walk(); it.is_valid(); ++it) {
			if (*it == p_value) {
				return true;
			}
		}
		return false;
	}

public:
	Iterator begin() const { return _walk(); }
	Iterator end() const { return Iterator(); }

	void insert(T p_value) {
		SafeListNode *node = memnew(SafeListNode);
		node->val = p_value;
		SafeListNode *first = head.load();
		do {
			node->next.store(first);
		} while (!head.compare_exchange_strong(first, node));
	}

	// The first node holding p_value, or null.
	SafeListNode *find(const T &p_value) const {
		for (Iterator it = _walk(); it.is_valid(); ++it) {
			if (*it == p_value) {
				return it.node();
			}
		}
		return nullptr;
	}

	void erase(const T &p_value, DeletionFn p_deletion_fn = &SafeList::_no_delete) {
		SafeListNode *node = find(p_value);
		if (node) {
			erase(node, p_deletion_fn);
		}
	}

	void erase(SafeListNode *p_node, DeletionFn p_deletion_fn = &SafeList::_no_delete) {
		if (!p_node) {
			return;
		}
		p_node->deletion_fn = p_deletion_fn;
		if (!_holds(p_node->val)) {
			return; // someone else unlinked it
		}
		active_iterator_count.fetch_add(1);
		while (true) {
			SafeListNode *first = head.load();
			SafeListNode *prev = nullptr;
			for (SafeListNode *n = first; n; n = n->next.load()) {
				if (n->next.load() == p_node) {
					prev = n;
					break;
				}
			}
			if (prev) {
				prev->next.store(p_node->next.load());
				break;
			}
			if (first != p_node) {
				// Not linked at all any more; leave the list as it is.
				active_iterator_count.fetch_sub(1);
				return;
			}
			SafeListNode *expected = first;
			if (head.compare_exchange_strong(expected, p_node->next.load())) {
				break;
			}
			// An insertion came in front: look for the predecessor again.
		}
		active_iterator_count.fetch_sub(1);
		SafeListNode *grave = graveyard_head.load();
		do {
			p_node->graveyard_next.store(grave);
		} while (!graveyard_head.compare_exchange_strong(grave, p_node));
	}

	// Frees the graveyard when no walk is in progress; main thread only.
	void maybe_cleanup() {
		SafeListNode *grave = nullptr;
		while (true) {
			grave = graveyard_head.load();
			if (active_iterator_count.load() != 0) {
				return;
			}
			if (graveyard_head.compare_exchange_strong(grave, nullptr)) {
				break;
			}
		}
		_release_chain(grave);
	}

	bool is_empty() const { return head.load() == nullptr; }
	uint32_t get_active_iterator_count() const { return active_iterator_count.load(); }

	SafeList() = default;
	SafeList(const SafeList &) = delete;
	SafeList &operator=(const SafeList &) = delete;
	// Values still linked belong to the owner: their nodes are freed without
	// running a deletion function.
	~SafeList() {
		_release_chain(graveyard_head.exchange(nullptr));
		SafeListNode *node = head.exchange(nullptr);
		while (node) {
			SafeListNode *following = node->next.load();
			memdelete(node);
			node = following;
		}
	}
};
