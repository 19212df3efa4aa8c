#pragma once

// The saved call of a script function that awaits a signal: the virtual
// machine copies the frame here, connects the signal, and continues the
// function from this record when the signal fires or resume is called.

#include "core/object/ref_counted.h"
#include "modules/vnscript/vnscript_function.h"

class VNScript;
class VNScriptInstance;

class VNScriptFunctionState : public RefCounted {
	VNCLASS(VNScriptFunctionState, RefCounted);

public:
	typedef VNScriptFunction::CallState SuspendedCall;

private:
	VNScriptFunction *function = nullptr;
	SuspendedCall saved_call;
	Ref<VNScriptFunctionState> chain_root;
	// Membership in the pending lists of the script and of the instance;
	// null when out of the list. Guarded by the language lock.
	List<VNScriptFunctionState *>::Element *script_link = nullptr;
	List<VNScriptFunctionState *>::Element *instance_link = nullptr;

	friend class VNScriptInstance;
	friend class VNScript;

	// Takes the state out of one of its two lists; the language lock is held.
	void _unlink(bool p_instance_list);
	void _unlink_all();

protected:
	static void _bind_methods();

public:
	// Await on p_signal from a running call: copies its frame (p_stack, with
	// p_stack_size Variant slots in a buffer of p_frame_bytes), links the
	// new state into the pending lists and connects the signal. p_resumed
	// is the record the running call was continued from, if any.
	static Ref<VNScriptFunctionState> suspend(VNScriptFunction *p_function, VNScriptInstance *p_instance, const Variant *p_stack, size_t p_frame_bytes, int p_ip, int p_line, int p_defarg, const SuspendedCall *p_resumed, const Signal &p_signal);

	Variant resume(const Variant &p_value = Variant());
	bool is_valid(bool p_extended_check = false) const;
	Variant _signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Destroys the saved values of slots 3 and up; the buffer stays.
	void clear_stack();
	// Drops every signal connection that would resume this state.
	void clear_connections();

	VNScriptFunction *get_function() const { return function; }
	const SuspendedCall &get_saved_call() const { return saved_call; }
	const Ref<VNScriptFunctionState> &get_chain_root() const { return chain_root; }

	VNScriptFunctionState() {}
	~VNScriptFunctionState() override;
};
