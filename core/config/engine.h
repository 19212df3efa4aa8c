#pragma once

// Engine-wide run-time settings that the frame loop and the OS pacing read.

#include "core/typedefs.h"

class Engine {
	static Engine *singleton;

	int _max_fps = 0;          // 0 or less: no cap
	uint32_t _frame_delay = 0; // milliseconds added to every frame

public:
	static Engine *get_singleton() { return singleton; }

	void set_max_fps(int p_fps) { _max_fps = p_fps; }
	int get_max_fps() const { return _max_fps; }

	void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
	uint32_t get_frame_delay() const { return _frame_delay; }

	Engine();
	~Engine();
};
