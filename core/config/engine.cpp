#include "core/config/engine.h"

Engine *Engine::singleton = nullptr;

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
