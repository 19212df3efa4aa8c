#pragma once

// Collects the lines printed by print_unicode_error during its lifetime.

#include <gtest/gtest.h>

#include <string>
#include <vector>

class UnicodeErrorCapture {
	bool done = false;
	std::vector<std::string> captured;

	void finish() {
		if (done) {
			return;
		}
		done = true;
		const std::string text = testing::internal::GetCapturedStderr();
		size_t start = 0;
		while (start < text.size()) {
			size_t end = text.find('\n', start);
			if (end == std::string::npos) {
				end = text.size();
			}
			captured.push_back(text.substr(start, end - start));
			start = end + 1;
		}
	}

public:
	UnicodeErrorCapture() { testing::internal::CaptureStderr(); }
	~UnicodeErrorCapture() { finish(); }
	UnicodeErrorCapture(const UnicodeErrorCapture &) = delete;
	UnicodeErrorCapture &operator=(const UnicodeErrorCapture &) = delete;

	const std::vector<std::string> &lines() {
		finish();
		return captured;
	}

	static std::string critical(const std::string &p_message) {
		return "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): " + p_message;
	}
	static std::string plain(const std::string &p_message) {
		return "Unicode parsing error: " + p_message;
	}
};
