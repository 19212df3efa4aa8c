#include "core/register_core_types.h"

#include "core/object/class_db.h"

void register_core_types() {
	// Resources: the UID registry and the loader.

	// Foundation: the time singleton, translations and main loop.

	// Math: generators, meshes, path finding and expressions.
}

void unregister_core_types() {
	// Resources.

	// Foundation.

	// Math.
}
