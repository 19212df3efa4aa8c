#pragma once

// The script-facing classes that reach a Java runtime on platforms that have
// one. Here there is none: every query answers empty, null or false, so
// scripts that name these classes still load and run.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/typed_array.h"

class JavaObject;

class JavaClass : public RefCounted {
	VNCLASS(JavaClass, RefCounted);

protected:
	static void _bind_methods();

public:
	// No Java class stands behind it: any name answers Nil without an error.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	String get_java_class_name() const { return String(); }
	TypedArray<Dictionary> get_java_method_list() const { return TypedArray<Dictionary>(); }
	Ref<JavaClass> get_java_parent_class() const { return Ref<JavaClass>(); }
	bool has_java_method(const StringName &p_method) const;
};

class JavaObject : public RefCounted {
	VNCLASS(JavaObject, RefCounted);

protected:
	static void _bind_methods();

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	Ref<JavaClass> get_java_class() const { return Ref<JavaClass>(); }
	bool has_java_method(const StringName &p_method) const;
};

class JNISingleton : public Object {
	VNCLASS(JNISingleton, Object);

	struct MethodData {
		Variant::Type ret_type = Variant::NIL;
		Vector<Variant::Type> argtypes;
	};
	// Filled by a Java plugin where one exists; stays empty here.
	HashMap<StringName, MethodData> method_table;
	Ref<RefCounted> target_instance;

protected:
	static void _bind_methods();

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	bool has_java_method(const StringName &p_method) const { return method_table.has(p_method); }
	~JNISingleton() override;
};

class JavaClassWrapper : public Object {
	VNCLASS(JavaClassWrapper, Object);

	Ref<JavaObject> exception;

protected:
	static void _bind_methods();

public:
	// The wrapper made last; the engine singleton is registered from it.
	static JavaClassWrapper *singleton;
	static JavaClassWrapper *get_singleton() { return singleton; }

	Ref<JavaClass> wrap(const String &p_class);
	Ref<JavaObject> get_exception() { return exception; }

	JavaClassWrapper();
	~JavaClassWrapper() override;
};
