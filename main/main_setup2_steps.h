#pragma once

// The second stage as a table of steps, each with the undo that clean-up and
// a failure of a later step run, in reverse order.

#include "core/string/ustring.h"
#include "core/templates/vector.h"

struct Setup2Step {
	const char *name;
	Error (*run)(); // null: the step's subsystem is not built yet
	void (*undo)(); // null: nothing to undo
};

// Runs the steps in order; on a failure undoes the steps before it in reverse
// and returns the failure. r_done counts the steps that ran.
Error run_setup2_steps(const Setup2Step *p_steps, int p_count, int &r_done);
void unwind_setup2_steps(const Setup2Step *p_steps, int p_done);

// The steps of the engine's second stage still waiting for their subsystem.
Vector<String> setup2_missing_steps();
// Undoes what the engine's second stage did, newest first.
void undo_setup2();
