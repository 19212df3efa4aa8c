#pragma once

// List: a doubly linked list whose nodes never move, so pointers to elements
// stay valid while others are added or removed. Property and method lists
// are built with it.

#include "core/os/memory.h"

template <typename T>
class List {
public:
	class Element {
		friend class List<T>;
		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;

		explicit Element(const T &p_value)
		    : value(p_value) {}

	public:
		Element *next() { return next_ptr; }
		const Element *next() const { return next_ptr; }
		Element *prev() { return prev_ptr; }
		const Element *prev() const { return prev_ptr; }
		T &get() { return value; }
		const T &get() const { return value; }
	};

	template <typename E, typename V>
	struct IteratorBase {
		E *element = nullptr;
		V &operator*() const { return element->get(); }
		V *operator->() const { return &element->get(); }
		IteratorBase &operator++() {
			element = element->next();
			return *this;
		}
		bool operator==(const IteratorBase &p_other) const { return element == p_other.element; }
		bool operator!=(const IteratorBase &p_other) const { return element != p_other.element; }
	};
	typedef IteratorBase<Element, T> Iterator;
	typedef IteratorBase<const Element, const T> ConstIterator;

private:
	Element *first = nullptr;
	Element *last = nullptr;
	int count = 0;

public:
	Element *front() { return first; }
	const Element *front() const { return first; }
	Element *back() { return last; }
	const Element *back() const { return last; }
	int size() const { return count; }
	bool is_empty() const { return count == 0; }

	Element *push_back(const T &p_value) {
		Element *element = memnew(Element(p_value));
		element->prev_ptr = last;
		if (last) {
			last->next_ptr = element;
		} else {
			first = element;
		}
		last = element;
		count++;
		return element;
	}

	Element *push_front(const T &p_value) {
		Element *element = memnew(Element(p_value));
		element->next_ptr = first;
		if (first) {
			first->prev_ptr = element;
		} else {
			last = element;
		}
		first = element;
		count++;
		return element;
	}

	void erase(Element *p_element) {
		if (p_element->prev_ptr) {
			p_element->prev_ptr->next_ptr = p_element->next_ptr;
		} else {
			first = p_element->next_ptr;
		}
		if (p_element->next_ptr) {
			p_element->next_ptr->prev_ptr = p_element->prev_ptr;
		} else {
			last = p_element->prev_ptr;
		}
		memdelete(p_element);
		count--;
	}

	void clear() {
		while (first) {
			erase(first);
		}
	}

	Iterator begin() { return Iterator{first}; }
	Iterator end() { return Iterator{nullptr}; }
	ConstIterator begin() const { return ConstIterator{first}; }
	ConstIterator end() const { return ConstIterator{nullptr}; }

	void operator=(const List &p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		for (const T &value : p_list) {
			push_back(value);
		}
	}

	List() {}
	List(const List &p_list) { *this = p_list; }
	~List() { clear(); }
};
