#pragma once

// Object: root of every engine object. It carries an id from the object
// database, class-kind bits for fast casts, and a type record naming its
// class. The database maps ids back to live objects, so a stale id finds
// nothing instead of a freed object.

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/templates/hash_map.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>

class ScriptInstance;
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

// The part of a native extension class that overridable hooks consult; an
// object gets one only when an extension class creates it.
struct ObjectExtension {
	typedef void (*VirtualCall)(void *p_instance, const void **p_args, void *r_ret);
	typedef void *(*VirtualByHash)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
	typedef void *(*VirtualByName)(void *p_class_userdata, const StringName *p_name);
	typedef void (*CallVirtualWithData)(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret);

	void *class_userdata = nullptr;
	VirtualByHash get_virtual_by_hash = nullptr;
	VirtualByHash get_virtual_call_data_by_hash = nullptr;
	VirtualByName get_virtual_by_name = nullptr;
	VirtualByName get_virtual_call_data_by_name = nullptr;
	CallVirtualWithData call_virtual_with_data = nullptr;
	// Told when a RefCounted instance's count goes from 1 to 2, and when it
	// drops to 1 or 0.
	void (*reference)(void *p_instance) = nullptr;
	void (*unreference)(void *p_instance) = nullptr;
};

// Regenerates, for one class, its type record, class tag test and name.
#define VNCLASS(m_class, m_inherits)                                                       \
public:                                                                                    \
	typedef m_class self_type;                                                             \
	typedef m_inherits super_type;                                                         \
	static const char *get_class_static() {                                                \
		return #m_class;                                                                   \
	}                                                                                      \
	static void *get_class_ptr_static() {                                                  \
		static int ptr;                                                                    \
		return &ptr;                                                                       \
	}                                                                                      \
	static const VNType *get_type_record_static() {                                        \
		static VNType *record = nullptr;                                                   \
		if (unlikely(record == nullptr)) {                                                 \
			create_vntype_static(&record, #m_class, m_inherits::get_type_record_static()); \
		}                                                                                  \
		return record;                                                                     \
	}                                                                                      \
	virtual const VNType *get_type_record() const override {                               \
		return get_type_record_static();                                                   \
	}                                                                                      \
	/* Once per class: the parent first, then this class and its members. */               \
	static void initialize_class() {                                                       \
		if (likely(get_type_record_static()->initialized.load(std::memory_order_acquire))) { \
			return;                                                                        \
		}                                                                                  \
		m_inherits::initialize_class();                                                    \
		_initialize_class_in_registry(get_type_record_static(), m_inherits::get_type_record_static(), \
		        &m_class::_bind_methods != &m_inherits::_bind_methods ? &m_class::_bind_methods : nullptr); \
	}                                                                                      \
	virtual void _initialize_classv() override {                                           \
		initialize_class();                                                                \
	}                                                                                      \
	virtual bool is_class_ptr(void *p_ptr) const override {                                \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);         \
	}                                                                                      \
                                                                                           \
private:

class Object {
public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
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
	ObjectID _instance_id;
	uint32_t _ancestry : 15;
	bool _predelete_ok : 1;
	const VNType *_type_record = nullptr;
	// The script value given to set_script when it made no instance (a
	// script that cannot be instantiated): still reported by get_script.
	Variant _script;
	ScriptInstance *script_instance = nullptr;
	// Set only for objects that a native extension class created.
	const ObjectExtension *_extension = nullptr;
	void *_extension_instance = nullptr;

	void _construct_object(bool p_ref_counted);

protected:
	// Derived constructors mark their class kind.
	void _define_ancestry(AncestralClass p_class) { _ancestry |= p_class; }

	virtual void _notification_in_chain(int p_what) { VN_UNUSED(p_what); }
	virtual void _notification_in_chain_reversed(int p_what) { VN_UNUSED(p_what); }
	// Property hook of classes that answer names of their own.
	virtual bool _get(const StringName &p_name, Variant &r_ret) const {
		VN_UNUSED(p_name);
		VN_UNUSED(r_ret);
		return false;
	}
	// Property write hook; true when the class took the name.
	virtual bool _set(const StringName &p_name, const Variant &p_value) {
		VN_UNUSED(p_name);
		VN_UNUSED(p_value);
		return false;
	}
	// Properties the class lists of its own.
	virtual void _get_property_list(List<PropertyInfo> *p_list) const { VN_UNUSED(p_list); }
	// Adjusts a property description before it is handed out.
	virtual void _validate_property(PropertyInfo &p_property) const { VN_UNUSED(p_property); }

	// A class's registration function: binds its methods, constants,
	// signals and properties. Runs once, from the class's initialisation.
	static void _bind_methods() {}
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
	String get_class() const;
	bool is_class(const String &p_class) const;

	// Steps run by memnew after the constructors and by deletion before the
	// destructor; predelete returning false cancels the deletion.
	// postinitialize is initialize (type record, class initialisation) then
	// postinitialize_tail (signal lock, the post-initialize notification).
	void postinitialize();
	void initialize();
	void postinitialize_tail();
	bool predelete();
	void cancel_free() { _predelete_ok = false; }

	// Delivers a notification to the class chain, base class first unless
	// reversed.
	void notification(int p_what, bool p_reversed = false);

	virtual String class_to_string() const;
	String to_string() const;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// As callp, for a caller that must not change the object: a bound method
	// not marked const (and "free") is refused with CALL_ERROR_METHOD_NOT_CONST.
	Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Property read: the built-in "script", then the class's own hook. Nil
	// with r_valid false when nothing answers.
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// Property write: the built-in "script", then the class's own hook.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	// Access by a Variant key: a String or StringName key names a property,
	// any other key finds nothing.
	virtual Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;

	// Replaces the script; the new script's instance is made when it can
	// be, and Nil removes the script and its instance.
	void set_script(const Variant &p_script);
	Variant get_script() const;
	ScriptInstance *get_script_instance() const { return script_instance; }
	// Takes ownership, deleting the instance it replaces.
	void set_script_instance(ScriptInstance *p_instance);

	// Runs the class chain's property validation, then the script's.
	void validate_property(PropertyInfo &p_property) const;

	// Native extension class of the object; null for engine objects.
	const ObjectExtension *get_extension() const { return _extension; }
	void *get_extension_instance() const { return _extension_instance; }
	void _set_extension(const ObjectExtension *p_extension, void *p_instance) {
		_extension = p_extension;
		_extension_instance = p_instance;
	}
	// An extension class's own record, so the object reports that class.
	void _set_type_record(const VNType *p_record) { _type_record = p_record; }
	// Resolves the extension's override of a hook into r_cache: its function
	// or call data, or all bits set when it has none.
	void lookup_extension_virtual(uint32_t p_hash, uintptr_t &r_cache, const StringName &p_name, bool p_compatibility) const;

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

	void add_user_signal(const StringName &p_name);
	bool has_user_signal(const StringName &p_name) const;
	bool has_signal(const StringName &p_name) const;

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

	void set_block_signals(bool p_block) { _block_signals = p_block; }
	bool is_blocking_signals() const { return _block_signals; }

protected:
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
		};

		// Non-empty for a signal added to this object alone.
		StringName user_name;
		// Keyed by the callable's base comparator: a callable and its bound
		// forms are one connection. Iterates in connection order.
		HashMap<Callable, Slot> slot_map;
	};

	HashMap<StringName, SignalData> signal_map;
	// Connections of other objects (or this one) whose callable targets this.
	Vector<Connection> incoming_connections;
	// Created in post-initialization when the class uses one; recursive.
	Mutex *signal_lock = nullptr;
	bool _block_signals = false;
	bool _emitting = false;

	friend class ObjectSignalLocks;
	void _remove_incoming_connection(const Connection &p_connection);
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
	static void cleanup();
};
