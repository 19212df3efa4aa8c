#pragma once

// ClassDB: the registry of engine classes. Each class has one record, keyed
// by name, linking it to its parent and holding its script-visible members:
// bound methods, integer constants and enums, signals and properties.
// Classes enter it from their one-time initialisation (run by the first
// object made of them, or by register_class); creation by name goes through
// the creation function that register_class installs.
//
// One reader/writer lock guards everything; it is re-entrant per thread
// (a thread holding it in either mode does not take it again for reading),
// and asking for writing while holding it for reading is fatal.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

struct ExtensionClassRecord;

// Method names at binding sites; argument names are not kept, so only the
// method name is used.
#define D_METHOD(m_name, ...) m_name

class ClassDB {
public:
	enum APIType : uint32_t {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	struct EnumInfo {
		List<StringName> constants;
		// Takes the flag of the most recently bound constant.
		bool is_bitfield = false;
	};

	struct PropertySetGet {
		// -1: plain property; otherwise passed to the setter and getter.
		int index = -1;
		StringName setter;
		StringName getter;
		// Resolved when the property is added; null when not bound by then.
		MethodBind *setter_bind = nullptr;
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	typedef Object *(*CreationFunc)(bool p_notify_postinitialize);

	// Every record is its own allocation, so parent links stay valid while
	// classes are added.
	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *inherits_ptr = nullptr;
		void *class_ptr = nullptr;
		const VNType *vntype = nullptr;
		// Null for engine classes.
		const ExtensionClassRecord *vnextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		// Older signatures kept under the same name, in binding order.
		HashMap<StringName, Vector<MethodBind *>> method_map_compatibility;
		AHashMap<StringName, int64_t> constant_map;
		HashMap<StringName, EnumInfo> enum_map;
		AHashMap<StringName, MethodInfo> signal_map;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		AHashMap<StringName, PropertySetGet> property_setget;
		// Per hook name, the hashes of its older signatures.
		HashMap<StringName, Vector<uint32_t>> virtual_methods_compat;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		// Extension classes only.
		bool reloadable = false;
		bool is_virtual = false;
		CreationFunc creation_func = nullptr;
	};

	// Scoped hold of the registry lock. A READ guard on a thread that holds
	// the lock already takes nothing; so does a WRITE guard on a writer.
	class Lock {
	public:
		enum Mode {
			READ,
			WRITE,
		};

		explicit Lock(Mode p_mode);
		~Lock();
		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;

	private:
		Mode mode;
		bool taken = false;
	};

private:
	static ClassInfo *_class_info(const StringName &p_class);
	static void _bind_compatibility(ClassInfo *p_class, MethodBind *p_bind);
	// False when the class has no entry.
	static bool _register_template(const StringName &p_class, CreationFunc p_creator, bool p_set_virtual, bool p_virtual, void *p_class_ptr);
	static MethodBind *_bind_with_defaults(MethodBind *p_bind, bool p_compatibility, const char *p_name, const Vector<Variant> &p_defaults);

	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		// Built without memnew's post-initialisation, which runs only when
		// asked for.
		T *object = ::new ("") T;
		// Object's own set-up: a class may declare an initialize() of its own
		// (a main loop does), which must not run here.
		static_cast<Object *>(object)->initialize();
		if (p_notify_postinitialize) {
			object->postinitialize_tail();
		}
		return object;
	}

	template <typename... VarArgs>
	static Vector<Variant> _defaults(const VarArgs &...p_defaults) {
		Vector<Variant> defaults;
		(defaults.push_back(Variant(p_defaults)), ...);
		return defaults;
	}

public:
	// --- Classes ---

	static void set_current_api(APIType p_api);
	static APIType get_current_api();

	// Enters a class under its parent (null for a root); run once per class
	// by its initialisation, parents first.
	static void _add_class(const VNType *p_type, const VNType *p_parent);
	// The body of a class's one-time initialisation: adds the class and runs
	// its bind function once, under the write lock.
	static void _initialize_class(const VNType *p_type, const VNType *p_parent, void (*p_bind_methods)());

	// Makes T creatable by name (p_virtual marks a class scripts must extend).
	// A resource class also records the base extension it declares or
	// inherits, under the declaring class's name.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		if (!_register_template(StringName(T::get_class_static()), &creator<T>, true, p_virtual, T::get_class_ptr_static())) {
			return;
		}
		if constexpr (requires { T::_resource_base_extension_static(); }) {
			add_resource_base_extension(StringName(T::_resource_base_extension_static()), T::_resource_base_extension_type_static()->name);
		}
	}

	// Known and exposed, but never created by name.
	template <typename T>
	static void register_abstract_class() {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		_register_template(StringName(T::get_class_static()), nullptr, false, false, T::get_class_ptr_static());
	}

	// Created by T's own factory, which may make an implementing subclass.
	template <typename T>
	static void register_custom_instance_class() {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		_register_template(StringName(T::get_class_static()), &T::_create_custom_instance, false, false, T::get_class_ptr_static());
	}

	// An old class name and the class that now stands for it.
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	// Records the file extension of a resource class's own formats; the
	// first class to claim an extension keeps it.
	static void register_resource_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_extensions(List<String> *p_extensions);
	static bool has_resource_extension(const StringName &p_extension);
	// The extensions of p_class, its ancestors and its descendants.
	static void get_resource_extensions_for_class(const StringName &p_class, List<String> *p_extensions);
	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class) { register_resource_extension(p_extension, p_class); }
	static void get_resource_base_extensions(List<String> *p_extensions) { get_resource_extensions(p_extensions); }
	static bool is_resource_extension(const StringName &p_extension) { return has_resource_extension(p_extension); }

	static bool class_exists(const StringName &p_class);
	// True when p_class is p_inherits or derives from it; false for an
	// unregistered class.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	// Appends every class name, the appended part sorted.
	static void get_class_list(LocalVector<StringName> &p_classes);
	// Appends every class deriving from p_class, in registration order.
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	// The class and its ancestors up to the root; false for an unknown class.
	static bool get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result);
	static APIType get_api_type(const StringName &p_class);
	static const VNType *get_vntype(const StringName &p_class);

	// A new object of an exposed, enabled class with a creation function
	// (through a compatibility remap when the name itself cannot be used).
	static Object *instantiate(const StringName &p_class);
	// The caller runs the post-initialisation step itself.
	static Object *instantiate_without_postinit(const StringName &p_class);
	static Object *_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only);

	// --- Class state ---

	// Remapped when the class itself has no creation function.
	static bool is_class_enabled(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	// Registered virtual and creatable, or a global script class whose
	// script is abstract.
	static bool is_virtual(const StringName &p_class);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	// Recorded defaults, completed once per class from a singleton or a
	// temporary instance.
	static Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void clear_default_values();

	// --- Methods ---

	// Files p_bind under its owner class with the trailing defaults;
	// returns null (the bind deleted) when refused. A compatibility bind is
	// kept apart as an older signature and never clashes.
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility);
	static void bind_method_custom(const StringName &p_class, MethodBind *p_bind) { _bind_method_custom(p_class, p_bind, false); }
	// The caller holds the write lock.
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);

	// A method of the form m(const Variant **, int, Callable::CallError &);
	// p_info declares its fixed arguments and result.
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		Lock lock(Lock::WRITE);
		MethodBind *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
		ERR_FAIL_NULL_V(bind, nullptr);
		bind->set_flags(p_flags);
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}

	// bind_method(D_METHOD("name", "arg"...), &Class::method, defaults...):
	// the defaults belong to the last parameters, in order.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, const VarArgs &...p_defaults) {
		return _bind_with_defaults(create_method_bind(p_method), false, p_name, _defaults(p_defaults...));
	}
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_name, M p_method, const VarArgs &...p_defaults) {
		return _bind_with_defaults(create_method_bind(p_method), true, p_name, _defaults(p_defaults...));
	}
	// A static function filed under class C.
	template <typename C, typename F, typename... VarArgs>
	static MethodBind *bind_static_method(const char *p_name, F p_function, const VarArgs &...p_defaults) {
		return _bind_with_defaults(create_static_method_bind<C>(p_function), false, p_name, _defaults(p_defaults...));
	}

	// The bind of the class or its nearest ancestor that has one.
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	// In binding order, the class first; disabled classes are skipped.
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	// Checks only that the class exists: hooks are found through the
	// object's script or extension, not through this table.
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method);
	// Records an older signature of an overridable hook.
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method);
	// The older signatures of a hook, from the nearest class that has any.
	static Vector<uint32_t> get_virtual_compat_hashes(const StringName &p_class, const StringName &p_method);

	// --- Constants and enums ---

	// An enum name "Outer.Inner" files the constant under "Inner".
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	// Ancestors are always searched; 0 with r_success false when absent.
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *r_success = nullptr);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	// --- Signals ---

	// A second signal of the same name replaces the first in place.
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);

	// --- Properties ---

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	// The setter and getter are looked up among the methods bound so far.
	// An editable array of elements whose properties start with p_prefix.
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	// The int property that holds an array's element count.
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	// The default reported for a property; not the value a new object holds.
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	// The recorded default; r_valid false when none was recorded.
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);

	// Each appended entry passes through p_validator's property validation.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info = nullptr, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);

	// Writes a registered property through its setter; true when some class
	// of the object's chain registered the name.
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	// Reads a property, or a constant, method (as a Callable) or signal (as a
	// Signal) by name; true when something answered.
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	// --- Extension classes and native structures ---

	// Adds the class a native extension describes, under its (registered)
	// parent; a concrete class takes the creation function of its nearest
	// engine ancestor.
	static void register_extension_class(const ExtensionClassRecord *p_extension);
	// p_free_method_binds deletes the class's binds (compatibility ones are
	// its owner's).
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	// Attaches an extension instance to an object being created for p_class.
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);
	// The per-class tag extensions type-check with (an extension class has
	// its parent's); null for an unknown name. Takes no lock.
	static void *get_class_tag(const StringName &p_class);
	// A plain data layout exchanged with extensions: its declarations and
	// its size in bytes.
	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);
	static String get_native_struct_code(const StringName &p_name);

	// Forgets every class and frees its binds and the type records, before
	// the name table goes at shutdown. Objects must be gone.
	static void cleanup();
};
