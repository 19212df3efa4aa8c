// ClassDB: questions about a class as a whole, completed property defaults,
// and the resource file extensions.

#include "core/config/engine.h"
#include "core/io/resource_loader.h"
#include "core/object/script_language.h"
#include "core/object/class_db.h"
#include "core/object/class_db_state.h"
#include "core/string/vformat.h"

static const ClassDB::ClassInfo *find_class(const StringName &p_class) {
	ClassDB::ClassInfo *const *found = class_db_state().classes.getptr(p_class);
	return found ? *found : nullptr;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = find_class(p_class);
	if (ti == nullptr || ti->creation_func == nullptr) {
		// An old name answers for the class that replaced it.
		const StringName *remap = class_db_state().compat_classes.getptr(p_class);
		if (remap) {
			ti = find_class(*remap);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return !ti->disabled;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = find_class(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->exposed;
}

// The script of a global script class, loaded with no lock held (a loader
// may register classes); null when its file holds no script.
static Ref<Script> global_class_script(const StringName &p_class) {
	const String path = ScriptServer::get_global_class_path(p_class);
	const Ref<Resource> loaded = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	return Ref<Script>(Object::cast_to<Script>(loaded.ptr()));
}

// What the three questions ask of a global script class.
enum class GlobalScriptQuestion {
	ABSTRACT,
	INSTANTIABLE,
};

static bool answer_for_global_class(const StringName &p_class, GlobalScriptQuestion p_question, bool &r_answer) {
	if (!ScriptServer::is_global_class(p_class)) {
		return false;
	}
	const Ref<Script> script = global_class_script(p_class);
	r_answer = script.is_valid() && script->is_valid() && (p_question == GlobalScriptQuestion::ABSTRACT) == script->is_abstract();
	return true;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	{
		Lock lock(Lock::READ);
		const ClassInfo *ti = find_class(p_class);
		if (ti) {
			return class_usable(ti, true) && ti->is_virtual;
		}
	}
	bool answer = false;
	if (answer_for_global_class(p_class, GlobalScriptQuestion::ABSTRACT, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	{
		Lock lock(Lock::READ);
		const ClassInfo *ti = find_class(p_class);
		if (ti) {
			return class_usable(ti, true);
		}
	}
	bool answer = false;
	if (answer_for_global_class(p_class, GlobalScriptQuestion::INSTANTIABLE, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::is_abstract(const StringName &p_class) {
	{
		Lock lock(Lock::READ);
		const ClassInfo *ti = find_class(p_class);
		if (ti) {
			return ti->creation_func == nullptr && (ti->vnextension == nullptr || !ti->vnextension->can_create());
		}
	}
	bool answer = false;
	if (answer_for_global_class(p_class, GlobalScriptQuestion::ABSTRACT, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	ClassDBState &state = class_db_state();
	if (!state.defaults_filled.has(p_class)) {
		if (!state.default_values.has(p_class)) {
			state.default_values[p_class] = HashMap<StringName, Variant>();
		}
		// A singleton answers for itself; otherwise a temporary instance,
		// unless the class is meant to be extended first.
		Object *instance = nullptr;
		bool temporary = false;
		Engine *engine = Engine::get_singleton();
		if (engine && engine->has_singleton(p_class)) {
			instance = engine->get_singleton_object(p_class);
		} else if (class_exists(p_class) && can_instantiate(p_class) && !is_virtual(p_class)) {
			instance = instantiate(p_class);
			temporary = true;
		}
		if (instance) {
			List<PropertyInfo> properties;
			instance->get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				if (!(property.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name = property.name;
				// Values recorded by registration code win.
				HashMap<StringName, Variant> &defaults = state.default_values[p_class];
				if (!defaults.has(name)) {
					const Variant value = instance->get(name);
					state.default_values[p_class][name] = value;
				}
			}
			if (temporary) {
				memdelete(instance);
			}
		}
		state.defaults_filled[p_class] = true;
	}
	const HashMap<StringName, Variant> *defaults = state.default_values.getptr(p_class);
	const Variant *value = defaults ? defaults->getptr(p_property) : nullptr;
	if (r_valid) {
		*r_valid = value != nullptr;
	}
	return value ? *value : Variant();
}

void ClassDB::clear_default_values() {
	class_db_state().default_values.clear();
	class_db_state().defaults_filled.clear();
}

// --- Resource extensions ------------------------------------------------------------

void ClassDB::register_resource_extension(const StringName &p_extension, const StringName &p_class) {
	Lock lock(Lock::WRITE);
	ClassDBState &state = class_db_state();
	if (!state.resource_base_extensions.has(p_extension)) {
		state.resource_base_extensions[p_extension] = p_class;
	}
}

void ClassDB::get_resource_extensions(List<String> *p_extensions) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, StringName> &E : class_db_state().resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

bool ClassDB::has_resource_extension(const StringName &p_extension) {
	Lock lock(Lock::READ);
	return class_db_state().resource_base_extensions.has(p_extension);
}

void ClassDB::get_resource_extensions_for_class(const StringName &p_class, List<String> *p_extensions) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, StringName> &E : class_db_state().resource_base_extensions) {
		if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}
