#pragma once

// Array: a handle to one shared, reference-counted list of Variants. Copies
// of the handle share the list; an array may be typed and made read-only.

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <initializer_list>

class ArrayPrivate;
class Callable;
class StringName;
class Variant;
struct ContainerElementType;

class Array {
	mutable ArrayPrivate *_p;

	void _ref(const Array &p_from) const;
	void unref() const;
	// r_cut is set once the depth limit is hit, so every level stops.
	bool _recursive_less(const Array &p_array, int p_depth, bool &r_cut) const;
	// One level of the recursions, below their per-operation memo.
	bool _elements_equal(const Array &p_array, int recursion_count) const;
	uint32_t _elements_hash(int recursion_count) const;
	Array _deep_duplicate(int p_mode, int recursion_count) const;

public:
	// Mutable iteration: on a read-only array each element is read through
	// the array's scratch slot, so writes never reach the array.
	struct Iterator {
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;

		Variant &operator*() const;
		Variant *operator->() const;
		Iterator &operator++();
		Iterator &operator--();
		bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }
	};

	struct ConstIterator {
		const Variant *element_ptr = nullptr;

		const Variant &operator*() const { return *element_ptr; }
		const Variant *operator->() const { return element_ptr; }
		ConstIterator &operator++();
		ConstIterator &operator--();
		bool operator==(const ConstIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const ConstIterator &p_other) const { return element_ptr != p_other.element_ptr; }
	};

	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;

	// Elements as one span: pointer to the first (null when empty) and count.
	const Variant *ptr() const;

	// Element access; a bad index is fatal, callers check first.
	Variant &operator[](int p_index);
	const Variant &operator[](int p_index) const;
	const Variant &get(int p_index) const;
	void set(int p_index, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int recursion_count) const;
	// Lexicographic: element types first, then the less-than operator.
	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const { return !(p_array < *this); }
	bool operator>(const Array &p_array) const { return p_array < *this; }
	bool operator>=(const Array &p_array) const { return !(*this < p_array); }

	uint32_t hash() const;
	uint32_t recursive_hash(int recursion_count) const;

	void operator=(const Array &p_array);

	// Replaces the contents, converting to this array's element type.
	void assign(const Array &p_array);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void push_front(const Variant &p_value);
	void append_array(const Array &p_array);
	Error resize(int p_new_size);
	Error reserve(int p_size);
	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	void fill(const Variant &p_value);
	void erase(const Variant &p_value);

	Variant front() const;
	Variant back() const;
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	// Searches with a predicate called with each element; a failed call or
	// a result that is not a bool stops the search with -1.
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	// Advances the engine's global random generator once.
	Variant pick_random() const;

	// Stepped sub-range; negative bounds count from the end.
	Array slice(int p_begin, int p_end = 2147483647, int p_step = 1, bool p_deep = false) const;
	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;
	void reverse();
	void shuffle();

	// Sorts with the less-than operator, or with a callable telling whether
	// its first argument goes before its second.
	void sort();
	void sort_custom(const Callable &p_callable);
	// Insertion position in an array sorted by the same ordering: before
	// equal values, or after them with p_before false.
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;

	Variant min() const;
	Variant max() const;

	// Identity of the shared data.
	const void *shared_id() const;
	// More than one handle holds the data.
	bool is_held_elsewhere() const;
	bool is_shared_with(const Array &p_array) const { return shared_id() == p_array.shared_id(); }

	void set_typed(const ContainerElementType &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	ContainerElementType get_element_type() const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;

	// A new array typed like this one; deep duplicates every element.
	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_mode = 1) const;
	Array recursive_duplicate(bool p_deep, int p_mode, int recursion_count) const;

	void make_read_only();
	bool is_read_only() const;
	static Array create_read_only();

	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(const Array &p_from);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
