#include "core/extension/vnextension.h"

#include "core/config/project_settings.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/variant_internal.h"

#include <alloca.h>

HashMap<StringName, VNExtensionInterfaceFunctionPtr> VNExtension::vnextension_interface_functions;

// --- Interface registry -------------------------------------------------------------

void VNExtension::register_interface_function(const StringName &p_function_name, VNExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(vnextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", String(p_function_name)));
	vnextension_interface_functions.insert(p_function_name, p_function_pointer);
}

VNExtensionInterfaceFunctionPtr VNExtension::get_interface_function(const StringName &p_function_name) {
	VNExtensionInterfaceFunctionPtr *function = vnextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

VNExtensionInterfaceFunctionPtr VNExtension::get_proc_address(const char *p_name) {
	return get_interface_function(StringName(p_name));
}

void VNExtension::clear_interface_registry() {
	vnextension_interface_functions.clear();
}

// --- Library -------------------------------------------------------------------------

Error VNExtension::open_library(const String &p_path, const Ref<VNExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open VNExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("VNExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open VNExtension dynamic library: '%s'.", p_path));

	err = loader->initialize(&VNExtension::get_proc_address, Ref<VNExtension>(this), &initialization);
	if (err != OK) {
		// The loader has already said why.
		loader->close_library();
		return err;
	}
	level_initialized = -1;
	return OK;
}

void VNExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	class_icon_paths.clear();
}

bool VNExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

VNExtension::InitializationLevel VNExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_level);
}

void VNExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", int(p_level), int(level_initialized)));
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, int32_t(p_level));
}

void VNExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, int32_t(p_level));
}

String VNExtension::get_extension_list_path() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	return settings->get_data_folder_path().path_join("extension_list.cfg");
}

Error VNExtension::_open_library_bind_compat(const String &p_path, const String &p_entry_symbol) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_entry_symbol);
	return ERR_UNAVAILABLE;
}

void VNExtension::_initialize_library_bind_compat(InitializationLevel p_level) {
	VN_UNUSED(p_level);
}

void VNExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &VNExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &VNExtension::get_minimum_library_initialization_level);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_CORE", INITIALIZATION_LEVEL_CORE);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_SERVERS", INITIALIZATION_LEVEL_SERVERS);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_SCENE", INITIALIZATION_LEVEL_SCENE);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_EDITOR", INITIALIZATION_LEVEL_EDITOR);

	ClassDB::bind_compatibility_method(D_METHOD("open_library", "path", "entry_symbol"), &VNExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &VNExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library", "level"), &VNExtension::_initialize_library_bind_compat);
}

VNExtension::VNExtension() {}

VNExtension::~VNExtension() {
	if (is_library_open()) {
		close_library();
	}
	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		memdelete(E.value);
	}
}

// --- Method bind ---------------------------------------------------------------------

PropertyInfo vnextension_property_info(const VNExtensionPropertyRecord &p_record) {
	PropertyInfo info;
	info.type = Variant::Type(p_record.type);
	if (p_record.name) {
		info.name = *p_record.name;
	}
	if (p_record.class_name) {
		info.class_name = *p_record.class_name;
	}
	info.hint = PropertyHint(p_record.hint);
	if (p_record.hint_string) {
		info.hint_string = *p_record.hint_string;
	}
	info.usage = p_record.usage;
	return info;
}

VNExtensionMethodBind::VNExtensionMethodBind(const VNExtensionClassMethodRecord *p_record) {
	method_userdata = p_record->method_userdata;
	call_func = p_record->call;
	ptrcall_func = p_record->ptrcall;
	set_name(*p_record->name);
	if (p_record->has_return_value) {
		return_value_info = vnextension_property_info(*p_record->return_value_info);
		return_value_metadata = p_record->return_value_metadata;
	}
	for (uint32_t i = 0; i < p_record->argument_count; i++) {
		arguments_info.push_back(vnextension_property_info(p_record->arguments_info[i]));
		arguments_metadata.push_back(p_record->arguments_metadata ? p_record->arguments_metadata[i] : 0);
	}
	set_hint_flags(p_record->method_flags);
	argument_count = p_record->argument_count;
	build_arg_types(int(p_record->argument_count));
	vararg = p_record->method_flags & METHOD_FLAG_VARARG;
	set_returns(p_record->has_return_value != 0);
	set_const(p_record->method_flags & METHOD_FLAG_CONST);
	set_static(p_record->method_flags & METHOD_FLAG_STATIC);

	Vector<Variant> defaults;
	for (uint32_t i = 0; i < p_record->default_argument_count; i++) {
		defaults.push_back(*static_cast<const Variant *>(p_record->default_arguments[i]));
	}
	set_default_args(defaults);
}

void *VNExtensionMethodBind::instance_of(Object *p_object) const {
	return (is_static() || p_object == nullptr) ? nullptr : p_object->get_extension_instance();
}

Variant::Type VNExtensionMethodBind::argument_type_at(int p_index) const {
	if (p_index < 0) {
		return return_value_info.type;
	}
	return arguments_info[p_index].type;
}

PropertyInfo VNExtensionMethodBind::argument_info_at(int p_index) const {
	if (p_index < 0) {
		return return_value_info;
	}
	return arguments_info[p_index];
}

Variant VNExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	Variant ret;
	VNExtensionCallError ce = { 0, 0, 0 };
	call_func(method_userdata, instance_of(p_object), reinterpret_cast<const void *const *>(p_args), int64_t(p_argcount), &ret, &ce);
	r_error.error = Callable::CallError::Error(ce.error);
	r_error.argument = ce.argument;
	r_error.expected = ce.expected;
	return ret;
}

// Where a Variant keeps its value, as raw-pointer calls take it.
typedef void *(*VariantRawAddress)(Variant *p_variant);
template <typename T>
static void *variant_raw_address(Variant *p_variant) {
	return &VariantInternal::get<T>(*p_variant);
}
template <>
void *variant_raw_address<VariantNil>(Variant *) {
	return nullptr;
}
template <>
void *variant_raw_address<Object *>(Variant *p_variant) {
	return &VariantInternal::get_obj(*p_variant).obj;
}
static const VariantRawAddress variant_raw_addresses[Variant::VARIANT_MAX] = {
#define VARIANT_RAW_ADDRESS_ITEM(m_code, m_name, m_type, m_storage) &variant_raw_address<m_type>,
	VARIANT_TYPE_LIST(VARIANT_RAW_ADDRESS_ITEM)
#undef VARIANT_RAW_ADDRESS_ITEM
};

void *vnextension_variant_raw_address(Variant *p_variant) {
	const int type = int(p_variant->get_type());
	if (unlikely(type < 0 || type >= Variant::VARIANT_MAX)) {
		ERR_FAIL_V(nullptr);
	}
	return variant_raw_addresses[type](p_variant);
}

void VNExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");
	const void **args = static_cast<const void **>(alloca(sizeof(void *) * (argument_count + 1)));
	for (uint32_t i = 0; i < argument_count; i++) {
		args[i] = vnextension_variant_raw_address(const_cast<Variant *>(p_args[i]));
	}
	if (r_ret == nullptr) {
		ptrcall_func(method_userdata, instance_of(p_object), args, nullptr);
		return;
	}
	VariantInternal::reinitialize(r_ret, return_value_info.type);
	void *ret_ptr = r_ret->get_type() == Variant::NIL ? static_cast<void *>(r_ret) : vnextension_variant_raw_address(r_ret);
	ptrcall_func(method_userdata, instance_of(p_object), args, ret_ptr);
	if (r_ret->get_type() == Variant::OBJECT) {
		Variant::ObjData &obj = VariantInternal::get_obj(*r_ret);
		if (obj.obj != nullptr) {
			obj.id = obj.obj->get_instance_id();
		}
	}
}

void VNExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ptrcall_func(method_userdata, instance_of(p_object), p_args, r_ret);
}
