#pragma once

// The rendering server's command side: calls made on the server thread run
// at once, after every command queued before them; calls from other threads
// are queued and run, in order, when the server thread flushes.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"

class RendererCanvasCull;
class RendererUtilities;
class RendererViewport;
class RenderingMethod;

class RenderingServerDefault {
public:
	struct Owners {
		RendererUtilities *utilities = nullptr;
		RendererCanvasCull *canvas = nullptr;
		RendererViewport *viewport = nullptr;
		RenderingMethod *scene = nullptr;
	};

private:
	struct Command {
		void (RenderingServerDefault::*method)(RID) = nullptr;
		RID rid;
	};

	Owners owners;
	Thread::ID server_thread;
	BinaryMutex command_mutex;
	LocalVector<Command> commands;
	bool flushing = false; // guarded by command_mutex

	void _queue(void (RenderingServerDefault::*p_method)(RID), RID p_rid);
	// Offers the RID to the owners in a fixed order; the first that held it
	// freed it, so no later owner is asked.
	void _free_rid(RID p_rid);

public:
	// The constructing thread becomes the server thread.
	explicit RenderingServerDefault(const Owners &p_owners);

	void free_rid(RID p_rid);
	// Runs the queued commands in the order they were queued, including those
	// queued while it runs; not entered again from a command. Server thread only.
	void flush_command_queue();
	bool is_on_server_thread() const { return Thread::get_caller_id() == server_thread; }
};
