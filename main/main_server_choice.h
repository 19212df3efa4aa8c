#pragma once

// The second stage's choice of the primary text server and of the 2D and 3D
// physics servers among the registered implementations.

#include "core/error/error_list.h"

// The text driver index in the manager's list, -1 until chosen.
extern int text_driver_index;

Error choose_text_server();
// The physics servers named by the settings, else the defaults, else the
// dummies with a warning; each becomes its dimension's server and is started.
Error initialize_physics();
void finalize_physics();
