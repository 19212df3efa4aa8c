#pragma once

// Script instances that a native library supplies as tables of callbacks.
// The engine works with the newest table; the two older tables are widened
// into one the instance owns.

#include "core/extension/vnextension.h"
#include "core/object/script_instance.h"

// A method as a library describes it; default_arguments is a packed array
// of Variants, not an array of pointers.
struct VNExtensionMethodInfoRecord {
	const StringName *name;
	VNExtensionPropertyRecord return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	const VNExtensionPropertyRecord *arguments;
	uint32_t default_argument_count;
	const Variant *default_arguments;
};
static_assert(sizeof(VNExtensionMethodInfoRecord) == 96);
static_assert(offsetof(VNExtensionMethodInfoRecord, default_arguments) == 88);

typedef void *VNExtensionScriptInstanceDataPtr;
typedef void (*VNExtensionScriptInstancePropertyStateAdd)(const StringName *p_name, const Variant *p_value, void *p_userdata);

#define VNEXTENSION_SCRIPT_CALLBACK_TYPES                                                                                                     \
	typedef uint8_t (*Set)(VNExtensionScriptInstanceDataPtr, const StringName *, const Variant *);                                            \
	typedef uint8_t (*Get)(VNExtensionScriptInstanceDataPtr, const StringName *, Variant *);                                                  \
	typedef const VNExtensionPropertyRecord *(*GetPropertyList)(VNExtensionScriptInstanceDataPtr, uint32_t *);                                \
	typedef uint8_t (*PropertyCanRevert)(VNExtensionScriptInstanceDataPtr, const StringName *);                                               \
	typedef uint8_t (*PropertyGetRevert)(VNExtensionScriptInstanceDataPtr, const StringName *, Variant *);                                    \
	typedef Object *(*GetOwner)(VNExtensionScriptInstanceDataPtr);                                                                            \
	typedef void (*GetPropertyState)(VNExtensionScriptInstanceDataPtr, VNExtensionScriptInstancePropertyStateAdd, void *);                    \
	typedef const VNExtensionMethodInfoRecord *(*GetMethodList)(VNExtensionScriptInstanceDataPtr, uint32_t *);                                \
	typedef uint32_t (*GetPropertyType)(VNExtensionScriptInstanceDataPtr, const StringName *, uint8_t *);                                     \
	typedef uint8_t (*HasMethod)(VNExtensionScriptInstanceDataPtr, const StringName *);                                                       \
	typedef void (*Call)(VNExtensionScriptInstanceDataPtr, const StringName *, const Variant **, int64_t, Variant *, VNExtensionCallError *); \
	typedef void (*ToString)(VNExtensionScriptInstanceDataPtr, uint8_t *, String *);                                                          \
	typedef void (*RefCountIncremented)(VNExtensionScriptInstanceDataPtr);                                                                    \
	typedef uint8_t (*RefCountDecremented)(VNExtensionScriptInstanceDataPtr);                                                                 \
	typedef Object *(*GetScript)(VNExtensionScriptInstanceDataPtr);                                                                           \
	typedef uint8_t (*IsPlaceholder)(VNExtensionScriptInstanceDataPtr);                                                                       \
	typedef uint8_t (*GetFallback)(VNExtensionScriptInstanceDataPtr, const StringName *, Variant *);                                          \
	typedef void *(*GetLanguage)(VNExtensionScriptInstanceDataPtr);                                                                           \
	typedef void (*Free)(VNExtensionScriptInstanceDataPtr);                                                                                   \
	typedef void (*FreePropertyListLegacy)(VNExtensionScriptInstanceDataPtr, const VNExtensionPropertyRecord *);                              \
	typedef void (*FreeMethodListLegacy)(VNExtensionScriptInstanceDataPtr, const VNExtensionMethodInfoRecord *);                              \
	typedef void (*NotificationLegacy)(VNExtensionScriptInstanceDataPtr, int32_t);                                                            \
	typedef void (*FreePropertyList)(VNExtensionScriptInstanceDataPtr, const VNExtensionPropertyRecord *, uint32_t);                          \
	typedef void (*FreeMethodList)(VNExtensionScriptInstanceDataPtr, const VNExtensionMethodInfoRecord *, uint32_t);                          \
	typedef uint8_t (*GetClassCategory)(VNExtensionScriptInstanceDataPtr, VNExtensionPropertyRecord *);                                       \
	typedef uint8_t (*ValidateProperty)(VNExtensionScriptInstanceDataPtr, VNExtensionPropertyRecord *);                                       \
	typedef int64_t (*GetMethodArgumentCount)(VNExtensionScriptInstanceDataPtr, const StringName *, uint8_t *);                               \
	typedef void (*Notification)(VNExtensionScriptInstanceDataPtr, int32_t, uint8_t);

struct VNExtensionScriptInstanceRecord {
	VNEXTENSION_SCRIPT_CALLBACK_TYPES
	Set set_func;
	Get get_func;
	GetPropertyList get_property_list_func;
	FreePropertyListLegacy free_property_list_func;
	PropertyCanRevert property_can_revert_func;
	PropertyGetRevert property_get_revert_func;
	GetOwner get_owner_func;
	GetPropertyState get_property_state_func;
	GetMethodList get_method_list_func;
	FreeMethodListLegacy free_method_list_func;
	GetPropertyType get_property_type_func;
	HasMethod has_method_func;
	Call call_func;
	NotificationLegacy notification_func;
	ToString to_string_func;
	RefCountIncremented refcount_incremented_func;
	RefCountDecremented refcount_decremented_func;
	GetScript get_script_func;
	IsPlaceholder is_placeholder_func;
	Set set_fallback_func;
	GetFallback get_fallback_func;
	GetLanguage get_language_func;
	Free free_func;
};

struct VNExtensionScriptInstanceRecord2 {
	VNEXTENSION_SCRIPT_CALLBACK_TYPES
	Set set_func;
	Get get_func;
	GetPropertyList get_property_list_func;
	FreePropertyListLegacy free_property_list_func;
	GetClassCategory get_class_category_func;
	PropertyCanRevert property_can_revert_func;
	PropertyGetRevert property_get_revert_func;
	GetOwner get_owner_func;
	GetPropertyState get_property_state_func;
	GetMethodList get_method_list_func;
	FreeMethodListLegacy free_method_list_func;
	GetPropertyType get_property_type_func;
	ValidateProperty validate_property_func;
	HasMethod has_method_func;
	Call call_func;
	Notification notification_func;
	ToString to_string_func;
	RefCountIncremented refcount_incremented_func;
	RefCountDecremented refcount_decremented_func;
	GetScript get_script_func;
	IsPlaceholder is_placeholder_func;
	Set set_fallback_func;
	GetFallback get_fallback_func;
	GetLanguage get_language_func;
	Free free_func;
};

struct VNExtensionScriptInstanceRecord3 {
	VNEXTENSION_SCRIPT_CALLBACK_TYPES
	Set set_func;
	Get get_func;
	GetPropertyList get_property_list_func;
	FreePropertyList free_property_list_func;
	GetClassCategory get_class_category_func;
	PropertyCanRevert property_can_revert_func;
	PropertyGetRevert property_get_revert_func;
	GetOwner get_owner_func;
	GetPropertyState get_property_state_func;
	GetMethodList get_method_list_func;
	FreeMethodList free_method_list_func;
	GetPropertyType get_property_type_func;
	ValidateProperty validate_property_func;
	HasMethod has_method_func;
	GetMethodArgumentCount get_method_argument_count_func;
	Call call_func;
	Notification notification_func;
	ToString to_string_func;
	RefCountIncremented refcount_incremented_func;
	RefCountDecremented refcount_decremented_func;
	GetScript get_script_func;
	IsPlaceholder is_placeholder_func;
	Set set_fallback_func;
	GetFallback get_fallback_func;
	GetLanguage get_language_func;
	Free free_func;
};
#undef VNEXTENSION_SCRIPT_CALLBACK_TYPES

static_assert(sizeof(VNExtensionScriptInstanceRecord) == 23 * sizeof(void *));
static_assert(sizeof(VNExtensionScriptInstanceRecord2) == 25 * sizeof(void *));
static_assert(sizeof(VNExtensionScriptInstanceRecord3) == 26 * sizeof(void *));

// The callbacks of the older tables whose form changed.
struct VNExtensionScriptInstanceLegacyCallbacks {
	VNExtensionScriptInstanceRecord::NotificationLegacy notification_func = nullptr;
	VNExtensionScriptInstanceRecord::FreePropertyListLegacy free_property_list_func = nullptr;
	VNExtensionScriptInstanceRecord::FreeMethodListLegacy free_method_list_func = nullptr;
};

class ScriptInstanceExtension : public ScriptInstance {
public:
	const VNExtensionScriptInstanceRecord3 *native_info = nullptr;
	bool free_native_info = false;
	VNExtensionScriptInstanceLegacyCallbacks *deprecated_native_info = nullptr;
	VNExtensionScriptInstanceDataPtr instance = nullptr;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_list) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;
	Object *get_owner() override;
	void get_property_state(List<std::pair<StringName, Variant>> &r_state) override;
	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;
	void refcount_incremented() override;
	bool refcount_decremented() override;
	Ref<Script> get_script() const override;
	bool is_placeholder() const override;
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid) override;
	ScriptLanguage *get_language() override;

	~ScriptInstanceExtension() override;
};

MethodInfo vnextension_method_info(const VNExtensionMethodInfoRecord &p_record);
