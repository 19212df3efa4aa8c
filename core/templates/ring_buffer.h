#pragma once

// A ring of 2^n elements with a read and a write position; one slot always
// stays empty, so it holds at most 2^n - 1. Reads can peek at an offset
// without consuming.

#include "core/templates/vector.h"

template <typename T>
class RingBuffer {
	Vector<T> data;
	int read_pos = 0;
	int write_pos = 0;
	int size_mask = 0;

	int _inc(int &r_pos, int p_count) {
		const int old = r_pos;
		r_pos = (r_pos + p_count) & size_mask;
		return old;
	}

public:
	int data_left() const {
		if (data.is_empty()) {
			return 0;
		}
		return (write_pos - read_pos) & size_mask;
	}
	int space_left() const {
		if (data.is_empty()) {
			return 0;
		}
		return size_mask - data_left();
	}
	int size() const { return int(data.size()); }

	// Copies up to p_count elements from p_offset past the read position.
	int copy(T *p_to, int p_offset, int p_count) const {
		const int left = data_left();
		if (p_offset >= left) {
			return 0;
		}
		const int to_copy = MIN(p_count, left - p_offset);
		int pos = (read_pos + p_offset) & size_mask;
		int done = 0;
		while (done < to_copy) {
			const int run = MIN(to_copy - done, int(data.size()) - pos);
			for (int i = 0; i < run; i++) {
				p_to[done + i] = data[pos + i];
			}
			done += run;
			pos = (pos + run) & size_mask;
		}
		return to_copy;
	}

	int read(T *p_to, int p_count) {
		const int got = copy(p_to, 0, p_count);
		_inc(read_pos, got);
		return got;
	}

	int advance_read(int p_count) {
		const int moved = MIN(p_count, data_left());
		_inc(read_pos, moved);
		return moved;
	}

	int write(const T *p_from, int p_count) {
		const int to_write = MIN(p_count, space_left());
		int done = 0;
		while (done < to_write) {
			const int run = MIN(to_write - done, int(data.size()) - write_pos);
			T *w = data.ptrw();
			for (int i = 0; i < run; i++) {
				w[write_pos + i] = p_from[done + i];
			}
			done += run;
			_inc(write_pos, run);
		}
		return to_write;
	}

	void clear() {
		read_pos = 0;
		write_pos = 0;
	}

	// 2^p_power elements; what is held is kept when it fits.
	void resize(int p_power) {
		const int new_size = 1 << p_power;
		Vector<T> held;
		held.resize(MIN(data_left(), new_size - 1));
		copy(held.ptrw(), 0, held.size());
		data.resize(new_size);
		size_mask = new_size - 1;
		read_pos = 0;
		write_pos = 0;
		write(held.ptr(), held.size());
	}

	explicit RingBuffer(int p_power = 0) { resize(p_power); }
};
