#pragma once

// Engine classes that register members with the class database, for the
// class database and object tests.

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/vnvirtual.h"
#include "core/os/memory.h"

class DBBase : public Object {
	VNCLASS(DBBase, Object);

public:
	enum Mode {
		MODE_OFF,
		MODE_ON,
	};

	int64_t speed = 0;
	Vector<Variant> last_args;
	Vector2 last_vector;

	void set_speed(int64_t p_speed) { speed = p_speed; }
	int64_t get_speed() const { return speed; }
	// Distinct weights, so the test sees which argument came from where.
	int64_t weigh(int64_t p_a, int64_t p_b, int64_t p_c) const { return p_a + p_b * 1000 + p_c * 1000000; }
	void take_widths(int32_t p_i32, uint32_t p_u32, int64_t p_i64, uint64_t p_u64, float p_f32) {
		last_args.clear();
		last_args.push_back(int64_t(p_i32));
		last_args.push_back(int64_t(p_u32));
		last_args.push_back(p_i64);
		// Bit pattern as a signed value, so a Variant can hold it.
		last_args.push_back(int64_t(p_u64));
		last_args.push_back(double(p_f32));
	}
	void take_vector(const Vector2 &p_vector) { last_vector = p_vector; }
	int32_t negative_i32() const { return -5; }
	float third() const { return 1.0f / 3.0f; }
	Vector<int64_t> ints() const { return { 1, 2 }; }
	Vector<Vector2> points() const { return { Vector2(1, 2) }; }
	Vector<Vector3> points3() const { return { Vector3(1, 2, 3) }; }
	void set_slot(int64_t p_index, int64_t p_value) { last_args = { p_index, p_value }; }
	int64_t get_slot(int64_t p_index) const { return p_index * 10; }
	static int64_t twice(int64_t p_value) { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &DBBase::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &DBBase::get_speed);
		ClassDB::bind_method(D_METHOD("weigh", "a", "b", "c"), &DBBase::weigh, 7, 9);
		ClassDB::bind_method(D_METHOD("take_widths"), &DBBase::take_widths);
		ClassDB::bind_method(D_METHOD("take_vector"), &DBBase::take_vector);
		ClassDB::bind_method(D_METHOD("negative_i32"), &DBBase::negative_i32);
		ClassDB::bind_method(D_METHOD("third"), &DBBase::third);
		ClassDB::bind_method(D_METHOD("ints"), &DBBase::ints);
		ClassDB::bind_method(D_METHOD("points"), &DBBase::points);
		ClassDB::bind_method(D_METHOD("points3"), &DBBase::points3);
		ClassDB::bind_method(D_METHOD("set_slot"), &DBBase::set_slot);
		ClassDB::bind_method(D_METHOD("get_slot"), &DBBase::get_slot);
		ClassDB::bind_static_method<DBBase>(D_METHOD("twice"), &DBBase::twice);

		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "slot_3"), "set_slot", "get_slot", 3);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "read_only"), StringName(), "get_speed");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "write_only"), "set_speed", StringName());

		ClassDB::bind_integer_constant(get_class_static(), "Mode", "MODE_OFF", MODE_OFF);
		ClassDB::bind_integer_constant(get_class_static(), "Mode", "MODE_ON", MODE_ON);
		ClassDB::bind_integer_constant(get_class_static(), "DBBase.Flags", "FLAG_A", 1, true);
		ClassDB::add_signal(get_class_static(), MethodInfo("hit", PropertyInfo(Variant::INT, "damage")));
	}
};

class DBChild : public DBBase {
	VNCLASS(DBChild, DBBase);

public:
	String shout() const { return "child"; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("shout"), &DBChild::shout);
		// Another enum of the parent's name: listed before the parent's.
		ClassDB::bind_integer_constant(get_class_static(), "Mode", "MODE_LOUD", 2);
		ClassDB::add_signal(get_class_static(), MethodInfo("shouted"));
	}
};

class DBGrandchild : public DBChild {
	VNCLASS(DBGrandchild, DBChild);
};

// Never registered through a template: known, but not created by name.
class DBAddedOnly : public Object {
	VNCLASS(DBAddedOnly, Object);
};

class DBAbstract : public Object {
	VNCLASS(DBAbstract, Object);
};

// The bind kinds beyond plain values: enums, references and varargs.
class DBBindKinds : public Object {
	VNCLASS(DBBindKinds, Object);

public:
	// An unsigned underlying type: a result must still read back signed.
	enum Wide : uint32_t {
		WIDE_ALL = 0xFFFFFFFFu,
	};

	Vector<Variant> last_args;
	Ref<RefCounted> last_ref;

	Wide wide() const { return WIDE_ALL; }
	DBBase::Mode mode(DBBase::Mode p_mode) const { return p_mode; }
	BitField<Wide> flags(BitField<Wide> p_flags) const { return p_flags; }
	// What the required object arguments were given: null or the object.
	Object *last_required = nullptr;
	void take_required_ref(RequiredParam<RefCounted> p_object) { last_required = p_object.ptr(); }
	void take_required_object(RequiredParam<DBAbstract> p_object) { last_required = p_object.ptr(); }
	void take_ref(const Ref<RefCounted> &p_ref) { last_ref = p_ref; }
	int64_t sum(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		int64_t total = 0;
		for (int i = 0; i < p_argcount; i++) {
			total += int64_t(*p_args[i]);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return total;
	}
	void record(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		last_args.clear();
		for (int i = 0; i < p_argcount; i++) {
			last_args.push_back(*p_args[i]);
		}
		// Vararg binds leave the error record to the method.
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("wide"), &DBBindKinds::wide);
		ClassDB::bind_method(D_METHOD("mode"), &DBBindKinds::mode);
		ClassDB::bind_method(D_METHOD("flags"), &DBBindKinds::flags);
		ClassDB::bind_method(D_METHOD("take_required_ref"), &DBBindKinds::take_required_ref);
		ClassDB::bind_method(D_METHOD("take_required_object"), &DBBindKinds::take_required_object);
		ClassDB::bind_method(D_METHOD("take_ref"), &DBBindKinds::take_ref);
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "sum", &DBBindKinds::sum, MethodInfo("sum", PropertyInfo(Variant::INT, "first"), PropertyInfo(Variant::INT, "second")));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record", &DBBindKinds::record);
	}
};

// Stands in for a script: answers the methods in `answers` (and records
// every call), and its properties in `values`.
class StubScriptInstance : public ScriptInstance {
public:
	struct Answer {
		StringName method;
		Variant result;
		Callable::CallError::Error error = Callable::CallError::CALL_OK;
	};
	Vector<Answer> answers;
	Vector<StringName> calls;
	Vector<Vector<Variant>> call_args;
	HashMap<StringName, Variant> values;
	static inline int alive = 0;

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (!values.has(p_name)) {
			return false;
		}
		values[p_name] = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = values.getptr(p_name);
		if (value) {
			r_ret = *value;
		}
		return value != nullptr;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_properties->push_back(PropertyInfo(E.value.get_type(), E.key));
		}
	}
	bool has_method(const StringName &p_method) const override {
		for (const Answer &answer : answers) {
			if (answer.method == p_method) {
				return true;
			}
		}
		return false;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		calls.push_back(p_method);
		Vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		call_args.push_back(args);
		for (const Answer &answer : answers) {
			if (answer.method == p_method) {
				r_error.error = answer.error;
				return answer.result;
			}
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed) override {
		VN_UNUSED(p_reversed);
		calls.push_back(StringName("notification " + String::itos(p_notification)));
	}
	Ref<Script> get_script() const override { return Ref<Script>(); }

	StubScriptInstance() { alive++; }
	~StubScriptInstance() override { alive--; }
};
