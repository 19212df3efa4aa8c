#include "modules/vnscript/vnscript.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"

// -- function handles -----------------------------------------------------------

VNScript::UpdatableFuncPtr::UpdatableFuncPtr(VNScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	function = p_function;
	script = p_function->get_script();
	ERR_FAIL_NULL(script);
	std::lock_guard<std::recursive_mutex> guard(script->function_pointer_mutex);
	if (script->updatable_function_pointers == nullptr) {
		script->updatable_function_pointers = memnew(List<UpdatableFuncPtr *>);
	}
	list_element = script->updatable_function_pointers->push_back(this);
}

VNScript::UpdatableFuncPtr::~UpdatableFuncPtr() {
	if (function == nullptr && script == nullptr) {
		// Empty, or detached by its script's destruction.
		return;
	}
	ERR_FAIL_NULL(script);
	if (list_element != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(script->function_pointer_mutex);
		script->updatable_function_pointers->erase(list_element);
	}
}

void VNScript::_replace_function_pointers(const HashMap<VNScriptFunction *, VNScriptFunction *> &p_replacements) {
	std::lock_guard<std::recursive_mutex> guard(function_pointer_mutex);
	if (updatable_function_pointers != nullptr) {
		for (UpdatableFuncPtr *handle : *updatable_function_pointers) {
			VNScriptFunction *const *replacement = p_replacements.getptr(handle->function);
			// A handle of an earlier compilation's lambda has nothing left to
			// point to.
			handle->function = replacement != nullptr ? *replacement : nullptr;
		}
	}
	// Still holding this class's lock: outer before inner.
	for (KeyValue<StringName, Ref<VNScript>> &subclass : subclasses) {
		subclass.value->_replace_function_pointers(p_replacements);
	}
}

void VNScript::replace_function_pointers(const HashMap<VNScriptFunction *, VNScriptFunction *> &p_replacements) {
	_replace_function_pointers(p_replacements);
}

int VNScript::get_updatable_function_pointer_count() {
	std::lock_guard<std::recursive_mutex> guard(function_pointer_mutex);
	return updatable_function_pointers != nullptr ? updatable_function_pointers->size() : 0;
}

// -- construction and clearing ----------------------------------------------------

VNScript::VNScript() {
	rpc_config = Dictionary();
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->_link_script(this);
	}
	path = "vnscript://" + String::num_uint64(uint64_t(get_instance_id())) + ".vn";
}

void VNScript::clear() {
	if (clearing) {
		return;
	}
	clearing = true;

	{
		std::lock_guard<std::recursive_mutex> guard(function_pointer_mutex);
		if (updatable_function_pointers != nullptr) {
			for (UpdatableFuncPtr *handle : *updatable_function_pointers) {
				handle->function = nullptr;
			}
		}
	}

	// A function reachable twice (an initializer also in the table) is
	// deleted once.
	HashMap<VNScriptFunction *, bool> to_delete;
	for (KeyValue<StringName, VNScriptFunction *> &entry : functions) {
		to_delete[entry.value] = true;
	}
	functions.clear();

	member_indices.clear();
	static_variables.clear();
	static_variable_indices.clear();

	VNScriptFunction **implicit[] = {&implicit_initializer, &implicit_ready, &static_initializer};
	for (VNScriptFunction **slot : implicit) {
		if (*slot != nullptr) {
			to_delete[*slot] = true;
			*slot = nullptr;
		}
	}
	initializer = nullptr;

	struct Orphan {
		ObjectID id;
		String name;
	};
	Vector<Orphan> orphans;
	for (KeyValue<StringName, Ref<VNScript>> &subclass : subclasses) {
		subclass.value->outer = nullptr;
		orphans.push_back({subclass.value->get_instance_id(), subclass.value->fully_qualified_name});
	}
	subclasses.clear();
	constants.clear();
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	for (const Orphan &orphan : orphans) {
		if (language != nullptr && ObjectDB::get_instance(orphan.id) != nullptr) {
			language->_add_orphan_subclass(orphan.name, orphan.id);
		}
	}

	for (KeyValue<VNScriptFunction *, bool> &entry : to_delete) {
		memdelete(entry.key);
	}
	lambda_info.clear();
}

void VNScript::cancel_pending_functions() {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language == nullptr) {
		VNScriptInstance::cancel_function_states(pending_function_states, false);
		return;
	}
	std::lock_guard<std::recursive_mutex> guard(language->mutex);
	VNScriptInstance::cancel_function_states(pending_function_states, false);
}

VNScript::~VNScript() {
	if (!destructing) {
		destructing = true;
		if (is_print_verbose_enabled()) {
			std::lock_guard<std::recursive_mutex> guard(function_pointer_mutex);
			if (updatable_function_pointers != nullptr && !updatable_function_pointers->is_empty()) {
				print_line(vformat("VNScript: %d orphaned lambdas becoming invalid at destruction of script '%s'.", updatable_function_pointers->size(), fully_qualified_name));
			}
		}
		clear();
		cancel_pending_functions();
		VNScriptLanguage *language = VNScriptLanguage::get_singleton();
		if (language != nullptr) {
			language->_unlink_script(this);
		}
	}
	// Handles that outlive the script must not reach back into it.
	std::lock_guard<std::recursive_mutex> guard(function_pointer_mutex);
	if (updatable_function_pointers != nullptr) {
		for (UpdatableFuncPtr *handle : *updatable_function_pointers) {
			handle->script = nullptr;
			handle->list_element = nullptr;
		}
		memdelete(updatable_function_pointers);
		updatable_function_pointers = nullptr;
	}
}

// -- compiler-facing setters -------------------------------------------------------

void VNScript::set_native(const Ref<VNScriptNativeClass> &p_native) {
	native = p_native;
}

void VNScript::add_subclass(const StringName &p_name, const Ref<VNScript> &p_subclass) {
	ERR_FAIL_COND(p_subclass.is_null());
	p_subclass->outer = this;
	subclasses[p_name] = p_subclass;
}

void VNScript::add_function(VNScriptFunction *p_function) {
	ERR_FAIL_NULL(p_function);
	functions[p_function->get_name()] = p_function;
	if (p_function->get_name() == VNScriptLanguage::get_singleton()->strings._init) {
		initializer = p_function;
	}
}

void VNScript::set_implicit_functions(VNScriptFunction *p_initializer, VNScriptFunction *p_implicit_ready, VNScriptFunction *p_static_initializer) {
	implicit_initializer = p_initializer;
	implicit_ready = p_implicit_ready;
	static_initializer = p_static_initializer;
}

void VNScript::add_member(const StringName &p_name, const MemberInfo &p_info, bool p_own) {
	member_indices[p_name] = p_info;
	if (p_own) {
		members[p_name] = true;
	}
}

void VNScript::add_static_variable(const StringName &p_name, const MemberInfo &p_info, const Variant &p_value) {
	MemberInfo info = p_info;
	info.index = static_variables.size();
	static_variable_indices[p_name] = info;
	static_variables.push_back(p_value);
}

// -- sources and paths ----------------------------------------------------------------

void VNScript::set_source_code(const String &p_code) {
	if (source == p_code) {
		return;
	}
	source = p_code;
}

Error VNScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("vnscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		const String name = (err >= 0 && err <= ERR_PRINTER_ON_FIRE) ? String(error_names[err]) : String("(invalid error code)");
		ERR_FAIL_COND_V_MSG(err, err, "Attempt to open script '" + p_path + "' resulted in error '" + name + "'.");
	}
	const uint64_t len = file->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(len + 1);
	const uint64_t r = file->get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, ERR_CANT_OPEN);
	buffer.write[len] = 0;
	String text;
	if (text.append_utf8(reinterpret_cast<const char *>(buffer.ptr()), len) != OK) {
		ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	source = text;
	path = p_path;
	path_valid = true;
	return OK;
}

String VNScript::get_script_path() const {
	if (!path_valid && !get_path().is_empty()) {
		return get_path();
	}
	return path;
}

void VNScript::set_path(const String &p_path, bool p_take_over) {
	if (outer == nullptr) {
		Script::set_path(p_path, p_take_over);
	}
	const String old_path = path;
	path = p_path;
	path_valid = true;
	VNScriptCache::move_script(old_path, p_path);
	for (KeyValue<StringName, Ref<VNScript>> &subclass : subclasses) {
		subclass.value->set_path(p_path, p_take_over);
	}
}

void VNScript::set_path_cache(const String &p_path) {
	if (outer == nullptr) {
		Script::set_path_cache(p_path);
	}
	path = p_path;
	path_valid = true;
	for (KeyValue<StringName, Ref<VNScript>> &subclass : subclasses) {
		subclass.value->set_path_cache(p_path);
	}
}

// -- script interface ------------------------------------------------------------------

Ref<Script> VNScript::get_base_script() const {
	return Ref<Script>(base.ptr());
}

bool VNScript::instance_has(const Object *p_this) const {
	std::lock_guard<std::recursive_mutex> guard(VNScriptLanguage::get_singleton()->mutex);
	return instances.has(const_cast<Object *>(p_this));
}

ScriptInstance *VNScript::placeholder_instance_create(Object *p_this) {
	VN_UNUSED(p_this);
	return nullptr;
}

ScriptLanguage *VNScript::get_language() const {
	return VNScriptLanguage::get_singleton();
}

bool VNScript::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	VN_UNUSED(p_property);
	VN_UNUSED(r_value);
	return false;
}

int VNScript::get_member_line(const StringName &p_member) const {
	VN_UNUSED(p_member);
	return -1;
}

void VNScript::_bind_methods() {
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &VNScript::_new, MethodInfo("new"));
}
