#include "core/config/engine.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "core/version.h"

Engine *Engine::singleton = nullptr;

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	Object *const *E = singleton_ptrs.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	return *E;
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			break;
		}
	}
	singleton_ptrs.erase(p_name);
}

void Engine::get_singletons(List<Singleton> *p_singletons) const {
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

Dictionary Engine::get_version_info() const {
	Dictionary dict;
	dict["major"] = VANTOR_VERSION_MAJOR;
	dict["minor"] = VANTOR_VERSION_MINOR;
	dict["patch"] = VANTOR_VERSION_PATCH;
	dict["hex"] = VANTOR_VERSION_HEX;
	dict["status"] = VANTOR_VERSION_STATUS;
	dict["build"] = VANTOR_VERSION_BUILD;
	const String hash = VANTOR_VERSION_HASH;
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;
	dict["timestamp"] = VANTOR_VERSION_TIMESTAMP;

	// Composed from the stored entries; a patch of 0 is left out.
	String text = String(dict["major"]) + "." + String(dict["minor"]);
	if (int64_t(dict["patch"]) != 0) {
		text += "." + String(dict["patch"]);
	}
	text += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = text;
	return dict;
}

String Engine::get_architecture_name() const {
	return VANTOR_ARCHITECTURE_NAME;
}
