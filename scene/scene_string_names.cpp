#include "scene/scene_string_names.h"

#include "core/os/memory.h"

SceneStringNames *SceneStringNames::singleton = nullptr;

// The members are made, in declaration order, by their initialisers.
SceneStringNames::SceneStringNames() {}

void SceneStringNames::create() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = memnew(SceneStringNames);
}

void SceneStringNames::free() {
	if (singleton == nullptr) {
		return;
	}
	// The destructor releases the members in reverse declaration order.
	memdelete(singleton);
	singleton = nullptr;
}
