#pragma once

// Vector<T>: CowData plus convenience methods. Packed arrays are Vectors.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/cowdata.h"

#include <initializer_list>

template <typename T>
class Vector;

// Write access by index: `v.write[i] = x` makes the block private first.
// Kept empty and at offset 0 of the Vector, so it costs no space.
template <typename T>
class VectorWriteProxy {
public:
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	[[no_unique_address]] VectorWriteProxy<T> write;
	typedef typename CowData<T>::Size Size;

private:
	CowData<T> _cowdata;

public:
	// Appends; returns true on failure (the engine's historic convention).
	bool push_back(T p_elem) {
		const Size s = size();
		return _cowdata.insert(s, std::move(p_elem)) != OK;
	}
	_FORCE_INLINE_ bool append(const T &p_elem) { return push_back(p_elem); }
	void append_array(const Vector<T> &p_other) {
		const Size ds = p_other.size();
		if (ds == 0) {
			return;
		}
		if (is_empty()) {
			*this = p_other; // shares the block
			return;
		}
		const Size bs = size();
		const Vector<T> keep = p_other; // p_other may be this Vector
		resize(bs + ds);
		T *w = ptrw();
		for (Size i = 0; i < ds; ++i) {
			w[bs + i] = keep[i];
		}
	}

	void fill(const T &p_elem) {
		if (is_empty()) {
			return;
		}
		T *p = ptrw();
		for (Size i = 0; i < size(); i++) {
			p[i] = p_elem;
		}
	}

	void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	// Removes the first element equal to p_val; true when one was found.
	bool erase(const T &p_val) {
		Size idx = find(p_val);
		if (idx >= 0) {
			remove_at(idx);
			return true;
		}
		return false;
	}
	void reverse() {
		T *p = ptrw();
		for (Size i = 0; i < size() / 2; i++) {
			SWAP(p[i], p[size() - i - 1]);
		}
	}

	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ void clear() { _cowdata.clear(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ typename CowData<T>::USize capacity() const { return _cowdata.capacity(); }
	_FORCE_INLINE_ uint64_t refcount() const { return _cowdata.refcount(); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error resize_unfilled(Size p_size) { return _cowdata.resize_unfilled(p_size); }
	// A failed allocation is returned, not fatal.
	Error try_resize(Size p_size) { return _cowdata.template resize<false>(p_size); }
	Error try_resize_unfilled(Size p_size) { return _cowdata.template resize_unfilled<false>(p_size); }
	Error reserve(Size p_min_capacity) {
		ERR_FAIL_COND_V(p_min_capacity < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve(typename CowData<T>::USize(p_min_capacity));
	}
	Error insert(Size p_pos, T p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }

	Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
	Size count(const T &p_val) const { return _cowdata.count(p_val); }
	bool has(const T &p_val) const { return find(p_val) != -1; }

	// Elements p_begin up to (not including) p_end; negative bounds count from the end.
	Vector<T> slice(Size p_begin, Size p_end = INT64_MAX) const {
		Vector<T> result;
		const Size s = size();
		Size begin = CLAMP(p_begin, -s, s);
		if (begin < 0) {
			begin += s;
		}
		Size end = CLAMP(p_end, -s, s);
		if (end < 0) {
			end += s;
		}
		ERR_FAIL_COND_V(begin > end, result);
		if (begin == end) {
			return result;
		}
		if (begin == 0 && end == s) {
			return *this;
		}
		result.resize(end - begin);
		T *w = result.ptrw();
		for (Size i = 0; i < end - begin; i++) {
			w[i] = ptr()[begin + i];
		}
		return result;
	}

	bool operator==(const Vector<T> &p_arr) const {
		const Size s = size();
		if (s != p_arr.size()) {
			return false;
		}
		if (ptr() == p_arr.ptr()) {
			return true;
		}
		for (Size i = 0; i < s; i++) {
			if (!(ptr()[i] == p_arr.ptr()[i])) {
				return false;
			}
		}
		return true;
	}

	// Iteration never copies: it reads through the shared block.
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() + size(); }

	void operator=(const Vector &p_from) { _cowdata = p_from._cowdata; }
	void operator=(Vector &&p_from) { _cowdata = std::move(p_from._cowdata); }

	_FORCE_INLINE_ Vector() {}
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) :
			_cowdata(std::move(p_from._cowdata)) {}
	_FORCE_INLINE_ ~Vector() {}
};

static_assert(sizeof(Vector<int>) == sizeof(void *), "a Vector is one pointer");

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
