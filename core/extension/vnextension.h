#pragma once

// One native extension library, the loaders that reach its code, the
// process-wide table of interface functions, and the method bind through
// which the engine calls the library's methods.

#include "core/extension/module_initialization.h"
#include "core/extension/vnextension_interface.h"
#include "core/io/resource.h"
#include "core/object/method_bind.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class VNExtension;

// Filled by the library's entry function.
struct VNExtensionInitialization {
	int32_t minimum_level;
	void *userdata;
	void (*initialize)(void *p_userdata, int32_t p_level);
	void (*deinitialize)(void *p_userdata, int32_t p_level);
};

typedef uint8_t (*VNExtensionInitializationFunction)(VNExtensionInterfaceGetProcAddress p_get_proc_address, void *p_library, VNExtensionInitialization *r_initialization);

struct VNExtensionLoopCallbacks {
	void (*startup)();
	void (*shutdown)();
	void (*frame)();
};

// The C description of a property or argument.
struct VNExtensionPropertyRecord {
	uint32_t type;
	const StringName *name;
	const StringName *class_name;
	uint32_t hint;
	const String *hint_string;
	uint32_t usage;
};

typedef void (*VNExtensionClassMethodCall)(void *p_method_userdata, void *p_instance, const void *const *p_args, int64_t p_argument_count, void *r_return, VNExtensionCallError *r_error);
typedef void (*VNExtensionClassMethodPtrCall)(void *p_method_userdata, void *p_instance, const void *const *p_args, void *r_ret);

struct VNExtensionClassMethodRecord {
	const StringName *name;
	void *method_userdata;
	VNExtensionClassMethodCall call;
	VNExtensionClassMethodPtrCall ptrcall;
	uint32_t method_flags;
	uint8_t has_return_value;
	VNExtensionPropertyRecord *return_value_info;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	VNExtensionPropertyRecord *arguments_info;
	uint32_t *arguments_metadata;
	uint32_t default_argument_count;
	const void **default_arguments;
};

// Creation record of the newest form (versions 4 and 5 share it).
struct VNExtensionClassCreationRecord5 {
	uint8_t is_virtual;
	uint8_t is_abstract;
	uint8_t is_exposed;
	uint8_t is_runtime;
	const String *icon_path;
	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value);
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret);
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count);
	void (*free_property_list)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
	bool (*property_can_revert)(void *p_instance, const StringName *p_name);
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret);
	bool (*validate_property)(void *p_instance, ExtensionPropertyInfo *p_property);
	void (*notification)(void *p_instance, int32_t p_what, bool p_reversed);
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out);
	void (*reference)(void *p_instance);
	void (*unreference)(void *p_instance);
	Object *(*create_instance)(void *p_class_userdata, bool p_notify_postinitialize);
	void (*free_instance)(void *p_class_userdata, void *p_instance);
	void *(*recreate_instance)(void *p_class_userdata, Object *p_object);
	ExtensionClassRecord::VirtualByHash get_virtual;
	ExtensionClassRecord::VirtualByHash get_virtual_call_data;
	ExtensionClassRecord::CallVirtualWithData call_virtual_with_data;
	void *class_userdata;
};
typedef VNExtensionClassCreationRecord5 VNExtensionClassCreationRecord4;

// Older creation records, widened to the newest form on registration.
typedef void (*VNExtensionClassNotificationLegacy)(void *p_instance, int32_t p_what);
typedef void (*VNExtensionClassFreePropertyListLegacy)(void *p_instance, const ExtensionPropertyInfo *p_list);
typedef uint64_t (*VNExtensionClassGetRID)(void *p_instance);

struct VNExtensionClassCreationRecord {
	uint8_t is_virtual;
	uint8_t is_abstract;
	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value);
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret);
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count);
	VNExtensionClassFreePropertyListLegacy free_property_list;
	bool (*property_can_revert)(void *p_instance, const StringName *p_name);
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret);
	VNExtensionClassNotificationLegacy notification;
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out);
	void (*reference)(void *p_instance);
	void (*unreference)(void *p_instance);
	ExtensionClassRecord::CreateInstanceLegacy create_instance;
	void (*free_instance)(void *p_class_userdata, void *p_instance);
	ExtensionClassRecord::VirtualByName get_virtual;
	VNExtensionClassGetRID get_rid;
	void *class_userdata;
};

struct VNExtensionClassCreationRecord2 {
	uint8_t is_virtual;
	uint8_t is_abstract;
	uint8_t is_exposed;
	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value);
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret);
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count);
	VNExtensionClassFreePropertyListLegacy free_property_list;
	bool (*property_can_revert)(void *p_instance, const StringName *p_name);
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret);
	bool (*validate_property)(void *p_instance, ExtensionPropertyInfo *p_property);
	void (*notification)(void *p_instance, int32_t p_what, bool p_reversed);
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out);
	void (*reference)(void *p_instance);
	void (*unreference)(void *p_instance);
	ExtensionClassRecord::CreateInstanceLegacy create_instance;
	void (*free_instance)(void *p_class_userdata, void *p_instance);
	void *(*recreate_instance)(void *p_class_userdata, Object *p_object);
	ExtensionClassRecord::VirtualByName get_virtual;
	ExtensionClassRecord::VirtualByName get_virtual_call_data;
	ExtensionClassRecord::CallVirtualWithData call_virtual_with_data;
	VNExtensionClassGetRID get_rid;
	void *class_userdata;
};

// The version 2 layout with is_runtime and a counted free_property_list.
struct VNExtensionClassCreationRecord3 {
	uint8_t is_virtual;
	uint8_t is_abstract;
	uint8_t is_exposed;
	uint8_t is_runtime;
	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value);
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret);
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count);
	void (*free_property_list)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
	bool (*property_can_revert)(void *p_instance, const StringName *p_name);
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret);
	bool (*validate_property)(void *p_instance, ExtensionPropertyInfo *p_property);
	void (*notification)(void *p_instance, int32_t p_what, bool p_reversed);
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out);
	void (*reference)(void *p_instance);
	void (*unreference)(void *p_instance);
	ExtensionClassRecord::CreateInstanceLegacy create_instance;
	void (*free_instance)(void *p_class_userdata, void *p_instance);
	void *(*recreate_instance)(void *p_class_userdata, Object *p_object);
	ExtensionClassRecord::VirtualByName get_virtual;
	ExtensionClassRecord::VirtualByName get_virtual_call_data;
	ExtensionClassRecord::CallVirtualWithData call_virtual_with_data;
	VNExtensionClassGetRID get_rid;
	void *class_userdata;
};

static_assert(sizeof(VNExtensionInitialization) == 32);
static_assert(sizeof(VNExtensionLoopCallbacks) == 24);
static_assert(sizeof(VNExtensionPropertyRecord) == 48);
static_assert(sizeof(VNExtensionClassMethodRecord) == 88);
static_assert(sizeof(VNExtensionClassCreationRecord5) == 160);
static_assert(offsetof(VNExtensionClassCreationRecord5, class_userdata) == 152);
static_assert(sizeof(VNExtensionClassCreationRecord) == 128);
static_assert(offsetof(VNExtensionClassCreationRecord, get_rid) == 112);
static_assert(sizeof(VNExtensionClassCreationRecord2) == 160);
static_assert(offsetof(VNExtensionClassCreationRecord2, get_rid) == 144);
static_assert(sizeof(VNExtensionClassCreationRecord3) == 160);
static_assert(offsetof(VNExtensionClassCreationRecord3, class_userdata) == 152);
static_assert(offsetof(VNExtensionClassMethodRecord, default_arguments) == 80);

// Reaches one library's code: a dynamic library or a function already in
// the process.
class VNExtensionLoader : public RefCounted {
	VNCLASS(VNExtensionLoader, RefCounted);

public:
	virtual Error open_library(const String &p_path) = 0;
	virtual Error initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};

// A method implemented by a library, bound in ClassDB like any other.
class VNExtensionMethodBind : public MethodBind {
	VNExtensionClassMethodCall call_func = nullptr;
	VNExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	uint32_t return_value_metadata = 0;
	Vector<PropertyInfo> arguments_info;
	Vector<uint32_t> arguments_metadata;

	void *instance_of(Object *p_object) const;

public:
	explicit VNExtensionMethodBind(const VNExtensionClassMethodRecord *p_record);

	Variant::Type argument_type_at(int p_index) const override;
	PropertyInfo argument_info_at(int p_index) const override;
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override;
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	bool takes_vararg() const override { return vararg; }
};

PropertyInfo vnextension_property_info(const VNExtensionPropertyRecord &p_record);

class VNExtension : public Resource {
	VNCLASS(VNExtension, Resource);

public:
	enum InitializationLevel : int32_t {
		// The module levels' numbers, which the C interface shares.
		INITIALIZATION_LEVEL_CORE = MODULE_INITIALIZATION_LEVEL_CORE,
		INITIALIZATION_LEVEL_SERVERS = MODULE_INITIALIZATION_LEVEL_SERVERS,
		INITIALIZATION_LEVEL_SCENE = MODULE_INITIALIZATION_LEVEL_SCENE,
		INITIALIZATION_LEVEL_EDITOR = MODULE_INITIALIZATION_LEVEL_EDITOR,
	};

	// One class the library registered; the record's address stays fixed
	// while the entry lives.
	struct Extension {
		// The class database's record plus this library's classes that
		// registered it as their parent.
		struct Record : ExtensionClassRecord {
			List<Extension *> children;
		};
		Record vnextension;
		Extension *parent = nullptr;
	};

private:
	Ref<VNExtensionLoader> loader;
	bool reloadable = false;
	HashMap<StringName, Extension *> extension_classes;
	VNExtensionInitialization initialization = {};
	int32_t level_initialized = -1;
	VNExtensionLoopCallbacks loop_callbacks = {};

	static HashMap<StringName, VNExtensionInterfaceFunctionPtr> vnextension_interface_functions;

	friend struct VNExtensionClassRegistration;

protected:
	static void _bind_methods();

	// What older scripts still call; loading now belongs to the manager.
	Error _open_library_bind_compat(const String &p_path, const String &p_entry_symbol);
	void _close_library_bind_compat() {}
	void _initialize_library_bind_compat(InitializationLevel p_level);

public:
	HashMap<String, String> class_icon_paths;

	static void register_interface_function(const StringName &p_function_name, VNExtensionInterfaceFunctionPtr p_function_pointer);
	static VNExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static VNExtensionInterfaceFunctionPtr get_proc_address(const char *p_name);
	static void setup_interface_registry();
	static void clear_interface_registry();
	static int get_interface_function_count() { return int(vnextension_interface_functions.size()); }

	Error open_library(const String &p_path, const Ref<VNExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;
	const Ref<VNExtensionLoader> &get_loader() const { return loader; }

	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);
	int32_t get_level_initialized() const { return level_initialized; }

	const VNExtensionLoopCallbacks &get_loop_callbacks() const { return loop_callbacks; }
	void set_loop_callbacks(const VNExtensionLoopCallbacks &p_callbacks) { loop_callbacks = p_callbacks; }
	bool has_extension_class(const StringName &p_class) const { return extension_classes.has(p_class); }
	int get_extension_class_count() const { return int(extension_classes.size()); }

	bool editor_can_reload_from_file() override { return false; }

	static String get_extension_list_path();

	VNExtension();
	~VNExtension() override;
};

