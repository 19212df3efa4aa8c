#pragma once

// The renderer back end behind the rendering server. The display server
// installs the creation function of the driver it chose before the rendering
// server asks for a back end.

#include <cstdint>

class RendererCompositor {
public:
	static RendererCompositor *(*_create_func)();
	// The new back end, or null (with a report) when no creation function
	// was installed.
	static RendererCompositor *create();

	// The number of the frame being drawn; grows by one per drawn frame.
	virtual uint64_t get_frame_number() const { return 0; }

	virtual ~RendererCompositor() = default;
};
