#pragma once

// Object: root of every engine object. It carries an id from the object
// database, class-kind bits for fast casts, and a type record naming its
// class. The database maps ids back to live objects, so a stale id finds
// nothing instead of a freed object.

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/object/property_info.h"
#include "core/os/spin_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>

template <typename T>
class TypedArray;

class ScriptInstance;
class NodePath;
struct MethodInfo;
struct PropertyInfo;

// Per-class type record: one per class, never copied.
struct VNType {
	const VNType *parent = nullptr;
	StringName name;
	// Own name first, then every ancestor's up to the root class.
	Vector<StringName> ancestry_names;
	// The class's static pointer to this record, cleared when the class
	// registry frees the records at shutdown (the next use makes a new one).
	VNType **slot = nullptr;
	// Set once the class is in the class registry with its members bound;
	// a fresh record (after the registry's clean-up) registers again.
	mutable std::atomic<bool> initialized{ false };

	// Takes over p_name's reference; the caller's handle is left empty.
	VNType(const VNType *p_parent, StringName &&p_name);
};

// Creates the record in *p_slot once (thread-safe); later calls do nothing.
void create_vntype_static(VNType **p_slot, const char *p_name, const VNType *p_super);
// Frees every record and clears their classes' pointers; for the class
// registry's shutdown.
void free_vntype_records();

// A property description as native extensions exchange it.
struct ExtensionPropertyInfo {
	uint32_t type = 0;
	StringName *name = nullptr;
	StringName *class_name = nullptr;
	uint32_t hint = 0;
	String *hint_string = nullptr;
	uint32_t usage = 0;
};

// One class that a native extension registers: its callbacks and the
// resolvers of its overrides. Any callback may be absent.
struct ExtensionClassRecord {
	typedef void (*VirtualCall)(void *p_instance, const void **p_args, void *r_ret);
	typedef void *(*VirtualByHash)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
	typedef void *(*VirtualByName)(void *p_class_userdata, const StringName *p_name);
	typedef void (*CallVirtualWithData)(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret);

	// The owning library, as extensions identify themselves.
	void *library = nullptr;
	const ExtensionClassRecord *parent = nullptr;
	StringName parent_class_name;
	StringName class_name;
	void *class_userdata = nullptr;

	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value) = nullptr;
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret) = nullptr;
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count) = nullptr;
	void (*free_property_list)(void *p_instance, const ExtensionPropertyInfo *p_list) = nullptr;
	void (*free_property_list2)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count) = nullptr;
	bool (*property_can_revert)(void *p_instance, const StringName *p_name) = nullptr;
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret) = nullptr;
	bool (*validate_property)(void *p_instance, ExtensionPropertyInfo *p_property) = nullptr;
	void (*notification)(void *p_instance, int32_t p_what) = nullptr;
	void (*notification2)(void *p_instance, int32_t p_what, bool p_reversed) = nullptr;
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out) = nullptr;
	void (*free_instance)(void *p_class_userdata, void *p_instance) = nullptr;
	// Told when a RefCounted instance's count goes from 1 to 2, and when it
	// drops to 1 or 0.
	void (*reference)(void *p_instance) = nullptr;
	void (*unreference)(void *p_instance) = nullptr;

	VirtualByHash get_virtual_by_hash = nullptr;
	VirtualByHash get_virtual_call_data_by_hash = nullptr;
	VirtualByName get_virtual_by_name = nullptr;
	VirtualByName get_virtual_call_data_by_name = nullptr;
	CallVirtualWithData call_virtual_with_data = nullptr;

	// What the extension registers with the class database.
	typedef Object *(*CreateInstanceLegacy)(void *p_class_userdata);
	typedef Object *(*CreateInstance)(void *p_class_userdata, bool p_notify_postinitialize);
	CreateInstanceLegacy create_instance_legacy = nullptr;
	CreateInstance create_instance = nullptr;
	// Registered while the extension initialised its editor level.
	bool is_editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// An older registration format's unexposed class, still created by name.
	bool legacy_unexposed = false;
	bool can_create() const { return create_instance || create_instance_legacy; }

	// The class's type record, whose super type is the class database's
	// record of the parent: the extension interface's own, or one made by
	// create_vntype (then owned here).
	const VNType *vntype = nullptr;
	void create_vntype();

	ExtensionClassRecord() {}
	ExtensionClassRecord(const ExtensionClassRecord &) = delete;
	ExtensionClassRecord &operator=(const ExtensionClassRecord &) = delete;
	~ExtensionClassRecord();

private:
	VNType *owned_vntype = nullptr;
};
typedef ExtensionClassRecord ObjectExtension;

// What a script language or extension library attaches to an object.
struct InstanceBindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_object) = nullptr;
	void (*free_callback)(void *p_token, void *p_object, void *p_binding) = nullptr;
	bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
};

// True when m_class declares the hook m_name itself with signature m_sig.
#define VN_DECLARES(m_class, m_name, m_sig) std::is_same_v<decltype(&m_class::m_name), m_sig>

// Regenerates, for one class, its type record, class tag test, one-time
// registration and the chains of its hooks: each class's own _notification,
// _set, _get, _get_property_list, _validate_property and revert hooks run in
// class-chain order without a class calling its parent's.
#define VNCLASS(m_class, m_inherits)                                                                                       \
public:                                                                                                                    \
	typedef m_class self_type;                                                                                             \
	typedef m_inherits super_type;                                                                                         \
	static const char *get_class_static() {                                                                                \
		return #m_class;                                                                                                   \
	}                                                                                                                      \
	static void *get_class_ptr_static() {                                                                                  \
		static int ptr;                                                                                                    \
		return &ptr;                                                                                                       \
	}                                                                                                                      \
	static const VNType *get_type_record_static() {                                                                        \
		static VNType *record = nullptr;                                                                                   \
		if (unlikely(record == nullptr)) {                                                                                 \
			create_vntype_static(&record, #m_class, m_inherits::get_type_record_static());                                 \
		}                                                                                                                  \
		return record;                                                                                                     \
	}                                                                                                                      \
	virtual const VNType *get_type_record() const override {                                                               \
		return get_type_record_static();                                                                                   \
	}                                                                                                                      \
	/* Once per class: the parent first, then this class and its members. */                                               \
	static void initialize_class() {                                                                                       \
		if (likely(get_type_record_static()->initialized.load(std::memory_order_acquire))) {                               \
			return;                                                                                                        \
		}                                                                                                                  \
		m_inherits::initialize_class();                                                                                    \
		_initialize_class_in_registry(get_type_record_static(), m_inherits::get_type_record_static(),                      \
		        &m_class::_bind_methods != &m_inherits::_bind_methods ? &m_class::_bind_methods : nullptr);                \
	}                                                                                                                      \
	virtual void _initialize_classv() override {                                                                           \
		initialize_class();                                                                                                \
	}                                                                                                                      \
	virtual bool is_class_ptr(void *p_ptr) const override {                                                                \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                                         \
	}                                                                                                                      \
                                                                                                                           \
protected:                                                                                                                 \
	virtual void _notify_chain(int p_what, bool p_reversed) override {                                                     \
		if constexpr (VN_DECLARES(m_class, _notification, void (m_class::*)(int))) {                                       \
			if (p_reversed) {                                                                                              \
				m_class::_notification(p_what);                                                                            \
			}                                                                                                              \
			m_inherits::_notify_chain(p_what, p_reversed);                                                                 \
			if (!p_reversed) {                                                                                             \
				m_class::_notification(p_what);                                                                            \
			}                                                                                                              \
		} else {                                                                                                           \
			m_inherits::_notify_chain(p_what, p_reversed);                                                                 \
		}                                                                                                                  \
	}                                                                                                                      \
	virtual bool _set_in_chain(const StringName &p_name, const Variant &p_value) override {                                \
		if (m_inherits::_set_in_chain(p_name, p_value)) {                                                                  \
			return true;                                                                                                   \
		}                                                                                                                  \
		if constexpr (VN_DECLARES(m_class, _set, bool (m_class::*)(const StringName &, const Variant &))) {                \
			return m_class::_set(p_name, p_value);                                                                         \
		}                                                                                                                  \
		return false;                                                                                                      \
	}                                                                                                                      \
	virtual bool _get_in_chain(const StringName &p_name, Variant &r_ret) const override {                                  \
		if constexpr (VN_DECLARES(m_class, _get, bool (m_class::*)(const StringName &, Variant &) const)) {                \
			if (m_class::_get(p_name, r_ret)) {                                                                            \
				return true;                                                                                               \
			}                                                                                                              \
		}                                                                                                                  \
		return m_inherits::_get_in_chain(p_name, r_ret);                                                                   \
	}                                                                                                                      \
	virtual void _get_property_list_in_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {                 \
		if (!p_reversed) {                                                                                                 \
			m_inherits::_get_property_list_in_chain(p_list, false);                                                        \
		}                                                                                                                  \
		_add_class_property_list(get_type_record_static(), p_list);                                                       \
		if constexpr (VN_DECLARES(m_class, _get_property_list, void (m_class::*)(List<PropertyInfo> *) const)) {           \
			m_class::_get_property_list(p_list);                                                                           \
		}                                                                                                                  \
		if (p_reversed) {                                                                                                  \
			m_inherits::_get_property_list_in_chain(p_list, true);                                                         \
		}                                                                                                                  \
	}                                                                                                                      \
	virtual void _validate_property_in_chain(PropertyInfo &p_property) const override {                                    \
		m_inherits::_validate_property_in_chain(p_property);                                                               \
		if constexpr (VN_DECLARES(m_class, _validate_property, void (m_class::*)(PropertyInfo &) const)) {                 \
			m_class::_validate_property(p_property);                                                                       \
		}                                                                                                                  \
	}                                                                                                                      \
	virtual bool _property_can_revert_in_chain(const StringName &p_name) const override {                                  \
		if constexpr (VN_DECLARES(m_class, _property_can_revert, bool (m_class::*)(const StringName &) const)) {           \
			if (m_class::_property_can_revert(p_name)) {                                                                   \
				return true;                                                                                               \
			}                                                                                                              \
		}                                                                                                                  \
		return m_inherits::_property_can_revert_in_chain(p_name);                                                          \
	}                                                                                                                      \
	virtual bool _property_get_revert_in_chain(const StringName &p_name, Variant &r_ret) const override {                  \
		if constexpr (VN_DECLARES(m_class, _property_get_revert, bool (m_class::*)(const StringName &, Variant &) const)) { \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                                            \
				return true;                                                                                               \
			}                                                                                                              \
		}                                                                                                                  \
		return m_inherits::_property_get_revert_in_chain(p_name, r_ret);                                                   \
	}                                                                                                                      \
                                                                                                                           \
private:

class Object {
public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		NOTIFICATION_PREDELETE_FINAL = 3,
	};

	// Class-kind bits: a cast to one of these classes is one bit test.
	enum AncestralClass : uint32_t {
		REF_COUNTED = 1 << 0,
		NODE = 1 << 1,
		RESOURCE = 1 << 2,
		SCRIPT = 1 << 3,
		CANVAS_ITEM = 1 << 4,
		CONTROL = 1 << 5,
		NODE_2D = 1 << 6,
		COLLISION_OBJECT_2D = 1 << 7,
		AREA_2D = 1 << 8,
		NODE_3D = 1 << 9,
		VISUAL_INSTANCE_3D = 1 << 10,
		GEOMETRY_INSTANCE_3D = 1 << 11,
		COLLISION_OBJECT_3D = 1 << 12,
		PHYSICS_BODY_3D = 1 << 13,
		MESH_INSTANCE_3D = 1 << 14,
	};

private:
	// Native extension class of the object and the extension's own data.
	const ExtensionClassRecord *_extension = nullptr;
	void *_extension_instance = nullptr;
	ObjectID _instance_id;
	uint32_t _ancestry : 15;
	bool _can_translate : 1;
	bool _predelete_ok : 1;
	bool _queued_for_deletion : 1;
	ScriptInstance *script_instance = nullptr;
	// Insertion-ordered; each entry is its own allocation, so the pointers
	// in metadata_properties stay valid for the entry's life.
	HashMap<StringName, Variant> metadata;
	// "metadata/<name>" -> the value of that entry in metadata.
	HashMap<StringName, Variant *> metadata_properties;
	const VNType *_type_record = nullptr;

	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		void (*free_callback)(void *p_token, void *p_object, void *p_binding) = nullptr;
		bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
	};
	// Guards the binding array in the find-or-create and free operations;
	// the binders' callbacks run with it held, so it must not be recursive.
	BinaryMutex instance_binding_lock;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t instance_binding_count = 0;
	StringName translation_domain;

	void _construct_object(bool p_ref_counted);
	// Delivers to the extension's notification callback, when it has one.
	void _extension_notification(int p_what, bool p_reversed);

protected:
	// Derived constructors mark their class kind.
	void _define_ancestry(AncestralClass p_class) { _ancestry |= p_class; }
	// Tells every instance binding that a reference was added (true) or
	// released (false); the release answer is false when any binding wants
	// the object kept.
	bool _instance_binding_reference(bool p_reference);

	// Each class's own hooks, found by the class macro when the class
	// declares them; Object's answer nothing.
	void _notification(int p_what) { VN_UNUSED(p_what); }
	virtual bool _get(const StringName &p_name, Variant &r_ret) const {
		VN_UNUSED(p_name);
		VN_UNUSED(r_ret);
		return false;
	}
	// True when the class took the name.
	virtual bool _set(const StringName &p_name, const Variant &p_value) {
		VN_UNUSED(p_name);
		VN_UNUSED(p_value);
		return false;
	}
	virtual void _get_property_list(List<PropertyInfo> *p_list) const { VN_UNUSED(p_list); }
	// Adjusts a property description before it is handed out.
	virtual void _validate_property(PropertyInfo &p_property) const { VN_UNUSED(p_property); }
	bool _property_can_revert(const StringName &p_name) const {
		VN_UNUSED(p_name);
		return false;
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		VN_UNUSED(p_name);
		VN_UNUSED(r_ret);
		return false;
	}

	// The chains over the class hooks, regenerated by the class macro.
	// Notifications: base class first, or most derived first when reversed.
	virtual void _notify_chain(int p_what, bool p_reversed) {
		VN_UNUSED(p_what);
		VN_UNUSED(p_reversed);
	}
	// A class may take over its whole chain by overriding these two.
	virtual void _notification_in_chain(int p_what) { _notify_chain(p_what, false); }
	virtual void _notification_in_chain_reversed(int p_what) { _notify_chain(p_what, true); }
	// Setters parent first, getters own class first.
	virtual bool _set_in_chain(const StringName &p_name, const Variant &p_value) {
		VN_UNUSED(p_name);
		VN_UNUSED(p_value);
		return false;
	}
	virtual bool _get_in_chain(const StringName &p_name, Variant &r_ret) const {
		VN_UNUSED(p_name);
		VN_UNUSED(r_ret);
		return false;
	}
	virtual void _get_property_list_in_chain(List<PropertyInfo> *p_list, bool p_reversed) const {
		VN_UNUSED(p_list);
		VN_UNUSED(p_reversed);
	}
	virtual void _validate_property_in_chain(PropertyInfo &p_property) const { VN_UNUSED(p_property); }
	virtual bool _property_can_revert_in_chain(const StringName &p_name) const {
		VN_UNUSED(p_name);
		return false;
	}
	virtual bool _property_get_revert_in_chain(const StringName &p_name, Variant &r_ret) const {
		VN_UNUSED(p_name);
		VN_UNUSED(r_ret);
		return false;
	}
	// A class's heading in a property list, then the properties it
	// registered itself.
	void _add_class_property_list(const VNType *p_type, List<PropertyInfo> *p_list) const;

	// The script forms of calls whose native form differs.
	void _set_bind(const StringName &p_name, const Variant &p_value) { set(p_name, p_value); }
	Variant _get_bind(const StringName &p_name) const { return get(p_name); }
	void _set_indexed_bind(const NodePath &p_path, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_path) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	Array _get_meta_list_bind() const;
	TypedArray<Dictionary> _get_signal_list_bind() const;
	TypedArray<Dictionary> _get_signal_connection_list_bind(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections_bind() const;
	String _to_string_bind() { return to_string(); }
	int64_t _get_instance_id_bind() const { return int64_t(uint64_t(_instance_id)); }
	int _get_method_argument_count_bind(const StringName &p_method) const { return get_method_argument_count(p_method); }

	// A class's registration function: binds its methods, constants,
	// signals and properties. Runs once, from the class's initialisation.
	static void _bind_methods();
	static void _initialize_class_in_registry(const VNType *p_type, const VNType *p_parent, void (*p_bind_methods)());

	explicit Object(bool p_ref_counted);

public:
	static const char *get_class_static() { return "Object"; }
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	static const VNType *get_type_record_static();
	virtual const VNType *get_type_record() const { return get_type_record_static(); }
	virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }
	static void initialize_class();
	virtual void _initialize_classv() { initialize_class(); }

	template <typename T>
	static T *cast_to(Object *p_object) {
		return p_object && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<T *>(p_object) : nullptr;
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return p_object && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<const T *>(p_object) : nullptr;
	}

	_FORCE_INLINE_ ObjectID get_instance_id() const { return _instance_id; }
	_FORCE_INLINE_ bool has_ancestry(AncestralClass p_class) const { return (_ancestry & p_class) != 0; }
	_FORCE_INLINE_ bool is_ref_counted() const { return has_ancestry(REF_COUNTED); }

	StringName get_class_name() const;
	// The type record's name; a class may answer for scripts under another.
	virtual String get_class() const;
	bool is_class(const String &p_class) const;
	// The name a library may see: its own extension class, else the nearest
	// exposed engine class.
	StringName get_class_name_for_extension(const void *p_library) const;
	// Caches the extension class's record, or the class's own.
	void reset_type_record();

	// Steps run by memnew after the constructors and by deletion before the
	// destructor; predelete returning false cancels the deletion.
	// postinitialize is initialize (type record, class initialisation) then
	// postinitialize_tail (signal lock, the post-initialize notification).
	void postinitialize();
	void initialize();
	void postinitialize_tail();
	bool predelete();
	void cancel_free() { _predelete_ok = false; }
	bool is_queued_for_deletion() const { return _queued_for_deletion; }
	// For the scene tree's deferred deletion.
	void _set_queued_for_deletion(bool p_queued) { _queued_for_deletion = p_queued; }

	// Class chain (base class first), the extension, then the script; the
	// reversed form runs the other way round.
	void notification(int p_what, bool p_reversed = false);

	virtual String class_to_string() const;
	String to_string() const;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// As callp, for a caller that must not change the object: a bound method
	// not marked const (and "free") is refused with CALL_ERROR_METHOD_NOT_CONST.
	virtual Variant callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		return callp_const(p_method, p_args, p_argcount, r_error);
	}
	// Calls with the Array's elements; a failed call is reported and gives Nil.
	Variant callv(const StringName &p_method, const Array &p_args);
	// The script forms: the method name first, then its arguments.
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The leading method or signal name of a script vararg form; false with
	// the call error set when it is missing or not a name.
	static bool _vararg_name(const Variant **p_args, int p_argcount, Callable::CallError &r_error, StringName &r_name);
	// Queued on the calling thread's queue, or the main one.
	void set_deferred(const StringName &p_property, const Variant &p_value);
	// The class database's methods, then the script's.
	void get_method_list(List<MethodInfo> *p_list) const;

	// --- Properties ---
	// Script, extension, registered accessors, "script", metadata, then the
	// class chain; r_valid false when nothing answered.
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	// Access by a Variant key: a String or StringName key names a property,
	// any other key finds nothing.
	virtual Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	// Nested access: the first name is a property, the rest members of its
	// value; a write changes copies and writes them back outwards.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	// The class chain, the extension, then the script.
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	// Nil when nothing gives a revert value.
	Variant property_get_revert(const StringName &p_name) const;
	void notify_property_list_changed();

	// --- Metadata ---
	// Nil removes the entry; names are ASCII identifiers.
	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name) { set_meta(p_name, Variant()); }
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const { return metadata.has(p_name); }
	// In insertion order.
	void get_meta_list(List<StringName> *p_list) const;
	void merge_meta_from(const Object *p_src);

	// --- Scripts ---
	// Replaces the script; the new script's instance is made when it can
	// be (else the object is left without one), and any value that is not
	// an object removes it. An object that is no script is refused.
	void set_script(const Variant &p_script);
	Variant get_script() const;
	ScriptInstance *get_script_instance() const { return script_instance; }
	// Takes ownership, deleting the instance it replaces.
	void set_script_instance(ScriptInstance *p_instance);

	// --- Message translation ---
	void set_message_translation(bool p_enable) { _can_translate = p_enable; }
	bool can_translate_messages() const { return _can_translate; }
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	virtual StringName get_translation_domain() const { return translation_domain; }
	virtual void set_translation_domain(const StringName &p_domain);
	// The domain's locale override, else the translation server's locale.
	String get_effective_locale() const;

	// --- Native extensions ---
	const ExtensionClassRecord *get_extension() const { return _extension; }
	void *get_extension_instance() const { return _extension_instance; }
	// Attaching an instance makes the object report the extension's class.
	void _set_extension(const ExtensionClassRecord *p_extension, void *p_instance);
	// Resolves the extension's override of a hook into r_cache: its function
	// or call data, or all bits set when it has none.
	void lookup_extension_virtual(uint32_t p_hash, uintptr_t &r_cache, const StringName &p_name, bool p_compatibility) const;

	// --- Instance bindings of script languages and extension libraries ---
	// Installs the first binding; refused when one is set already.
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	// The token's binding; made through the callbacks when absent and given.
	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);

	Object();
	virtual ~Object();

	// --- Methods by name ---
	// "free", then the script instance, then the class database, then the
	// class's own hooks below.
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;

	// --- Signals ---
	enum ConnectFlags {
		// Emission queues the call on the message queue.
		CONNECT_DEFERRED = 1,
		// Kept with the connection for savers; emission ignores it.
		CONNECT_PERSIST = 2,
		// Disconnected by the first emission that sees it.
		CONNECT_ONE_SHOT = 4,
		// Repeated connects count up instead of failing.
		CONNECT_REFERENCE_COUNTED = 8,
		// The emitter is passed as an extra argument.
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// A Dictionary with "signal", "callable" and "flags".
		operator Variant() const;
		Connection() {}
		Connection(const Variant &p_variant);
	};

	// A signal of this object alone; an empty name, a name its class
	// declares or one already recorded is refused.
	void add_user_signal(const MethodInfo &p_signal);
	void add_user_signal(const StringName &p_name);
	// The script form: each argument a Dictionary with "name" and "type".
	// The entry becomes removable, even when it existed already.
	void _add_user_signal(const String &p_name, const Array &p_arguments);
	bool has_user_signal(const StringName &p_name) const;
	// Only entries marked removable by the script form go.
	void _remove_user_signal(const StringName &p_name);
	// Declared by the script, the class or this object.
	bool has_signal(const StringName &p_name) const;
	// The script's signals, then the class chain's, then the user signals.
	void get_signal_list(List<MethodInfo> *p_signals) const;

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	// True when the connection was removed; p_force ignores reference counts.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;
	// Appends the signal's connections in connection order.
	void get_signal_connection_list(const StringName &p_signal, Vector<Connection> *p_connections) const;
	void get_all_signal_connections(Vector<Connection> *p_connections) const;
	void get_incoming_connection_list(Vector<Connection> *p_connections) const;

	// OK, ERR_CANT_ACQUIRE_RESOURCE when blocked, ERR_UNAVAILABLE without a
	// record for the signal, ERR_METHOD_NOT_FOUND when a call failed.
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	// The script form: the signal name first, then its arguments; a missing
	// or non-name first argument sets the call error.
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	void set_block_signals(bool p_block) { _block_signals = p_block; }
	bool is_blocking_signals() const { return _block_signals; }

protected:
	// Methods a class answers for beyond its bound ones (after the script
	// and the class database have been asked).
	virtual bool _has_method(const StringName &p_method) const {
		VN_UNUSED(p_method);
		return false;
	}
	// Sets r_is_valid when the method is known.
	virtual int _get_method_argument_count(const StringName &p_method, bool &r_is_valid) const {
		VN_UNUSED(p_method);
		r_is_valid = false;
		return 0;
	}
	// Whether objects of the class guard their signal records with a lock.
	virtual bool uses_signal_lock() const { return true; }

private:
	struct SignalData {
		struct Slot {
			// 1 after a reference-counted connect, raised by each further one.
			int reference_count = 0;
			Connection conn;
			// What connect added to the target's incoming list, so removal
			// needs no search; null when the callable has no target object.
			List<Connection>::Element *target_entry = nullptr;
		};

		// A user signal's description; the name is empty for a class or
		// script signal that merely has connections.
		MethodInfo user;
		// Keyed by the callable's base comparator: a callable and its bound
		// forms are one connection. Iterates in connection order.
		HashMap<Callable, Slot> slot_map;
		// Set by the script form of add_user_signal only.
		bool removable = false;
	};

	HashMap<StringName, SignalData> signal_map;
	// Connections of other objects (or this one) whose callable targets this.
	List<Connection> incoming_connections;
	// Created in post-initialization when the class uses one; recursive.
	Mutex *signal_lock = nullptr;
	bool _block_signals = false;
	bool _emitting = false;

	friend class ObjectSignalLocks;
	void _detach_signal_connections();
};

// Maps ids to live objects: slot index in the low 24 bits, a validator in
// bits 24-62 that changes each time a slot is reused.
class ObjectDB {
	struct ObjectSlot {
		uint64_t validator : 39;
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};
	static_assert(sizeof(ObjectSlot) == 16);

	static SpinLock spin_lock;
	static uint32_t slot_count;
	static uint32_t slot_max;
	static ObjectSlot *object_slots;
	static uint64_t validator_counter;

	friend class Object;
	static ObjectID add_instance(Object *p_object);
	static void remove_instance(ObjectID p_id);

public:
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << 24) - 1;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << 39) - 1;

	static _FORCE_INLINE_ Object *get_instance(ObjectID p_instance_id) {
		const uint64_t id = uint64_t(p_instance_id);
		const uint32_t slot = uint32_t(id & SLOT_MASK);
		ERR_FAIL_COND_V(slot >= slot_max, nullptr);
		spin_lock.lock();
		Object *object = object_slots[slot].validator == ((id >> 24) & VALIDATOR_MASK) ? object_slots[slot].object : nullptr;
		spin_lock.unlock();
		return object;
	}
	// As get_instance, but a RefCounted object gains a reference, taken under
	// the lock so an object already dying is never handed out. The caller
	// releases it (unreference).
	static Object *get_instance_referenced(ObjectID p_instance_id);
	static int get_object_count();
	// The live objects' ids, in slot order.
	static Vector<ObjectID> get_live_ids();
	// Prints one line per live object (class, id, path or reference count)
	// and a hint. The table is read under the lock, the lines printed after
	// it is released: a printer or a bound getter may resolve ids itself.
	static void print_live_objects();
	// At shutdown: warns of leaked objects (listing them when verbose) and
	// frees the table. Objects that outlive it leave no trace on removal.
	static void cleanup();
};
