#include "core/config/engine.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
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

void Engine::_update_effective_values() {
	const double m = speed_multiplier;
	double ticks = double(physics_ticks_per_second) * m;
	if (ticks < 1.0) {
		ticks = 1.0;
	}
	effective_physics_ticks_per_second = int32_t(ticks);
	// The effective cap never drops below the configured one.
	double steps = double(max_physics_steps_per_frame) * m;
	if (steps < double(max_physics_steps_per_frame)) {
		steps = max_physics_steps_per_frame;
	}
	effective_max_physics_steps_per_frame = int32_t(steps);
	effective_time_scale = time_scale * m;
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
	_update_effective_values();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	_update_effective_values();
}

void Engine::set_max_fps(int p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency = p_msec > 1 ? p_msec : 1;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = p_threshold < 0 ? 0 : p_threshold;
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
	_update_effective_values();
}

void Engine::set_print_to_stdout(bool p_enabled) {
	print_to_stdout_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return print_to_stdout_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	print_error_messages_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return print_error_messages_enabled;
}

void Engine::print_header(const String &p_string) const {
	if (print_header_enabled) {
		print_line(p_string);
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (print_header_enabled) {
		print_rich_text_line(p_string);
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

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.editor_only) {
			return true;
		}
	}
	return false;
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

	dict["string"] = compose_version_string(dict);
	return dict;
}

String Engine::compose_version_string(const Dictionary &p_info) {
	String text = String(p_info["major"]) + "." + String(p_info["minor"]);
	if (int64_t(p_info["patch"]) != 0) {
		text += "." + String(p_info["patch"]);
	}
	return text + "-" + String(p_info["status"]) + " (" + String(p_info["build"]) + ")";
}

String Engine::get_architecture_name() const {
	return VANTOR_ARCHITECTURE_NAME;
}
