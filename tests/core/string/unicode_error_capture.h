#pragma once

// Collects the lines printed by print_unicode_error during its lifetime,
// through a print handler.

#include "tests/test_utils.h"

#include <string>
#include <vector>

class UnicodeErrorCapture {
	PrintLineCapture capture;
	std::vector<std::string> captured;

public:
	// The error lines printed so far.
	const std::vector<std::string> &lines() {
		captured.clear();
		for (const PrintLineCapture::Line &line : capture.lines) {
			if (line.error) {
				captured.push_back(line.text);
			}
		}
		return captured;
	}

	static std::string critical(const std::string &p_message) {
		return "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): " + p_message;
	}
	static std::string plain(const std::string &p_message) {
		return "Unicode parsing error: " + p_message;
	}
};
