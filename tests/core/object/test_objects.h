#pragma once

// Small engine classes for tests: they count their destructions, answer a
// method call and can refuse their own deletion.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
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
