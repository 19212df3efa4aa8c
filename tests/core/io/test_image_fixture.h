#pragma once

// Small helpers for the Image tests: images made from literal bytes or
// components, and the bytes of an image back as a std::vector.

#include "core/io/image.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

inline Vector<uint8_t> image_bytes(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

// Components of any trivially copyable type, laid out as the image stores them.
template <typename T>
inline Vector<uint8_t> image_components(const std::vector<T> &p_values) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_values.size() * sizeof(T)));
	if (!p_values.empty()) {
		memcpy(out.ptrw(), p_values.data(), p_values.size() * sizeof(T));
	}
	return out;
}

inline Ref<Image> make_image(int p_width, int p_height, Image::Format p_format, const std::vector<uint8_t> &p_bytes, bool p_mipmaps = false) {
	return Image::create_from_data(p_width, p_height, p_mipmaps, p_format, image_bytes(p_bytes));
}

template <typename T>
inline Ref<Image> make_image_of(int p_width, int p_height, Image::Format p_format, const std::vector<T> &p_values, bool p_mipmaps = false) {
	return Image::create_from_data(p_width, p_height, p_mipmaps, p_format, image_components(p_values));
}

inline std::vector<uint8_t> bytes_of(const Ref<Image> &p_image) {
	return to_std(p_image->get_data());
}

template <typename T>
inline std::vector<T> components_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	std::vector<T> out(size_t(data.size()) / sizeof(T));
	if (!out.empty()) {
		memcpy(out.data(), data.ptr(), out.size() * sizeof(T));
	}
	return out;
}

// Bytes 1, 2, 3, ... so every pixel of a small image is distinct.
inline std::vector<uint8_t> numbered(int p_count) {
	std::vector<uint8_t> out(p_count);
	for (int i = 0; i < p_count; i++) {
		out[i] = uint8_t(i + 1);
	}
	return out;
}
