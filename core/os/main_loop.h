#pragma once

// The object the engine drives every frame: initialised once, stepped per
// physics step and per frame, finalised at exit. Each step calls a hook that
// a script may define (_initialize, _physics_process, _process, _finalize),
// so a project can run a main loop of its own; a true result from either
// per-frame hook asks the engine to quit.

#include "core/object/object.h"
#include "core/object/vnvirtual.h"

class MainLoop : public Object {
	VNCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	VNVIRTUAL(_initialize, void());
	VNVIRTUAL(_physics_process, bool(double));
	VNVIRTUAL(_process, bool(double));
	VNVIRTUAL(_finalize, void());

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	virtual void initialize();
	// The scene tree prepares and ends each physics step here.
	virtual void iteration_prepare() {}
	// p_time in seconds; true asks the engine to quit.
	virtual bool physics_process(double p_time);
	virtual void iteration_end() {}
	virtual bool process(double p_time);
	// Runs the hook, then drops the script whatever the hook did.
	virtual void finalize();
};
