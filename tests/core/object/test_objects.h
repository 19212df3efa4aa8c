#pragma once

// Small engine classes for tests: they count their destructions, answer a
// method call and can refuse their own deletion.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/rid.h"

class TestNode : public Object {
	VNCLASS(TestNode, Object);

public:
	static inline int destroyed = 0;
	~TestNode() override { destroyed++; }
};

class TestSprite : public TestNode {
	VNCLASS(TestSprite, TestNode);
};

class TestResource : public RefCounted {
	VNCLASS(TestResource, RefCounted);

public:
	static inline int destroyed = 0;
	bool keep_alive = false;
	uint64_t rid = 0;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("get_rid") && p_argcount == 0) {
			r_error.error = Callable::CallError::CALL_OK;
			return Variant(RID::from_uint64(rid));
		}
		return RefCounted::callp(p_method, p_args, p_argcount, r_error);
	}

	~TestResource() override { destroyed++; }

protected:
	void _notification_in_chain_reversed(int p_what) override {
		if (p_what == NOTIFICATION_PREDELETE && keep_alive) {
			cancel_free();
		}
	}
};

// A script objects can carry: its instances answer nothing but name it.
class TestScript : public Script {
	VNCLASS(TestScript, Script);

public:
	bool instantiable = true;
	bool abstract = false;
	bool can_instantiate() const override { return instantiable; }
	bool is_abstract() const override { return abstract; }
	ScriptInstance *instance_create(Object *p_this) override;
};

// A script instance with no properties and no methods; tests derive from
// it and answer only what they look at.
class InertScriptInstance : public ScriptInstance {
public:
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

class TestScriptInstance : public InertScriptInstance {
	Ref<Script> script;

public:
	Ref<Script> get_script() const override { return script; }
	explicit TestScriptInstance(Script *p_script) :
			script(Ref<Script>(p_script)) {}
};

inline ScriptInstance *TestScript::instance_create(Object *p_this) {
	VN_UNUSED(p_this);
	return memnew(TestScriptInstance(this));
}
