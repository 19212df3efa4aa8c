#pragma once

// The renderer back end behind the rendering server. The display server
// installs the creation function of the driver it chose before the rendering
// server asks for a back end.

class RendererCompositor {
public:
	static RendererCompositor *(*_create_func)();
	// The new back end, or null (with a report) when no creation function
	// was installed.
	static RendererCompositor *create();

	virtual ~RendererCompositor() = default;
};
