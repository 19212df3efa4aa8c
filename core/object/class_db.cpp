#include "core/object/class_db.h"

#include "core/object/class_db_state.h"
#include "core/string/vformat.h"
#include "core/templates/sort_array.h"

#include <atomic>
#include <thread>

void ClassDBRWLock::_pause() {
	std::this_thread::yield();
}

// Bumped by every writer as it takes the lock: a method found under one
// value is still the answer while the value stands.
static std::atomic<uint64_t> write_generation{ 1 };

void ClassDBRWLock::lock() {
	writers.lock();
	write_generation.fetch_add(1, std::memory_order_acq_rel);
	state.fetch_or(WRITER, std::memory_order_acquire);
	while (state.load(std::memory_order_acquire) != WRITER) {
		_pause();
	}
}

void ClassDBRWLock::unlock() {
	state.fetch_and(~WRITER, std::memory_order_release);
	writers.unlock();
}

ClassDBState &class_db_state() {
	// Built on first use, so classes may register from static initialisers.
	static ClassDBState state;
	return state;
}

// 0: the thread does not hold the registry lock; 1: reading; 2: writing.
static thread_local uint32_t lock_state = 0;

ClassDB::Lock::Lock(Mode p_mode) :
        mode(p_mode) {
	if (mode == READ) {
		if (lock_state == 0) {
			lock_state = 1;
			class_db_state().lock.lock_shared();
			taken = true;
		}
		return;
	}
	if (lock_state == 1) {
		CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
	}
	if (lock_state == 0) {
		lock_state = 2;
		class_db_state().lock.lock();
		taken = true;
	}
}

ClassDB::Lock::~Lock() {
	if (!taken) {
		return;
	}
	if (mode == READ) {
		class_db_state().lock.unlock_shared();
	} else {
		class_db_state().lock.unlock();
	}
	lock_state = 0;
}

ClassDB::ClassInfo *ClassDB::_class_info(const StringName &p_class) {
	ClassInfo **info = class_db_state().classes.getptr(p_class);
	return info ? *info : nullptr;
}

// --- Classes ---------------------------------------------------------------------

void ClassDB::set_current_api(APIType p_api) {
	class_db_state().current_api = p_api;
}

ClassDB::APIType ClassDB::get_current_api() {
	return class_db_state().current_api;
}

void ClassDB::_add_class(const VNType *p_type, const VNType *p_parent) {
	Lock lock(Lock::WRITE);
	ClassDBState &state = class_db_state();
	HashMap<StringName, ClassInfo *> &classes = state.classes;
	const StringName &name = p_type->name;
	ERR_FAIL_COND_MSG(classes.has(name), vformat("Class '%s' already exists.", String(name)));

	ClassInfo &ti = *memnew(ClassInfo);
	classes[name] = &ti;
	ti.name = name;
	ti.vntype = p_type;
	if (p_parent) {
		ti.inherits = p_parent->name;
	}
	ti.api = state.current_api;
	if (ti.inherits != StringName()) {
		ERR_FAIL_COND(!classes.has(ti.inherits));
		ti.inherits_ptr = classes[ti.inherits];
	}
}

void ClassDB::_initialize_class(const VNType *p_type, const VNType *p_parent, void (*p_bind_methods)()) {
	Lock lock(Lock::WRITE);
	if (p_type->initialized.load(std::memory_order_acquire)) {
		return;
	}
	_add_class(p_type, p_parent);
	if (p_bind_methods) {
		p_bind_methods();
	}
	p_type->initialized.store(true, std::memory_order_release);
}

bool ClassDB::_register_template(const StringName &p_class, CreationFunc p_creator, bool p_set_virtual, bool p_virtual, void *p_class_ptr) {
	Lock lock(Lock::WRITE);
	ClassInfo *t = _class_info(p_class);
	ERR_FAIL_NULL_V(t, false);
	if (p_creator) {
		t->creation_func = p_creator;
	}
	if (p_set_virtual) {
		t->is_virtual = p_virtual;
	}
	t->exposed = true;
	t->class_ptr = p_class_ptr;
	t->api = class_db_state().current_api;
	return true;
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock lock(Lock::WRITE);
	class_db_state().compat_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	Lock lock(Lock::READ);
	ClassDBState &state = class_db_state();
	if (state.classes.has(p_class)) {
		return p_class;
	}
	const StringName *remap = state.compat_classes.getptr(p_class);
	return remap ? *remap : p_class;
}

bool ClassDB::class_exists(const StringName &p_class) {
	Lock lock(Lock::READ);
	return class_db_state().classes.has(p_class);
}

// Whether p_class is the record's class or one of its ancestors.
static bool chain_has(const ClassDB::ClassInfo *p_info, const StringName &p_class) {
	for (const ClassDB::ClassInfo *ti = p_info; ti; ti = ti->inherits_ptr) {
		if (ti->name == p_class) {
			return true;
		}
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock lock(Lock::READ);
	return chain_has(_class_info(p_class), p_inherits);
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = _class_info(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), vformat("Cannot get class '%s'.", String(p_class)));
	return ti->inherits;
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = _class_info(p_class);
	return ti ? ti->inherits : StringName();
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	const uint32_t start = p_classes.size();
	p_classes.reserve(start + class_db_state().classes.size());
	for (const KeyValue<StringName, ClassInfo *> &E : class_db_state().classes) {
		p_classes.push_back(E.key);
	}
	struct ByText {
		bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
	};
	SortArray<StringName, ByText> sorter;
	sorter.sort(p_classes.ptr() + start, p_classes.size() - start);
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, ClassInfo *> &E : class_db_state().classes) {
		if (E.key != p_class && chain_has(E.value, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

bool ClassDB::get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result) {
	Lock lock(Lock::READ);
	const ClassInfo *start = _class_info(p_class);
	if (start == nullptr) {
		return false;
	}
	int64_t count = 0;
	for (const ClassInfo *ti = start; ti; ti = ti->inherits_ptr) {
		count++;
	}
	int64_t index = r_result.size();
	r_result.resize(index + count);
	for (const ClassInfo *ti = start; ti; ti = ti->inherits_ptr) {
		r_result.write[index++] = ti->name;
	}
	return true;
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = _class_info(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->api;
}

const VNType *ClassDB::get_vntype(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->vntype;
}

// The record instantiate would use: the class's own, or the remapped one
// when the class's own cannot be used. Called under the read lock.
static const ClassDB::ClassInfo *instantiable_record(const StringName &p_class, bool p_exposed_only) {
	ClassDBState &state = class_db_state();
	ClassDB::ClassInfo *const *found = state.classes.getptr(p_class);
	const ClassDB::ClassInfo *ti = found ? *found : nullptr;
	if (!class_usable(ti, p_exposed_only)) {
		const StringName *remap = state.compat_classes.getptr(p_class);
		if (remap) {
			ClassDB::ClassInfo *const *replacement = state.classes.getptr(*remap);
			ti = replacement ? *replacement : nullptr;
		}
	}
	return ti;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only) {
	CreationFunc creation = nullptr;
	const ExtensionClassRecord *extension = nullptr;
	{
		Lock lock(Lock::READ);
		const ClassInfo *ti = instantiable_record(p_class, p_exposed_only);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, vformat("Class '%s' is disabled.", String(p_class)));
		const bool legacy_unexposed = ti->vnextension && ti->vnextension->legacy_unexposed;
		if (p_exposed_only && !legacy_unexposed) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, vformat("Class '%s' isn't exposed.", String(p_class)));
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, vformat("Class '%s' or its base class cannot be instantiated.", String(p_class)));
		creation = ti->creation_func;
		extension = ti->vnextension;
	}
	// Created without the lock, so a creation may register classes.
	if (extension) {
		if (extension->create_instance) {
			return extension->create_instance(extension->class_userdata, p_notify_postinitialize);
		}
		if (extension->create_instance_legacy) {
			return extension->create_instance_legacy(extension->class_userdata);
		}
	}
	return creation(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true);
}

Object *ClassDB::instantiate_without_postinit(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true);
}

// --- Methods -------------------------------------------------------------------------

void ClassDB::_bind_compatibility(ClassInfo *p_class, MethodBind *p_bind) {
	p_class->method_map_compatibility[p_bind->get_name()].push_back(p_bind);
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname = StringName(p_name);
	Lock lock(Lock::WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	const StringName instance_type = p_bind->get_instance_class();
	ClassInfo *type = _class_info(instance_type);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Couldn't bind method '%s' for instance '%s'.", String(mdname), String(instance_type)));
	}
	if (!p_compatibility && type->method_map.has(mdname)) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound '%s::%s'.", String(instance_type), String(mdname)));
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
	} else {
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_args(defvals);
	p_bind->set_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_with_defaults(MethodBind *p_bind, bool p_compatibility, const char *p_name, const Vector<Variant> &p_defaults) {
	LocalVector<const Variant *> pointers;
	for (const Variant &value : p_defaults) {
		pointers.push_back(&value);
	}
	return bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, p_compatibility, p_name, pointers.ptr(), int(pointers.size()));
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility) {
	Lock lock(Lock::WRITE);
	const StringName method_name = p_bind->get_name();
	ClassInfo *type = _class_info(p_class);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_MSG(vformat("Couldn't bind custom method '%s' for instance '%s'.", String(method_name), String(p_class)));
	}
	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
		return;
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_bind);
		ERR_FAIL_MSG(vformat("Method already bound '%s::%s'.", String(p_class), String(method_name)));
	}
	type->method_map[method_name] = p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(p_name);
	p_bind->set_default_args(p_default_args);
	const StringName instance_type = p_bind->get_instance_class();
	ClassInfo *type = _class_info(instance_type);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}
	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
		return p_bind;
	}
	if (type->method_map.has(p_name)) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound: '%s::%s'.", String(instance_type), String(p_name)));
	}
	type->method_map[p_name] = p_bind;
	return p_bind;
}

namespace {

// Each thread remembers the methods it found, so a call by name (every
// Object::callp) skips the registry lock and its two map lookups. Only
// finds are kept: their class and method names are held by the registry,
// so the name addresses that key an entry cannot be reused by other
// names while its generation stands.
struct MethodCacheEntry {
	const void *class_key = nullptr;
	const void *method_key = nullptr;
	uint64_t generation = 0;
	MethodBind *bind = nullptr;
};
constexpr uint32_t METHOD_CACHE_SIZE = 64; // a power of two
thread_local MethodCacheEntry method_cache[METHOD_CACHE_SIZE];

_FORCE_INLINE_ MethodCacheEntry &method_cache_entry(const void *p_class_key, const void *p_method_key) {
	const uintptr_t mix = (uintptr_t(p_class_key) >> 4) * 31 + (uintptr_t(p_method_key) >> 4);
	return method_cache[(mix ^ (mix >> 7)) & (METHOD_CACHE_SIZE - 1)];
}

} // namespace

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	const void *class_key = p_class.data_unique_pointer();
	const void *method_key = p_name.data_unique_pointer();
	MethodCacheEntry &entry = method_cache_entry(class_key, method_key);
	const uint64_t generation = write_generation.load(std::memory_order_acquire);
	if (entry.class_key == class_key && entry.method_key == method_key && entry.generation == generation && class_key != nullptr) {
		return entry.bind;
	}
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			entry.class_key = class_key;
			entry.method_key = method_key;
			entry.generation = generation;
			entry.bind = *method;
			return *method;
		}
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if ((*method)->get_compatibility_hash() == p_hash) {
				return *method;
			}
		}
		const Vector<MethodBind *> *compat = type->method_map_compatibility.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (bind->get_compatibility_hash() == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (!type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &E : type->method_map) {
				p_methods->push_back(method_info_from_bind(E.value));
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (!type->disabled) {
			MethodBind *const *method = type->method_map.getptr(p_method);
			if (method && *method) {
				if (r_info) {
					*r_info = method_info_from_bind(*method);
				}
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	Lock lock(Lock::WRITE);
	ClassInfo *check = _class_info(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_flags(p_flags);
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	VN_UNUSED(p_method);
	VN_UNUSED(p_virtual);
	VN_UNUSED(p_arg_names);
	VN_UNUSED(p_object_core);
	ERR_FAIL_COND_MSG(!class_exists(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
	// Nothing is recorded; the lock is still taken so that a call from a
	// reading thread fails as every registration does.
	Lock lock(Lock::WRITE);
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method) {
	VN_UNUSED(p_method);
	ERR_FAIL_COND_MSG(!class_exists(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method) {
	ERR_FAIL_COND_MSG(!class_exists(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
	Lock lock(Lock::WRITE);
	_class_info(p_class)->virtual_methods_compat[StringName(p_method.name)].push_back(p_method.get_compatibility_hash());
}

Vector<uint32_t> ClassDB::get_virtual_compat_hashes(const StringName &p_class, const StringName &p_method) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const Vector<uint32_t> *hashes = type->virtual_methods_compat.getptr(p_method);
		if (hashes) {
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}

// --- Clean-up ---------------------------------------------------------------------

void ClassDB::cleanup() {
	{
		Lock lock(Lock::WRITE);
		ClassDBState &state = class_db_state();
		for (KeyValue<StringName, ClassInfo *> &E : state.classes) {
			ClassInfo *ti = E.value;
			for (KeyValue<StringName, MethodBind *> &M : ti->method_map) {
				memdelete(M.value);
			}
			for (KeyValue<StringName, Vector<MethodBind *>> &M : ti->method_map_compatibility) {
				for (MethodBind *bind : M.value) {
					memdelete(bind);
				}
			}
			memdelete(ti);
		}
		state.classes.clear();
		state.compat_classes.clear();
		state.resource_base_extensions.clear();
		state.native_structs.clear();
		state.default_values.clear();
		state.defaults_filled.clear();
	}
	free_vntype_records();
}
