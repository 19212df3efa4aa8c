#pragma once

// The per-window record of the Windows display server. The display server
// keeps one per native window; the fields here are the ones the window's own
// services (the drop target) read, and the display server adds the rest.

#include "core/variant/callable.h"

class DropTargetWindows;

struct WindowData {
	int32_t id = 0;
	Callable drop_files_callback;
	// Created by the first window_set_drop_files_callback, registered with OLE.
	DropTargetWindows *drop_target = nullptr;
};
