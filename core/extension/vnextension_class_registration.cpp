// The extension-specific entries of the function table: class registration
// and its members, the library path and the main-loop callbacks.

#include "core/extension/vnextension.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

#include <type_traits>

// The callbacks of the older creation records that have no place in the
// newest form.
struct LegacyClassCallbacks {
	bool allow_unexposed_instantiation = false;
	VNExtensionClassNotificationLegacy notification = nullptr;
	VNExtensionClassFreePropertyListLegacy free_property_list = nullptr;
	ExtensionClassRecord::CreateInstanceLegacy create_instance = nullptr;
	VNExtensionClassGetRID get_rid = nullptr;
	ExtensionClassRecord::VirtualByName get_virtual = nullptr;
	ExtensionClassRecord::VirtualByName get_virtual_call_data = nullptr;
};

// The entries that reach into a library's own tables; each bears its
// interface name, which its reports carry.
struct VNExtensionClassRegistration {
	static void _register_extension_class_internal(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord5 *p_record, const LegacyClassCallbacks *p_legacy);
	static void vnextension_classdb_register_extension_class_method(void *p_library, const StringName *p_class_name, const VNExtensionClassMethodRecord *p_method);
	static void vnextension_classdb_register_extension_class_integer_constant(void *p_library, const StringName *p_class_name, const StringName *p_enum_name, const StringName *p_constant_name, int64_t p_value, uint8_t p_is_bitfield);
	static void vnextension_classdb_register_extension_class_property_indexed(void *p_library, const StringName *p_class_name, const VNExtensionPropertyRecord *p_info, const StringName *p_setter, const StringName *p_getter, int64_t p_index);
	static void vnextension_classdb_register_extension_class_property_group(void *p_library, const StringName *p_class_name, const String *p_group_name, const String *p_prefix);
	static void vnextension_classdb_register_extension_class_property_subgroup(void *p_library, const StringName *p_class_name, const String *p_subgroup_name, const String *p_prefix);
	static void vnextension_classdb_register_extension_class_signal(void *p_library, const StringName *p_class_name, const StringName *p_signal_name, const VNExtensionPropertyRecord *p_arguments, int64_t p_argument_count);
	static void vnextension_classdb_unregister_extension_class(void *p_library, const StringName *p_class_name);
	static void vnextension_register_main_loop_callbacks(void *p_library, const VNExtensionLoopCallbacks *p_callbacks);
};

static void unlink_from_parent(VNExtension::Extension *p_entry) {
	if (p_entry->parent == nullptr) {
		return;
	}
	List<VNExtension::Extension *> &siblings = p_entry->parent->vnextension.children;
	for (List<VNExtension::Extension *>::Element *E = siblings.front(); E; E = E->next()) {
		if (E->get() == p_entry) {
			siblings.erase(E);
			break;
		}
	}
	p_entry->parent = nullptr;
}

void VNExtensionClassRegistration::_register_extension_class_internal(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord5 *p_record, const LegacyClassCallbacks *p_legacy) {
	VNExtension *self = static_cast<VNExtension *>(p_library);
	const StringName class_name = *p_class_name;
	const StringName parent_class_name = *p_parent_class_name;
	ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", String(class_name)));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", String(class_name)));

	VNExtension::Extension *parent = nullptr;
	if (VNExtension::Extension **own_parent = self->extension_classes.getptr(parent_class_name)) {
		parent = *own_parent;
	} else {
		ERR_FAIL_COND_MSG(!ClassDB::class_exists(parent_class_name), vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", String(class_name), String(parent_class_name)));
		const ClassDB::APIType api = ClassDB::get_api_type(parent_class_name);
		if (api == ClassDB::API_EXTENSION || api == ClassDB::API_EDITOR_EXTENSION) {
			ERR_PRINT("Unimplemented yet");
		}
	}

	VNExtension::Extension *&entry = self->extension_classes[class_name];
	if (entry == nullptr) {
		entry = memnew(VNExtension::Extension);
	} else {
		// Left by a registration the class database refused. Reset in place:
		// subclasses registered meanwhile still point at this entry.
		unlink_from_parent(entry);
		const List<VNExtension::Extension *> children = entry->vnextension.children;
		entry->vnextension.~Record();
		memnew_placement(&entry->vnextension, VNExtension::Extension::Record);
		entry->vnextension.children = children;
	}
	if (parent) {
		entry->parent = parent;
		parent->vnextension.children.push_back(entry);
	}

	ExtensionClassRecord &record = entry->vnextension;
	record.library = self;
	record.parent = parent ? &parent->vnextension : nullptr;
	record.parent_class_name = parent_class_name;
	record.class_name = class_name;
	record.is_editor_class = self->level_initialized == VNExtension::INITIALIZATION_LEVEL_EDITOR;
	record.is_virtual = p_record->is_virtual != 0;
	record.is_abstract = p_record->is_abstract != 0;
	record.is_exposed = p_record->is_exposed != 0;
	record.set = p_record->set;
	record.get = p_record->get;
	record.get_property_list = p_record->get_property_list;
	record.free_property_list2 = p_record->free_property_list;
	record.property_can_revert = p_record->property_can_revert;
	record.property_get_revert = p_record->property_get_revert;
	record.validate_property = p_record->validate_property;
	record.notification2 = p_record->notification;
	record.to_string = p_record->to_string;
	record.reference = p_record->reference;
	record.unreference = p_record->unreference;
	record.class_userdata = p_record->class_userdata;
	record.create_instance = p_record->create_instance;
	record.free_instance = p_record->free_instance;
	record.get_virtual_by_hash = p_record->get_virtual;
	record.get_virtual_call_data_by_hash = p_record->get_virtual_call_data;
	record.call_virtual_with_data = p_record->call_virtual_with_data;
	if (p_legacy) {
		record.legacy_unexposed = p_legacy->allow_unexposed_instantiation && !record.is_exposed;
		record.notification = p_legacy->notification;
		record.free_property_list = p_legacy->free_property_list;
		record.create_instance_legacy = p_legacy->create_instance;
		record.get_virtual_by_name = p_legacy->get_virtual;
		record.get_virtual_call_data_by_name = p_legacy->get_virtual_call_data;
		// get_rid has no user in this runtime.
	}
	record.reloadable = self->reloadable;
	record.create_vntype();

	ClassDB::register_extension_class(&record);

	if (p_record->icon_path && !p_record->icon_path->is_empty()) {
		self->class_icon_paths[String(class_name)] = *p_record->icon_path;
	}
}

void VNExtensionClassRegistration::vnextension_classdb_unregister_extension_class(void *p_library, const StringName *p_class_name) {
	VNExtension *self = static_cast<VNExtension *>(p_library);
	const StringName class_name = *p_class_name;
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to unregister unexisting extension class '%s'.", String(class_name)));
	VNExtension::Extension *ext = self->extension_classes[class_name];
	ERR_FAIL_COND_MSG(ext->vnextension.children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", String(class_name)));
	ClassDB::unregister_extension_class(class_name, true);
	unlink_from_parent(ext);
	self->extension_classes.erase(class_name);
	memdelete(ext);
}

// Members go only to classes this library registered itself.
#define VNEXTENSION_CHECK_CLASS(m_what, m_name)                \
	VNExtension *self = static_cast<VNExtension *>(p_library); \
	const StringName class_name = *p_class_name;               \
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension " m_what " '%s' for unexisting class '%s'.", String(m_name), String(class_name)))

// The fields that versions 1 to 3 share with the newest form.
template <typename T>
static VNExtensionClassCreationRecord5 vnextension_widen_creation_record(const T &p_record) {
	VNExtensionClassCreationRecord5 wide = {};
	wide.is_virtual = p_record.is_virtual;
	wide.is_abstract = p_record.is_abstract;
	wide.is_exposed = 1;
	wide.set = p_record.set;
	wide.get = p_record.get;
	wide.get_property_list = p_record.get_property_list;
	wide.property_can_revert = p_record.property_can_revert;
	wide.property_get_revert = p_record.property_get_revert;
	wide.to_string = p_record.to_string;
	wide.reference = p_record.reference;
	wide.unreference = p_record.unreference;
	wide.free_instance = p_record.free_instance;
	wide.class_userdata = p_record.class_userdata;
	return wide;
}

// Versions 2 and 3 differ only in is_runtime and the form of
// free_property_list.
template <typename T>
static void vnextension_register_class23(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const T *p_record) {
	VNExtensionClassCreationRecord5 wide = vnextension_widen_creation_record(*p_record);
	wide.is_exposed = p_record->is_exposed;
	wide.validate_property = p_record->validate_property;
	wide.notification = p_record->notification;
	wide.recreate_instance = p_record->recreate_instance;
	wide.call_virtual_with_data = p_record->call_virtual_with_data;
	LegacyClassCallbacks legacy;
	legacy.allow_unexposed_instantiation = !p_record->is_exposed;
	legacy.create_instance = p_record->create_instance;
	legacy.get_rid = p_record->get_rid;
	legacy.get_virtual = p_record->get_virtual;
	legacy.get_virtual_call_data = p_record->get_virtual_call_data;
	if constexpr (std::is_same_v<T, VNExtensionClassCreationRecord3>) {
		wide.is_runtime = p_record->is_runtime;
		wide.free_property_list = p_record->free_property_list;
	} else {
		legacy.free_property_list = p_record->free_property_list;
	}
	VNExtensionClassRegistration::_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &wide, &legacy);
}

static void vnextension_classdb_register_extension_class(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord *p_record) {
	const VNExtensionClassCreationRecord5 wide = vnextension_widen_creation_record(*p_record);
	LegacyClassCallbacks legacy;
	legacy.notification = p_record->notification;
	legacy.free_property_list = p_record->free_property_list;
	legacy.create_instance = p_record->create_instance;
	legacy.get_rid = p_record->get_rid;
	legacy.get_virtual = p_record->get_virtual;
	VNExtensionClassRegistration::_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &wide, &legacy);
}

static void vnextension_classdb_register_extension_class2(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord2 *p_record) {
	vnextension_register_class23(p_library, p_class_name, p_parent_class_name, p_record);
}

static void vnextension_classdb_register_extension_class3(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord3 *p_record) {
	vnextension_register_class23(p_library, p_class_name, p_parent_class_name, p_record);
}

static void vnextension_classdb_register_extension_class4(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord4 *p_record) {
	// The older form still lets scripts create a class it keeps unexposed.
	LegacyClassCallbacks legacy;
	legacy.allow_unexposed_instantiation = !p_record->is_exposed;
	VNExtensionClassRegistration::_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_record, &legacy);
}

static void vnextension_classdb_register_extension_class5(void *p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VNExtensionClassCreationRecord5 *p_record) {
	VNExtensionClassRegistration::_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_record, nullptr);
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_method(void *p_library, const StringName *p_class_name, const VNExtensionClassMethodRecord *p_method) {
	VNEXTENSION_CHECK_CLASS("method", *p_method->name);
	VNExtensionMethodBind *bind = memnew(VNExtensionMethodBind(p_method));
	bind->set_instance_class(class_name);
	ClassDB::bind_method_custom(class_name, bind);
}

static void vnextension_classdb_register_extension_class_virtual_method(void *p_library, const StringName *p_class_name, const void *p_method) {
	VN_UNUSED(p_library);
	VN_UNUSED(p_method);
	// The record is not kept: only the class is checked.
	ClassDB::add_extension_class_virtual_method(*p_class_name, MethodInfo());
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_integer_constant(void *p_library, const StringName *p_class_name, const StringName *p_enum_name, const StringName *p_constant_name, int64_t p_value, uint8_t p_is_bitfield) {
	VNEXTENSION_CHECK_CLASS("constant", *p_constant_name);
	ClassDB::bind_integer_constant(class_name, *p_enum_name, *p_constant_name, p_value, p_is_bitfield != 0);
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_indexed(void *p_library, const StringName *p_class_name, const VNExtensionPropertyRecord *p_info, const StringName *p_setter, const StringName *p_getter, int64_t p_index) {
	VNEXTENSION_CHECK_CLASS("class property", *p_info->name);
	ClassDB::add_property(class_name, vnextension_property_info(*p_info), *p_setter, *p_getter, int(p_index));
}

static void vnextension_classdb_register_extension_class_property(void *p_library, const StringName *p_class_name, const VNExtensionPropertyRecord *p_info, const StringName *p_setter, const StringName *p_getter) {
	VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_group(void *p_library, const StringName *p_class_name, const String *p_group_name, const String *p_prefix) {
	VNEXTENSION_CHECK_CLASS("class property group", *p_group_name);
	ClassDB::add_property_group(class_name, *p_group_name, *p_prefix, 0);
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_subgroup(void *p_library, const StringName *p_class_name, const String *p_subgroup_name, const String *p_prefix) {
	VNEXTENSION_CHECK_CLASS("class property subgroup", *p_subgroup_name);
	ClassDB::add_property_subgroup(class_name, *p_subgroup_name, *p_prefix, 0);
}

void VNExtensionClassRegistration::vnextension_classdb_register_extension_class_signal(void *p_library, const StringName *p_class_name, const StringName *p_signal_name, const VNExtensionPropertyRecord *p_arguments, int64_t p_argument_count) {
	VNEXTENSION_CHECK_CLASS("class signal", *p_signal_name);
	MethodInfo signal;
	signal.name = *p_signal_name;
	for (int64_t i = 0; i < p_argument_count; i++) {
		signal.arguments.push_back(vnextension_property_info(p_arguments[i]));
	}
	ClassDB::add_signal(class_name, signal);
}

static void vnextension_get_library_path(void *p_library, String *r_path) {
	VNExtension *self = static_cast<VNExtension *>(p_library);
	const VNExtensionLibraryLoader *library_loader = Object::cast_to<VNExtensionLibraryLoader>(self->get_loader().ptr());
	memnew_placement(r_path, String(library_loader ? library_loader->get_library_path() : String()));
}

static void vnextension_editor_register_get_classes_used_callback(void *p_library, void *p_callback) {
	// No editor in this runtime.
	VN_UNUSED(p_library);
	VN_UNUSED(p_callback);
}

void VNExtensionClassRegistration::vnextension_register_main_loop_callbacks(void *p_library, const VNExtensionLoopCallbacks *p_callbacks) {
	ERR_FAIL_NULL(p_callbacks);
	static_cast<VNExtension *>(p_library)->loop_callbacks = *p_callbacks;
}

// The entries kept in the registration struct, under their own names here.
static constexpr auto vnextension_classdb_register_extension_class_method = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_method;
static constexpr auto vnextension_classdb_register_extension_class_integer_constant = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_integer_constant;
static constexpr auto vnextension_classdb_register_extension_class_property_indexed = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_indexed;
static constexpr auto vnextension_classdb_register_extension_class_property_group = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_group;
static constexpr auto vnextension_classdb_register_extension_class_property_subgroup = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_property_subgroup;
static constexpr auto vnextension_classdb_register_extension_class_signal = &VNExtensionClassRegistration::vnextension_classdb_register_extension_class_signal;
static constexpr auto vnextension_classdb_unregister_extension_class = &VNExtensionClassRegistration::vnextension_classdb_unregister_extension_class;
static constexpr auto vnextension_register_main_loop_callbacks = &VNExtensionClassRegistration::vnextension_register_main_loop_callbacks;

// The extension-specific entries, registered after the general ones.
#define VNEXTENSION_SPECIFIC_FUNCTIONS(m_item)                   \
	m_item(classdb_register_extension_class)                     \
	m_item(classdb_register_extension_class2)                    \
	m_item(classdb_register_extension_class3)                    \
	m_item(classdb_register_extension_class4)                    \
	m_item(classdb_register_extension_class5)                    \
	m_item(classdb_register_extension_class_method)              \
	m_item(classdb_register_extension_class_virtual_method)      \
	m_item(classdb_register_extension_class_integer_constant)    \
	m_item(classdb_register_extension_class_property)            \
	m_item(classdb_register_extension_class_property_indexed)    \
	m_item(classdb_register_extension_class_property_group)      \
	m_item(classdb_register_extension_class_property_subgroup)   \
	m_item(classdb_register_extension_class_signal)              \
	m_item(classdb_unregister_extension_class)                   \
	m_item(get_library_path)                                     \
	m_item(editor_register_get_classes_used_callback)            \
	m_item(register_main_loop_callbacks)

void VNExtension::setup_interface_registry() {
	vnextension_setup_interface();
#define VNEXTENSION_REGISTER_SPECIFIC(m_name) register_interface_function(StringName(#m_name), reinterpret_cast<VNExtensionInterfaceFunctionPtr>(vnextension_##m_name));
	VNEXTENSION_SPECIFIC_FUNCTIONS(VNEXTENSION_REGISTER_SPECIFIC)
#undef VNEXTENSION_REGISTER_SPECIFIC
}

const char *const vnextension_specific_names[] = {
#define VNEXTENSION_SPECIFIC_NAME(m_name) #m_name,
	VNEXTENSION_SPECIFIC_FUNCTIONS(VNEXTENSION_SPECIFIC_NAME)
#undef VNEXTENSION_SPECIFIC_NAME
};
const int vnextension_specific_name_count = int(std::size(vnextension_specific_names));
