// ClassDB: classes that native extensions define, and the native structure
// layouts exchanged with them.

#include "core/object/object.h"
#include "core/object/class_db.h"
#include "core/object/class_db_state.h"
#include "core/string/vformat.h"

void ClassDB::register_extension_class(const ExtensionClassRecord *p_extension) {
	ERR_FAIL_NULL(p_extension);
	// The engine's global lock serialises extension loading; the registry's
	// own write lock keeps readers on other threads off the table while the
	// record goes in.
	MutexLock<GlobalLock> global(global_lock);
	Lock lock(Lock::WRITE);
	HashMap<StringName, ClassInfo *> &classes = class_db_state().classes;
	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), vformat("Class already registered: '%s'.", String(p_extension->class_name)));
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), vformat("Parent class name for extension class not found: '%s'.", String(p_extension->parent_class_name)));

	ClassInfo *parent = classes[p_extension->parent_class_name];
	CreationFunc creation = nullptr;
	if (!p_extension->is_abstract) {
		// Through extension ancestors only, to the first engine class: that
		// one builds the object the extension instance attaches to.
		const ClassInfo *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->vnextension && concrete_ancestor->inherits_ptr) {
			concrete_ancestor = concrete_ancestor->inherits_ptr;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, vformat("Extension class '%s' cannot extend native abstract class '%s'.", String(p_extension->class_name), String(concrete_ancestor->name)));
		creation = concrete_ancestor->creation_func;
	}

	ClassInfo *c = memnew(ClassInfo);
	c->api = p_extension->is_editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c->vnextension = p_extension;
	c->name = p_extension->class_name;
	c->is_virtual = p_extension->is_virtual;
	c->creation_func = creation;
	c->inherits = parent->name;
	c->class_ptr = parent->class_ptr;
	c->inherits_ptr = parent;
	c->exposed = p_extension->is_exposed;
	if (c->exposed) {
		// An exposed class makes its whole chain visible.
		for (ClassInfo *ancestor = parent; ancestor && !ancestor->exposed; ancestor = ancestor->inherits_ptr) {
			ancestor->exposed = true;
		}
	}
	c->reloadable = p_extension->reloadable;
	c->vntype = p_extension->vntype;
	c->disabled = false;
	classes[c->name] = c;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	// Written under the lock like every change: readers on other threads,
	// and the threads' remembered method finds, see the class go.
	Lock lock(Lock::WRITE);
	ClassDBState &state = class_db_state();
	ClassInfo *c = _class_info(p_class);
	ERR_FAIL_NULL_MSG(c, vformat("Class '%s' does not exist.", String(p_class)));
	if (p_free_method_binds) {
		for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
			memdelete(F.value);
		}
	}
	state.classes.erase(p_class);
	memdelete(c);
	state.default_values.erase(p_class);
	state.defaults_filled.erase(p_class);
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	const ExtensionClassRecord *extension = nullptr;
	{
		Lock lock(Lock::READ);
		ClassDBState &state = class_db_state();
		const ClassInfo *ti = _class_info(p_class);
		if (!class_usable(ti, true)) {
			const StringName *remap = state.compat_classes.getptr(p_class);
			if (remap) {
				ti = _class_info(*remap);
			}
		}
		ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_MSG(ti->disabled, vformat("Class '%s' is disabled.", String(p_class)));
		ERR_FAIL_NULL_MSG(ti->vnextension, vformat("Class '%s' has no native extension.", String(p_class)));
		extension = ti->vnextension;
	}
	// Attaching also makes the object report the extension's class.
	p_object->_set_extension(extension, p_instance);
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	ClassDBState::NativeStruct ns;
	ns.code = p_code;
	ns.struct_size = p_current_size;
	class_db_state().native_structs[p_name] = ns;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	const HashMap<StringName, ClassDBState::NativeStruct> &native_structs = class_db_state().native_structs;
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs.get(p_name).struct_size;
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	const HashMap<StringName, ClassDBState::NativeStruct> &native_structs = class_db_state().native_structs;
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs.get(p_name).code;
}

void *ClassDB::get_class_tag(const StringName &p_class) {
	const ClassInfo *info = _class_info(p_class);
	return info ? info->class_ptr : nullptr;
}
