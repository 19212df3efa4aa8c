#pragma once

// A small OS subclass for tests: monotonic ticks and local time from the C
// library, a clock that a test may take over, paths under a chosen data
// directory and the "pc" feature.

#include "core/os/os.h"
#include "tests/core/io/test_file_access_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

class TestOS : public OS {
	const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
	const std::thread::id owner_thread = std::this_thread::get_id();
	MainLoop *main_loop = nullptr;

public:
	// While set, time stands still except for delay_usec, which advances it.
	bool clock_controlled = false;
	mutable uint64_t controlled_ticks_usec = 0;
	mutable std::vector<uint32_t> delays; // every delay_usec, in microseconds

	// Empty: the base class's answers for the data path and user directories.
	String data_path;

	struct ProcessCall {
		String path;
		Vector<String> arguments;
		int64_t *child_id = nullptr;
		bool open_console = false;
	};
	std::vector<ProcessCall> process_calls;
	std::vector<String> shell_opens;

	void take_clock(uint64_t p_ticks_usec) {
		clock_controlled = true;
		controlled_ticks_usec = p_ticks_usec;
	}

	void initialize() override {}
	void initialize_input_devices() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	void delete_main_loop() override { main_loop = nullptr; }
	void finalize() override {}
	void finalize_core() override {}
	MainLoop *get_main_loop() const override { return main_loop; }

	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "pc"; }

	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t) override { return String(); }
	PackedByteArray read_buffer_from_stdin(int64_t) override { return PackedByteArray(); }

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(i * 131 + 7);
		}
		return OK;
	}

	Error execute(const String &, const Vector<String> &, String *, int *, bool, BinaryMutex *, bool) override { return ERR_UNAVAILABLE; }
	Error create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id, bool p_open_console) override {
		process_calls.push_back({p_path, p_arguments, r_child_id, p_open_console});
		return OK;
	}
	Error kill(const int64_t &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const int64_t &) const override { return false; }
	int64_t get_process_exit_code(const int64_t &) const override { return -1; }
	Error shell_open(const String &p_uri) override {
		shell_opens.push_back(p_uri);
		return OK;
	}

	bool has_environment(const String &p_var) const override { return getenv(p_var.utf8().get_data()) != nullptr; }
	String get_environment(const String &p_var) const override {
		const char *value = getenv(p_var.utf8().get_data());
		return value ? String::utf8(value) : String();
	}
	void set_environment(const String &p_var, const String &p_value) const override { setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1); }
	void unset_environment(const String &p_var) const override { unsetenv(p_var.utf8().get_data()); }

	String get_name() const override { return "TestOS"; }
	String get_distribution_name() const override { return "TestOS"; }
	String get_version() const override { return "1.0"; }

	String get_data_path() const override { return data_path.is_empty() ? OS::get_data_path() : data_path; }
	String get_user_data_dir(const String &p_user_dir) const override { return data_path.is_empty() ? OS::get_user_data_dir(p_user_dir) : data_path.path_join(p_user_dir); }
	using OS::get_user_data_dir;

	DateTime get_datetime(bool p_utc) const override {
		const time_t now = time(nullptr);
		tm parts = {};
		if (p_utc) {
			gmtime_r(&now, &parts);
		} else {
			localtime_r(&now, &parts);
		}
		DateTime dt;
		dt.year = int64_t(parts.tm_year) + 1900;
		dt.month = parts.tm_mon + 1;
		dt.day = uint8_t(parts.tm_mday);
		dt.weekday = uint8_t(parts.tm_wday);
		dt.hour = uint8_t(parts.tm_hour);
		dt.minute = uint8_t(parts.tm_min);
		dt.second = uint8_t(parts.tm_sec);
		dt.dst = !p_utc && parts.tm_isdst > 0;
		return dt;
	}

	TimeZoneInfo get_time_zone_info() const override {
		const time_t now = time(nullptr);
		tm parts = {};
		localtime_r(&now, &parts);
		TimeZoneInfo info;
		info.bias = int32_t(parts.tm_gmtoff / 60);
		info.name = parts.tm_zone ? String::utf8(parts.tm_zone) : String();
		return info;
	}

	double get_unix_time() const override {
		return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
	}

	void delay_usec(uint32_t p_usec) const override {
		if (std::this_thread::get_id() != owner_thread) {
			// Driver threads (the dummy audio loop) sleep for real and leave
			// the test's clock and record alone.
			std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
			return;
		}
		delays.push_back(p_usec);
		if (clock_controlled) {
			controlled_ticks_usec += p_usec;
		} else {
			std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
		}
	}

	uint64_t get_ticks_usec() const override {
		if (clock_controlled) {
			return controlled_ticks_usec;
		}
		return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
	}
};

// Records what reaches it; the composite that owns it deletes it, so the
// records live in the test.
class RecordingLogger : public Logger {
public:
	struct Line {
		std::string text;
		bool error = false;
	};
	std::vector<Line> *lines = nullptr;
	int *destroyed = nullptr;

	RecordingLogger(std::vector<Line> *p_lines, int *p_destroyed = nullptr)
	    : lines(p_lines), destroyed(p_destroyed) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0) {
		char buffer[2048];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		lines->push_back({buffer, p_err});
	}

	~RecordingLogger() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}
};
