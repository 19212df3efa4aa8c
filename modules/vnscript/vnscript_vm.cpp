// The virtual machine: one function that runs the code words of a compiled
// function. It sits in a translation unit of its own (kept out of unity
// batches) because the optimiser spends most of the module's time here;
// rare handlers live out of line, marked cold.

#include "modules/vnscript/vnscript_function.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function_state.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_lambda_callable.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"

#include <atomic>
#include <mutex>

#if defined(_MSC_VER)
#include <malloc.h>
#define VN_ALLOCA _alloca
#else
#include <alloca.h>
#define VN_ALLOCA alloca
#endif

#if defined(__linux__)
#include <pthread.h>
#endif

#if defined(__GNUC__)
#define VN_VM_COMPUTED_GOTO 1
#define VN_COLD __attribute__((cold, noinline))
#else
#define VN_VM_COMPUTED_GOTO 0
#define VN_COLD
#endif

namespace {

thread_local int call_depth = 0;
// Address of the outermost call's frame on this thread, and what the calls
// may take from the machine stack below it.
thread_local uintptr_t stack_top = 0;
thread_local size_t stack_budget = 0;
thread_local size_t stack_used = 0;

size_t default_stack_budget() {
	// Room left for the natives that scripts call, in bytes.
	constexpr size_t reserve = 256 * 1024;
#if defined(__linux__)
	pthread_attr_t attributes;
	if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
		size_t size = 0;
		pthread_attr_getstacksize(&attributes, &size);
		pthread_attr_destroy(&attributes);
		if (size > 2 * reserve) {
			return size - reserve;
		}
	}
#endif
	// A thread's stack is 1 MiB where we cannot ask.
	return 1024 * 1024 - reserve;
}

std::mutex &operator_cache_mutex() {
	static std::mutex mutex;
	return mutex;
}

bool object_is_a(Object *p_object, const StringName &p_class) {
	return ClassDB::is_parent_class(p_object->get_class_name(), p_class);
}

// Whether the script of p_object, or one of its bases, is p_script.
bool object_has_script(Object *p_object, const Script *p_script) {
	if (p_script == nullptr || p_object->get_script_instance() == nullptr) {
		return false;
	}
	Ref<Script> script = p_object->get_script_instance()->get_script();
	while (script.is_valid()) {
		if (script.ptr() == p_script) {
			return true;
		}
		script = script->get_base_script();
	}
	return false;
}

const Script *script_of(const Variant &p_value) {
	return Object::cast_to<Script>(p_value.get_validated_object());
}

// Conditions are bools almost always: test those inline.
inline bool truthy(const Variant *p_value) {
	return p_value->get_type() == Variant::BOOL ? VariantInternal::get_bool(*const_cast<Variant *>(p_value)) : p_value->booleanize();
}

// Nil and a null object both mean "no script".
bool same_script(const Variant &p_a, const Variant &p_b) {
	const Object *a = p_a.get_type() == Variant::OBJECT ? p_a.get_validated_object() : nullptr;
	const Object *b = p_b.get_type() == Variant::OBJECT ? p_b.get_validated_object() : nullptr;
	return a == b;
}

bool array_typed_as(const Variant &p_value, uint32_t p_builtin, const StringName &p_class, const Variant &p_script) {
	if (p_value.get_type() != Variant::ARRAY) {
		return false;
	}
	const Array &array = VariantInternal::get<Array>(p_value);
	return array.get_typed_builtin() == p_builtin && array.get_typed_class_name() == p_class && same_script(array.get_typed_script(), p_script);
}

bool dictionary_typed_as(const Variant &p_value, uint32_t p_key_builtin, const StringName &p_key_class, const Variant &p_key_script, uint32_t p_value_builtin, const StringName &p_value_class, const Variant &p_value_script) {
	if (p_value.get_type() != Variant::DICTIONARY) {
		return false;
	}
	const Dictionary &dictionary = VariantInternal::get<Dictionary>(p_value);
	return dictionary.get_typed_key_builtin() == p_key_builtin && dictionary.get_typed_key_class_name() == p_key_class && same_script(dictionary.get_typed_key_script(), p_key_script) && dictionary.get_typed_value_builtin() == p_value_builtin && dictionary.get_typed_value_class_name() == p_value_class && same_script(dictionary.get_typed_value_script(), p_value_script);
}

} // namespace

// Out-of-line pieces of the machine; friends of the function and script.
struct VNScriptVM {
	VN_COLD static String assign_type_error(const Variant &p_value, const String &p_type) {
		return vformat("Trying to assign value of type '%s' to a variable of type '%s'.", Variant::get_type_name(p_value.get_type()), p_type);
	}

	VN_COLD static void report(const VNScriptFunction *p_function, int p_line, const String &p_text) {
		VNScriptFunction::script_error_count.fetch_add(1, std::memory_order_relaxed);
		VNScriptFunction::thread_script_error_count++;
		const CharString function = String(p_function->name).utf8();
		const CharString source = String(p_function->source).utf8();
		report_error_strings(function.get_data(), source.get_data(), p_line, "SCRIPT ERROR: " + p_text, String());
	}

	VN_COLD static bool static_variable(const Variant &p_class, int p_index, Variant *&r_slot, bool p_write) {
		VNScript *script = Object::cast_to<VNScript>(p_class.get_validated_object());
		if (script == nullptr || p_index < 0 || p_index >= script->static_variables.size()) {
			return false;
		}
		r_slot = p_write ? &script->static_variables.write[p_index] : const_cast<Variant *>(&script->static_variables[p_index]);
		return true;
	}

	VN_COLD static void construct_typed_array(Variant *r_target, const Variant **p_elements, int p_count, uint32_t p_builtin, const StringName &p_class, const Variant &p_script) {
		Array array;
		array.set_typed(p_builtin, p_class, p_script);
		array.resize(p_count);
		for (int i = 0; i < p_count; i++) {
			array.set(i, *p_elements[i]);
		}
		*r_target = array;
	}

	VN_COLD static void construct_typed_dictionary(Variant *r_target, const Variant **p_pairs, int p_count, uint32_t p_key_builtin, const StringName &p_key_class, const Variant &p_key_script, uint32_t p_value_builtin, const StringName &p_value_class, const Variant &p_value_script) {
		Dictionary dictionary;
		dictionary.set_typed(p_key_builtin, p_key_class, p_key_script, p_value_builtin, p_value_class, p_value_script);
		for (int i = 0; i < p_count; i++) {
			dictionary.set(*p_pairs[i * 2], *p_pairs[i * 2 + 1]);
		}
		*r_target = dictionary;
	}

	// Binds one typed parameter; false when the argument neither matches
	// nor converts.
	static bool bind_typed_argument(const VNScriptDataType &p_type, const Variant &p_argument, Variant &r_slot) {
		if (p_type.is_type(p_argument, false)) {
			r_slot = p_argument;
			return true;
		}
		if (!p_type.is_type(p_argument, true)) {
			return false;
		}
		if (p_type.kind != VNScriptDataType::BUILTIN) {
			r_slot = p_argument;
			return true;
		}
		if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_type(0)) {
			const VNScriptDataType &element = p_type.container_element_types[0];
			Array array;
			array.set_typed(element.builtin_type, element.native_type, element.script_type != nullptr ? Variant(element.script_type) : Variant());
			array.assign(Array(p_argument));
			r_slot = array;
			return true;
		}
		if (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_type(0)) {
			const VNScriptDataType &key = p_type.container_element_types[0];
			const VNScriptDataType value = p_type.get_container_element_type_or_variant(1);
			Dictionary dictionary;
			dictionary.set_typed(key.builtin_type, key.native_type, key.script_type != nullptr ? Variant(key.script_type) : Variant(), value.builtin_type, value.native_type, value.script_type != nullptr ? Variant(value.script_type) : Variant());
			dictionary.assign(Dictionary(p_argument));
			r_slot = dictionary;
			return true;
		}
		const Variant *args[1] = {&p_argument};
		Callable::CallError ce;
		Variant converted;
		Variant::construct(p_type.builtin_type, converted, args, 1, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return false;
		}
		r_slot = converted;
		return true;
	}

	VN_COLD static bool call_super(VNScriptFunction *p_function, VNScriptInstance *p_instance, const StringName &p_method, const Variant **p_args, int p_argcount, Variant *r_target, String &r_err_text) {
		Callable::CallError err;
		bool found = false;
		const VNScript *root = p_function->_script;
		for (const VNScript *current = root != nullptr ? root->get_base().ptr() : nullptr; current != nullptr; current = current->get_base().ptr()) {
			root = current;
			VNScriptFunction *const *target = current->get_member_functions().getptr(p_method);
			if (target != nullptr) {
				*r_target = (*target)->call(p_instance, p_args, p_argcount, err);
				found = true;
				break;
			}
		}
		if (!found) {
			const VNScriptLanguage *language = VNScriptLanguage::get_singleton();
			if (language != nullptr && p_method == language->strings._init) {
				return true;
			}
			const Ref<VNScriptNativeClass> native = root != nullptr ? root->get_native() : Ref<VNScriptNativeClass>();
			MethodBind *method = native.is_valid() ? ClassDB::get_method(native->get_name(), p_method) : nullptr;
			if (method != nullptr && p_instance != nullptr && p_instance->get_owner() != nullptr) {
				*r_target = method->call(p_instance->get_owner(), p_args, p_argcount, err);
			} else {
				err.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			}
		}
		if (err.error != Callable::CallError::CALL_OK) {
			r_err_text = _get_call_error("function '" + String(p_method) + "'", p_args, p_argcount, *r_target, err);
			return false;
		}
		return true;
	}

	// Method-bind forms refuse a base without a live object.
	VN_COLD static String null_instance_error(const MethodBind *p_method, const Variant **p_args, int p_argcount) {
		Callable::CallError err;
		err.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return _get_call_error("function '" + String(p_method->get_name()) + "' in base '" + String(p_method->get_instance_class()) + "'", p_args, p_argcount, Variant(), err);
	}

	VN_COLD static bool iterate_object(Object *p_object, const StringName &p_method, Variant *r_counter, Variant &r_element) {
		Array holder;
		holder.push_back(*r_counter);
		const Variant holder_variant = holder;
		const Variant *args[1] = {&holder_variant};
		Callable::CallError ce;
		const Variant more = p_object->callp(p_method, args, 1, ce);
		if (more.is_zero()) {
			return false;
		}
		*r_counter = holder[0];
		const Variant *get_args[1] = {r_counter};
		r_element = p_object->callp(StringName("_iter_get"), get_args, 1, ce);
		return true;
	}

	// Element p_position of a packed array of p_type, converted to the loop
	// variable's type; false past the end or for another container.
	VN_COLD static bool packed_element(const Variant &p_container, Variant::Type p_type, int64_t p_position, Variant &r_element) {
		if (p_container.get_type() != p_type) {
			return false;
		}
		switch (p_type) {
#define PACKED_ELEMENT(m_code, m_type, m_convert)                        \
	case Variant::m_code: {                                              \
		const m_type &array = VariantInternal::get<m_type>(p_container); \
		if (p_position >= array.size()) {                                \
			return false;                                                \
		}                                                                \
		r_element = m_convert(array[p_position]);                        \
		return true;                                                     \
	}
			PACKED_ELEMENT(PACKED_BYTE_ARRAY, PackedByteArray, int64_t)
			PACKED_ELEMENT(PACKED_INT32_ARRAY, PackedInt32Array, int64_t)
			PACKED_ELEMENT(PACKED_INT64_ARRAY, PackedInt64Array, int64_t)
			PACKED_ELEMENT(PACKED_FLOAT32_ARRAY, PackedFloat32Array, double)
			PACKED_ELEMENT(PACKED_FLOAT64_ARRAY, PackedFloat64Array, double)
			PACKED_ELEMENT(PACKED_STRING_ARRAY, PackedStringArray, Variant)
			PACKED_ELEMENT(PACKED_VECTOR2_ARRAY, PackedVector2Array, Variant)
			PACKED_ELEMENT(PACKED_VECTOR3_ARRAY, PackedVector3Array, Variant)
			PACKED_ELEMENT(PACKED_COLOR_ARRAY, PackedColorArray, Variant)
			PACKED_ELEMENT(PACKED_VECTOR4_ARRAY, PackedVector4Array, Variant)
#undef PACKED_ELEMENT
		default:
			return false;
		}
	}

	// Stepping, breakpoints and the debugger's polling at a line marker.
	VN_COLD static void debug_line(EngineDebugger *p_debugger, ScriptDebugger *p_script_debugger, VNScriptLanguage *p_language, const StringName &p_source, int p_line) {
		bool do_break = false;
		if (p_script_debugger->get_lines_left() >= 1 && p_script_debugger->get_depth() <= 0) {
			p_script_debugger->set_lines_left(p_script_debugger->get_lines_left() - 1);
			do_break = p_script_debugger->get_lines_left() == 0;
		}
		if (p_script_debugger->is_breakpoint(p_line, p_source)) {
			do_break = true;
		}
		if (do_break && p_language != nullptr) {
			p_language->debugger_break("Breakpoint", true);
		}
		p_debugger->line_poll();
	}

	VN_COLD static void adjust(Variant *r_slot, Variant::Type p_type) {
		const bool always_reset = p_type == Variant::OBJECT || variant_is_packed(p_type);
		if (r_slot->get_type() == p_type && !always_reset) {
			return;
		}
		if (p_type == Variant::BOOL || p_type == Variant::INT || p_type == Variant::FLOAT) {
			VariantInternal::initialize(r_slot, p_type);
			return;
		}
		r_slot->clear();
		variant_initializers[p_type](r_slot);
	}
};

void VNScriptFunction::set_thread_stack_budget(size_t p_bytes) {
	stack_budget = p_bytes;
}

size_t VNScriptFunction::get_thread_stack_budget() {
	if (stack_budget == 0) {
		stack_budget = default_stack_budget();
	}
	return stack_budget;
}

size_t VNScriptFunction::get_thread_stack_used() {
	return stack_used;
}

uint64_t VNScriptFunction::get_script_error_count() {
	return script_error_count.load(std::memory_order_relaxed);
}

uint64_t VNScriptFunction::get_thread_script_error_count() {
	return thread_script_error_count;
}

Variant VNScriptFunction::call(VNScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state) {
	if (_code_ptr == nullptr) {
		return _get_default_variant_for_data_type(return_type);
	}
	r_err.error = Callable::CallError::CALL_OK;

	const size_t frame_bytes = size_t(stack_size) * sizeof(Variant) + size_t(max_instruction_args) * sizeof(Variant *) + sizeof(Variant);
	{
		// Both limits refuse the call the same way: the depth one keeps
		// runaway recursion finite, the stack one keeps it off the guard page.
		const uintptr_t here = reinterpret_cast<uintptr_t>(&frame_bytes);
		if (call_depth == 0) {
			stack_top = here;
		}
		stack_used = stack_top > here ? stack_top - here : 0;
		if (call_depth >= MAX_CALL_DEPTH || stack_used + frame_bytes > get_thread_stack_budget()) {
			VNScriptVM::report(this, first_line, vformat("Call depth limit reached (%d calls, %d bytes of stack); the call of '%s' did not run.", call_depth, int64_t(stack_used), String(name)));
			return _get_default_variant_for_data_type(return_type);
		}
	}

	int defarg = 0;
	int ip = 0;
	int line = first_line;
	VNScriptInstance *instance = p_instance;
	uint8_t *frame = nullptr;
	Variant *stack = nullptr;

	if (p_state != nullptr) {
		frame = p_state->stack.ptrw();
		stack = reinterpret_cast<Variant *>(frame);
		ip = p_state->ip;
		line = p_state->line;
		instance = p_state->instance;
		defarg = p_state->defarg;
	} else {
		if (p_argcount != argument_count) {
			if (p_argcount > argument_count) {
				if (rest_argument_index < 0) {
					r_err.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
					r_err.expected = argument_count;
					return _get_default_variant_for_data_type(return_type);
				}
			} else if (p_argcount < argument_count - _default_arg_count) {
				r_err.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_err.expected = argument_count - _default_arg_count;
				return _get_default_variant_for_data_type(return_type);
			} else {
				defarg = argument_count - p_argcount;
			}
		}

		frame = static_cast<uint8_t *>(VN_ALLOCA(frame_bytes));
		stack = reinterpret_cast<Variant *>(frame);
		// Every slot starts as Nil, so any exit below can release them all.
		for (int i = 0; i < stack_size; i++) {
			memnew_placement(&stack[i], Variant);
		}
		const int bound = MIN(p_argcount, argument_count);
		const VNScriptDataType *types = argument_types.ptr();
		for (int i = 0; i < bound; i++) {
			Variant &slot = stack[FIXED_ADDRESSES_MAX + i];
			if (i >= argument_types.size() || types[i].kind == VNScriptDataType::VARIANT) {
				slot = *p_args[i];
			} else if (!VNScriptVM::bind_typed_argument(types[i], *p_args[i], slot)) {
				r_err.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
				r_err.argument = i;
				r_err.expected = types[i].builtin_type;
				for (int j = 0; j < stack_size; j++) {
					stack[j].~Variant();
				}
				return _get_default_variant_for_data_type(return_type);
			}
		}
		if (rest_argument_index >= 0 && rest_argument_index < stack_size) {
			Array rest;
			if (p_argcount > argument_count) {
				rest.resize(p_argcount - argument_count);
				for (int i = argument_count; i < p_argcount; i++) {
					rest[i - argument_count] = *p_args[i];
				}
			}
			stack[rest_argument_index] = rest;
		}
		for (const KeyValue<int, Variant::Type> &temporary : temporary_slots) {
			if (temporary.key >= 0 && temporary.key < stack_size && variant_initializers[temporary.value] != nullptr) {
				stack[temporary.key].clear();
				variant_initializers[temporary.value](&stack[temporary.key]);
			}
		}
	}
	call_depth++;

	if (instance != nullptr) {
		memnew_placement(&stack[ADDR_STACK_SELF], Variant(instance->get_owner()));
		memnew_placement(&stack[ADDR_STACK_CLASS], Variant(static_cast<Object *>(instance->get_vnscript().ptr())));
	} else {
		memnew_placement(&stack[ADDR_STACK_SELF], Variant);
		memnew_placement(&stack[ADDR_STACK_CLASS], Variant(static_cast<Object *>(_script)));
	}
	memnew_placement(&stack[ADDR_STACK_NIL], Variant);

	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	VNScriptLanguage::CallLevel call_level;
	// The debugger reads this copy of ip, refreshed at each line: taking
	// the address of ip itself would keep it out of a register.
	int debug_ip = ip;
	const bool level_linked = language != nullptr && language->should_track_call_stack() && language->enter_function(&call_level, instance, this, stack, &debug_ip, &line);

	Variant *variant_addresses[ADDR_TYPE_MAX] = {
	    stack,
	    _constants_ptr,
	    instance != nullptr && !instance->members.is_empty() ? instance->members.ptrw() : nullptr,
	};
	const Variant **instruction_args = reinterpret_cast<const Variant **>(frame + size_t(stack_size) * sizeof(Variant));

	Variant retvalue;
	String err_text;
	bool suspended = false;
	const int *_code = _code_ptr;

	// Resolves the operand at code offset m_ofs; a missing space ends the
	// call before the instruction acts.
#define GET_VARIANT_PTR(m_v, m_ofs)                                                      \
	Variant *m_v;                                                                        \
	{                                                                                    \
		const uint32_t address_ = uint32_t(_code[ip + (m_ofs)]);                         \
		const uint32_t space_ = address_ >> ADDR_BITS;                                   \
		if (unlikely(space_ >= ADDR_TYPE_MAX || variant_addresses[space_] == nullptr)) { \
			err_text = address_error(space_);                                            \
			goto error_exit;                                                             \
		}                                                                                \
		m_v = &variant_addresses[space_][address_ & ADDR_MASK];                          \
	}

	// Resolves the count of addresses after the opcode into the argument area.
#define LOAD_INSTRUCTION_ARGS                                                            \
	const int instr_arg_count = _code[ip + 1];                                           \
	for (int i_ = 0; i_ < instr_arg_count; i_++) {                                       \
		const uint32_t address_ = uint32_t(_code[ip + 2 + i_]);                          \
		const uint32_t space_ = address_ >> ADDR_BITS;                                   \
		if (unlikely(space_ >= ADDR_TYPE_MAX || variant_addresses[space_] == nullptr)) { \
			err_text = address_error(space_);                                            \
			goto error_exit;                                                             \
		}                                                                                \
		instruction_args[i_] = &variant_addresses[space_][address_ & ADDR_MASK];         \
	}

	auto address_error = [](uint32_t p_space) -> String {
		if (p_space == ADDR_TYPE_MEMBER) {
			return "Member variable used in a call without an instance.";
		}
		if (p_space == ADDR_TYPE_CONSTANT) {
			return "Constant used by a function that has no constants.";
		}
		return "Invalid operand address.";
	};

#if VN_VM_COMPUTED_GOTO
#define OPCODE(m_op) L_##m_op:
#define DISPATCH goto *dispatch_table[_code[ip]]
#define LABEL_ADDRESS(m_op) &&L_##m_op,
	static const void *const dispatch_table[OPCODE_MAX] = {
	    VNSCRIPT_OPCODES_MAIN(LABEL_ADDRESS) VNSCRIPT_OPCODES_ADJUST(LABEL_ADDRESS) VNSCRIPT_OPCODES_TAIL(LABEL_ADDRESS)};
#undef LABEL_ADDRESS
dispatch_next:
	DISPATCH;
	{
#else
#define OPCODE(m_op) case m_op:
#define DISPATCH goto dispatch_next
dispatch_next:
	switch (_code[ip]) {
#endif

		OPCODE(OPCODE_OPERATOR) {
			GET_VARIANT_PTR(left, 1);
			GET_VARIANT_PTR(right, 2);
			GET_VARIANT_PTR(target, 3);
			const Variant::Operator op = Variant::Operator(_code[ip + 4]);
			int *cache = const_cast<int *>(_code) + ip + 5;
			const int signature = (int(left->get_type()) << 8) | int(right->get_type());
			const int cached = std::atomic_ref<int>(cache[0]).load(std::memory_order_acquire);
			if (cached == 0) {
				std::lock_guard<std::mutex> guard(operator_cache_mutex());
				const Variant::ValidatedOperatorFunc evaluator = Variant::get_validated_operator_evaluator(op, left->get_type(), right->get_type());
				if (evaluator == nullptr) {
					err_text = vformat("Invalid operands '%s' and '%s' in operator '%s'.", Variant::get_type_name(left->get_type()), Variant::get_type_name(right->get_type()), Variant::get_operator_name(op));
					goto error_exit;
				}
				const Variant::Type result_type = Variant::get_operator_return_type(op, left->get_type(), right->get_type());
				VariantInternal::initialize(target, result_type);
				evaluator(left, right, target);
				if (std::atomic_ref<int>(cache[0]).load(std::memory_order_relaxed) == 0) {
					// Evaluator and result first; the signature publishes them.
					const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(evaluator));
					std::atomic_ref<int>(cache[1]).store(int(result_type), std::memory_order_relaxed);
					std::atomic_ref<int>(cache[2]).store(int(uint32_t(bits)), std::memory_order_relaxed);
					std::atomic_ref<int>(cache[3]).store(int(uint32_t(bits >> 32)), std::memory_order_relaxed);
					std::atomic_ref<int>(cache[0]).store(signature, std::memory_order_release);
				}
			} else if (cached == signature) {
				const uint64_t bits = uint64_t(uint32_t(cache[2])) | (uint64_t(uint32_t(cache[3])) << 32);
				const Variant::ValidatedOperatorFunc evaluator = reinterpret_cast<Variant::ValidatedOperatorFunc>(uintptr_t(bits));
				VariantInternal::initialize(target, Variant::Type(cache[1]));
				evaluator(left, right, target);
			} else {
				bool valid = false;
				Variant result;
				Variant::evaluate(op, *left, *right, result, valid);
				*target = result;
			}
			ip += 9;
		}
		DISPATCH;

		OPCODE(OPCODE_OPERATOR_VALIDATED) {
			GET_VARIANT_PTR(left, 1);
			GET_VARIANT_PTR(right, 2);
			GET_VARIANT_PTR(target, 3);
			_operator_funcs_ptr[_code[ip + 4]](left, right, target);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_IS_BUILTIN) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(value, 2);
			*target = value->get_type() == Variant::Type(_code[ip + 3]);
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_IS_TYPED_ARRAY) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(value, 2);
			GET_VARIANT_PTR(script, 3);
			*target = array_typed_as(*value, uint32_t(_code[ip + 4]), _global_names_ptr[_code[ip + 5]], *script);
			ip += 6;
		}
		DISPATCH;

		OPCODE(OPCODE_IS_TYPED_DICTIONARY) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(value, 2);
			GET_VARIANT_PTR(key_script, 3);
			GET_VARIANT_PTR(value_script, 4);
			*target = dictionary_typed_as(*value, uint32_t(_code[ip + 5]), _global_names_ptr[_code[ip + 6]], *key_script, uint32_t(_code[ip + 7]), _global_names_ptr[_code[ip + 8]], *value_script);
			ip += 9;
		}
		DISPATCH;

		OPCODE(OPCODE_IS_NATIVE)
		OPCODE(OPCODE_IS_SCRIPT) {
			const bool native = _code[ip] == OPCODE_IS_NATIVE;
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(value, 2);
			const Script *script = nullptr;
			if (!native) {
				GET_VARIANT_PTR(script_operand, 3);
				script = script_of(*script_operand);
			}
			bool result = false;
			if (value->get_type() == Variant::OBJECT) {
				bool was_freed = false;
				Object *object = value->get_validated_object_with_check(was_freed);
				if (was_freed) {
					err_text = "Left operand of 'is' is a previously freed instance.";
					goto error_exit;
				}
				if (object != nullptr) {
					result = native ? object_is_a(object, _global_names_ptr[_code[ip + 3]]) : object_has_script(object, script);
				}
			}
			*target = result;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_KEYED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(key, 2);
			GET_VARIANT_PTR(value, 3);
			bool valid = false;
			base->set(*key, *value, &valid);
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_KEYED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(key, 2);
			GET_VARIANT_PTR(value, 3);
			bool valid = false;
			_keyed_setters_ptr[_code[ip + 4]](base, key, value, &valid);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_INDEXED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(index, 2);
			GET_VARIANT_PTR(value, 3);
			bool oob = false;
			_indexed_setters_ptr[_code[ip + 4]](base, VariantInternal::get<int64_t>(*index), value, &oob);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_KEYED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(key, 2);
			GET_VARIANT_PTR(target, 3);
			bool valid = false;
			const Variant result = base->get(*key, &valid);
			*target = result;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_KEYED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(key, 2);
			GET_VARIANT_PTR(target, 3);
			bool valid = false;
			_keyed_getters_ptr[_code[ip + 4]](base, key, target, &valid);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_INDEXED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(index, 2);
			GET_VARIANT_PTR(target, 3);
			bool oob = false;
			_indexed_getters_ptr[_code[ip + 4]](base, VariantInternal::get<int64_t>(*index), target, &oob);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_NAMED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(value, 2);
			bool valid = false;
			base->set_named(_global_names_ptr[_code[ip + 3]], *value, valid);
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_NAMED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(value, 2);
			_setters_ptr[_code[ip + 3]](base, value);
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_NAMED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(target, 2);
			bool valid = false;
			const Variant result = base->get_named(_global_names_ptr[_code[ip + 3]], valid);
			*target = result;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_NAMED_VALIDATED) {
			GET_VARIANT_PTR(base, 1);
			GET_VARIANT_PTR(target, 2);
			_getters_ptr[_code[ip + 3]](base, target);
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_SELF_PROPERTY) {
			GET_VARIANT_PTR(value, 1);
			if (instance == nullptr || instance->get_owner() == nullptr) {
				err_text = "Property access in a call without an instance.";
				goto error_exit;
			}
			bool valid = false;
			ClassDB::set_property(instance->get_owner(), _global_names_ptr[_code[ip + 2]], *value, &valid);
			ip += 3;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_SELF_PROPERTY) {
			GET_VARIANT_PTR(target, 1);
			if (instance == nullptr || instance->get_owner() == nullptr) {
				err_text = "Property access in a call without an instance.";
				goto error_exit;
			}
			ClassDB::get_property(instance->get_owner(), _global_names_ptr[_code[ip + 2]], *target);
			ip += 3;
		}
		DISPATCH;

		OPCODE(OPCODE_SET_STATIC)
		OPCODE(OPCODE_GET_STATIC) {
			const bool set = _code[ip] == OPCODE_SET_STATIC;
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(script_class, 2);
			Variant *slot = nullptr;
			if (!VNScriptVM::static_variable(*script_class, _code[ip + 3], slot, set)) {
				err_text = "Invalid static variable access.";
				goto error_exit;
			}
			if (set) {
				*slot = *value;
			} else {
				*value = *slot;
			}
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(source, 2);
			*target = *source;
			ip += 3;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_NULL) {
			GET_VARIANT_PTR(target, 1);
			target->clear();
			ip += 2;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_TRUE)
		OPCODE(OPCODE_ASSIGN_FALSE) {
			GET_VARIANT_PTR(target, 1);
			*target = _code[ip] == OPCODE_ASSIGN_TRUE;
			ip += 2;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_TO_BUILTIN) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(source, 2);
			const Variant::Type type = Variant::Type(_code[ip + 3]);
			if (source->get_type() == type) {
				*target = *source;
			} else {
				// Built aside: a failed conversion must not leave another
				// type in a typed slot.
				Callable::CallError ce;
				Variant converted;
				const Variant *args[1] = {source};
				Variant::construct(type, converted, args, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					err_text = VNScriptVM::assign_type_error(*source, Variant::get_type_name(type));
					goto error_exit;
				}
				*target = converted;
			}
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_TO_TYPED_ARRAY) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(source, 2);
			GET_VARIANT_PTR(script, 3);
			if (!array_typed_as(*source, uint32_t(_code[ip + 4]), _global_names_ptr[_code[ip + 5]], *script)) {
				err_text = VNScriptVM::assign_type_error(*source, "Array[" + Variant::get_type_name(Variant::Type(_code[ip + 4])) + "]");
				goto error_exit;
			}
			*target = *source;
			ip += 6;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_TO_TYPED_DICTIONARY) {
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(source, 2);
			GET_VARIANT_PTR(key_script, 3);
			GET_VARIANT_PTR(value_script, 4);
			if (!dictionary_typed_as(*source, uint32_t(_code[ip + 5]), _global_names_ptr[_code[ip + 6]], *key_script, uint32_t(_code[ip + 7]), _global_names_ptr[_code[ip + 8]], *value_script)) {
				err_text = VNScriptVM::assign_type_error(*source, "Dictionary");
				goto error_exit;
			}
			*target = *source;
			ip += 9;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSIGN_TO_NATIVE)
		OPCODE(OPCODE_ASSIGN_TO_SCRIPT) {
			const bool native = _code[ip] == OPCODE_ASSIGN_TO_NATIVE;
			GET_VARIANT_PTR(target, 1);
			GET_VARIANT_PTR(source, 2);
			GET_VARIANT_PTR(type_operand, 3);
			// Validated calls read the slot's object pointer: only Nil, a
			// null object or a live object of the class may go in.
			bool accepted = source->get_type() == Variant::NIL;
			if (source->get_type() == Variant::OBJECT) {
				bool was_freed = false;
				Object *object = source->get_validated_object_with_check(was_freed);
				if (object == nullptr) {
					accepted = !was_freed;
				} else if (native) {
					const VNScriptNativeClass *native_class = Object::cast_to<VNScriptNativeClass>(type_operand->get_validated_object());
					accepted = native_class != nullptr && object_is_a(object, native_class->get_name());
				} else {
					accepted = object_has_script(object, script_of(*type_operand));
				}
			}
			if (!accepted) {
				err_text = VNScriptVM::assign_type_error(*source, native && Object::cast_to<VNScriptNativeClass>(type_operand->get_validated_object()) ? String(Object::cast_to<VNScriptNativeClass>(type_operand->get_validated_object())->get_name()) : String("Object"));
				goto error_exit;
			}
			*target = *source;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CAST_TO_BUILTIN) {
			GET_VARIANT_PTR(source, 1);
			GET_VARIANT_PTR(target, 2);
			const Variant::Type type = Variant::Type(_code[ip + 3]);
			Callable::CallError ce;
			Variant converted;
			const Variant *args[1] = {source};
			Variant::construct(type, converted, args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				// The slot keeps its declared type: the type's default.
				converted = Variant();
				Variant::construct(type, converted, nullptr, 0, ce);
			}
			*target = converted;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CAST_TO_NATIVE)
		OPCODE(OPCODE_CAST_TO_SCRIPT) {
			const bool native = _code[ip] == OPCODE_CAST_TO_NATIVE;
			GET_VARIANT_PTR(source, 1);
			GET_VARIANT_PTR(target, 2);
			GET_VARIANT_PTR(type_operand, 3);
			Object *object = source->get_type() == Variant::OBJECT ? source->get_validated_object() : nullptr;
			if (native) {
				const VNScriptNativeClass *native_class = Object::cast_to<VNScriptNativeClass>(type_operand->get_validated_object());
				if (object == nullptr || (native_class != nullptr && object_is_a(object, native_class->get_name()))) {
					*target = *source;
				} else {
					target->clear();
				}
			} else if (object != nullptr && object_has_script(object, script_of(*type_operand))) {
				*target = *source;
			} else {
				target->clear();
			}
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			Callable::CallError ce;
			Variant result;
			Variant::construct(Variant::Type(_code[ip + 3 + instr_arg_count]), result, instruction_args, argc, ce);
			*const_cast<Variant *>(instruction_args[argc]) = result;
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			_constructors_ptr[_code[ip + 3 + instr_arg_count]](const_cast<Variant *>(instruction_args[argc]), instruction_args);
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT_ARRAY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			Array array;
			array.resize(argc);
			for (int i = 0; i < argc; i++) {
				array[i] = *instruction_args[i];
			}
			*const_cast<Variant *>(instruction_args[argc]) = array;
			ip += instr_arg_count + 3;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT_TYPED_ARRAY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			VNScriptVM::construct_typed_array(const_cast<Variant *>(instruction_args[argc]), instruction_args, argc, uint32_t(_code[ip + 3 + instr_arg_count]), _global_names_ptr[_code[ip + 4 + instr_arg_count]], *instruction_args[argc + 1]);
			ip += instr_arg_count + 5;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT_DICTIONARY) {
			LOAD_INSTRUCTION_ARGS
			const int count = _code[ip + 2 + instr_arg_count];
			Dictionary dictionary;
			for (int i = 0; i < count; i++) {
				dictionary.set(*instruction_args[i * 2], *instruction_args[i * 2 + 1]);
			}
			*const_cast<Variant *>(instruction_args[count * 2]) = dictionary;
			ip += instr_arg_count + 3;
		}
		DISPATCH;

		OPCODE(OPCODE_CONSTRUCT_TYPED_DICTIONARY) {
			LOAD_INSTRUCTION_ARGS
			const int count = _code[ip + 2 + instr_arg_count];
			const int *t = _code + ip + 3 + instr_arg_count;
			VNScriptVM::construct_typed_dictionary(const_cast<Variant *>(instruction_args[count * 2]), instruction_args, count, uint32_t(t[0]), _global_names_ptr[t[1]], *instruction_args[count * 2 + 1], uint32_t(t[2]), _global_names_ptr[t[3]], *instruction_args[count * 2 + 2]);
			ip += instr_arg_count + 7;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL)
		OPCODE(OPCODE_CALL_RETURN)
		OPCODE(OPCODE_CALL_ASYNC) {
			LOAD_INSTRUCTION_ARGS
			const bool keep = _code[ip] != OPCODE_CALL;
			const int argc = _code[ip + 2 + instr_arg_count];
			Variant *base = const_cast<Variant *>(instruction_args[argc]);
			Callable::CallError err;
			Variant result;
			base->callp(_global_names_ptr[_code[ip + 3 + instr_arg_count]], instruction_args, argc, result, err);
			if (keep) {
				*const_cast<Variant *>(instruction_args[argc + 1]) = result;
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_UTILITY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			Callable::CallError err;
			Variant result;
			Variant::call_utility_function(_global_names_ptr[_code[ip + 3 + instr_arg_count]], &result, instruction_args, argc, err);
			*const_cast<Variant *>(instruction_args[argc]) = result;
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_UTILITY_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			_utilities_ptr[_code[ip + 3 + instr_arg_count]](const_cast<Variant *>(instruction_args[argc]), instruction_args, argc);
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_SCRIPT_UTILITY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			Callable::CallError err;
			_script_utilities_ptr[_code[ip + 3 + instr_arg_count]](const_cast<Variant *>(instruction_args[argc]), instruction_args, argc, err);
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_BUILTIN_METHOD_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			_builtin_methods_ptr[_code[ip + 3 + instr_arg_count]](const_cast<Variant *>(instruction_args[argc]), instruction_args, argc, const_cast<Variant *>(instruction_args[argc + 1]));
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_SUPER) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			if (!VNScriptVM::call_super(this, instance, _global_names_ptr[_code[ip + 3 + instr_arg_count]], instruction_args, argc, const_cast<Variant *>(instruction_args[argc]), err_text)) {
				goto error_exit;
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_METHOD_BIND)
		OPCODE(OPCODE_CALL_METHOD_BIND_RETURN)
		OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN)
		OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int opcode = _code[ip];
			const int argc = _code[ip + 2 + instr_arg_count];
			MethodBind *method = _methods_ptr[_code[ip + 3 + instr_arg_count]];
			// A freed or null base would hand the bind a wild pointer.
			Object *object = instruction_args[argc]->get_type() == Variant::OBJECT ? instruction_args[argc]->get_validated_object() : nullptr;
			if (object == nullptr) {
				err_text = VNScriptVM::null_instance_error(method, instruction_args, argc);
				goto error_exit;
			}
			Variant *target = const_cast<Variant *>(instruction_args[argc + 1]);
			if (opcode == OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN) {
				method->validated_call(object, instruction_args, target);
			} else if (opcode == OPCODE_CALL_METHOD_BIND_VALIDATED) {
				target->clear();
				method->validated_call(object, instruction_args, nullptr);
			} else {
				Callable::CallError err;
				const Variant result = method->call(object, instruction_args, argc, err);
				if (opcode == OPCODE_CALL_METHOD_BIND_RETURN) {
					*target = result;
				}
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_BUILTIN_STATIC) {
			LOAD_INSTRUCTION_ARGS
			const int *t = _code + ip + 2 + instr_arg_count;
			const int argc = t[2];
			Callable::CallError err;
			Variant result;
			Variant::call_static(Variant::Type(t[0]), _global_names_ptr[t[1]], instruction_args, argc, result, err);
			*const_cast<Variant *>(instruction_args[argc]) = result;
			ip += instr_arg_count + 5;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_NATIVE_STATIC) {
			LOAD_INSTRUCTION_ARGS
			MethodBind *method = _methods_ptr[_code[ip + 2 + instr_arg_count]];
			const int argc = _code[ip + 3 + instr_arg_count];
			Callable::CallError err;
			const Variant result = method->call(nullptr, instruction_args, argc, err);
			Variant *target = const_cast<Variant *>(instruction_args[argc]);
			*target = result;
			if (err.error != Callable::CallError::CALL_OK) {
				err_text = _get_call_error("static function '" + String(method->get_name()) + "' in type '" + String(method->get_instance_class()) + "'", instruction_args, argc, *target, err);
				goto error_exit;
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN)
		OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code[ip + 2 + instr_arg_count];
			MethodBind *method = _methods_ptr[_code[ip + 3 + instr_arg_count]];
			Variant *target = const_cast<Variant *>(instruction_args[argc]);
			if (_code[ip] == OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN) {
				method->validated_call(nullptr, instruction_args, target);
			} else {
				target->clear();
				method->validated_call(nullptr, instruction_args, nullptr);
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_AWAIT) {
			GET_VARIANT_PTR(awaited, 1);
			Variant value = *awaited;
			if (value.get_type() == Variant::OBJECT) {
				bool was_freed = false;
				value.get_validated_object_with_check(was_freed);
				if (was_freed) {
					err_text = "Trying to await on a freed object.";
					goto error_exit;
				}
			}
			Signal awaited_signal;
			if (value.get_type() == Variant::SIGNAL) {
				awaited_signal = value;
			} else if (VNScriptFunctionState *awaited_state = Object::cast_to<VNScriptFunctionState>(value.get_validated_object())) {
				// Awaiting a suspended call waits for its end.
				awaited_signal = Signal(awaited_state, SNAME("completed"));
			}
			if (!awaited_signal.is_null()) {
				retvalue = VNScriptFunctionState::suspend(this, instance, stack, frame_bytes, ip + 2, line, defarg, p_state, awaited_signal);
				suspended = true;
				goto exit;
			}
			GET_VARIANT_PTR(target, 3);
			*target = value;
			ip += 4;
		}
		DISPATCH;

		OPCODE(OPCODE_AWAIT_RESUME) {
			GET_VARIANT_PTR(target, 1);
			if (p_state == nullptr) {
				err_text = "Resume instruction reached outside a resumed call.";
				goto error_exit;
			}
			*target = p_state->result;
			ip += 2;
		}
		DISPATCH;

		OPCODE(OPCODE_MAKE_LAMBDA)
		OPCODE(OPCODE_MAKE_SELF_LAMBDA) {
			LOAD_INSTRUCTION_ARGS
			const int captures_count = _code[ip + 2 + instr_arg_count];
			const int lambda_index = _code[ip + 3 + instr_arg_count];
			if (unlikely(lambda_index < 0 || lambda_index >= _lambdas_count || captures_count != instr_arg_count - 1)) {
				err_text = "Invalid lambda instruction.";
				goto error_exit;
			}
			Vector<Variant> captures;
			captures.resize(captures_count);
			for (int i = 0; i < captures_count; i++) {
				captures.write[i] = *instruction_args[i];
			}
			Variant *target = const_cast<Variant *>(instruction_args[captures_count]);
			VNScriptFunction *lambda = _lambdas_ptr[lambda_index];
			if (_code[ip] == OPCODE_MAKE_LAMBDA) {
				*target = Callable(memnew(VNScriptLambdaCallable(Ref<VNScript>(_script), lambda, captures)));
			} else {
				Object *self = instance != nullptr ? instance->get_owner() : nullptr;
				if (unlikely(self == nullptr)) {
					err_text = "Cannot make a lambda that uses self without an instance.";
					goto error_exit;
				}
				if (self->is_ref_counted()) {
					*target = Callable(memnew(VNScriptLambdaSelfCallable(Ref<RefCounted>(static_cast<RefCounted *>(self)), lambda, captures)));
				} else {
					*target = Callable(memnew(VNScriptLambdaSelfCallable(self, lambda, captures)));
				}
			}
			ip += instr_arg_count + 4;
		}
		DISPATCH;

		OPCODE(OPCODE_JUMP) {
			ip = _code[ip + 1];
		}
		DISPATCH;

		OPCODE(OPCODE_JUMP_IF) {
			GET_VARIANT_PTR(condition, 1);
			ip = truthy(condition) ? _code[ip + 2] : ip + 3;
		}
		DISPATCH;

		OPCODE(OPCODE_JUMP_IF_NOT) {
			GET_VARIANT_PTR(condition, 1);
			ip = truthy(condition) ? ip + 3 : _code[ip + 2];
		}
		DISPATCH;

		OPCODE(OPCODE_JUMP_TO_DEFAULT_ARGUMENT) {
			if (defarg < 0 || defarg > _default_arg_count) {
				err_text = "Invalid default argument entry.";
				goto error_exit;
			}
			ip = _default_arg_ptr[defarg];
		}
		DISPATCH;

		OPCODE(OPCODE_JUMP_IF_SHARED) {
			GET_VARIANT_PTR(value, 1);
			const Variant::Type type = value->get_type();
			ip = (type == Variant::OBJECT || type == Variant::ARRAY || type == Variant::DICTIONARY) ? _code[ip + 2] : ip + 3;
		}
		DISPATCH;

		OPCODE(OPCODE_RETURN) {
			GET_VARIANT_PTR(value, 1);
			retvalue = *value;
			goto exit;
		}

		OPCODE(OPCODE_RETURN_TYPED_BUILTIN) {
			GET_VARIANT_PTR(value, 1);
			const Variant::Type type = Variant::Type(_code[ip + 2]);
			if (value->get_type() == type) {
				retvalue = *value;
			} else {
				Callable::CallError ce;
				if (Variant::can_convert_strict(value->get_type(), type)) {
					const Variant *args[1] = {value};
					Variant::construct(type, retvalue, args, 1, ce);
				} else {
					Variant::construct(type, retvalue, nullptr, 0, ce);
				}
			}
			goto exit;
		}

		OPCODE(OPCODE_RETURN_TYPED_ARRAY) {
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(script, 2);
			if (array_typed_as(*value, uint32_t(_code[ip + 3]), _global_names_ptr[_code[ip + 4]], *script)) {
				retvalue = *value;
			}
			goto exit;
		}

		OPCODE(OPCODE_RETURN_TYPED_DICTIONARY) {
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(key_script, 2);
			GET_VARIANT_PTR(value_script, 3);
			if (dictionary_typed_as(*value, uint32_t(_code[ip + 4]), _global_names_ptr[_code[ip + 5]], *key_script, uint32_t(_code[ip + 6]), _global_names_ptr[_code[ip + 7]], *value_script)) {
				retvalue = *value;
			}
			goto exit;
		}

		OPCODE(OPCODE_RETURN_TYPED_NATIVE)
		OPCODE(OPCODE_RETURN_TYPED_SCRIPT) {
			const bool native = _code[ip] == OPCODE_RETURN_TYPED_NATIVE;
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(type_operand, 2);
			const VNScriptNativeClass *native_class = native ? Object::cast_to<VNScriptNativeClass>(type_operand->get_validated_object()) : nullptr;
			if (value->get_type() != Variant::NIL && value->get_type() != Variant::OBJECT) {
				if (native) {
					err_text = vformat("Trying to return value of type \"%s\" from a function whose return type is \"%s\".", Variant::get_type_name(value->get_type()), native_class != nullptr ? String(native_class->get_name()) : String());
					goto error_exit;
				}
				goto exit;
			}
			Object *object = value->get_type() == Variant::OBJECT ? value->get_validated_object() : nullptr;
			if (object == nullptr) {
				retvalue = *value;
			} else if (native ? (native_class != nullptr && object_is_a(object, native_class->get_name())) : object_has_script(object, script_of(*type_operand))) {
				retvalue = *value;
			}
			goto exit;
		}

		OPCODE(OPCODE_ITERATE_BEGIN) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			counter->clear();
			bool valid = false;
			if (!container->iter_init(*counter, valid)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = container->iter_get(*counter, valid);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			bool valid = false;
			if (!container->iter_next(*counter, valid)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = container->iter_get(*counter, valid);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_INT) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			const int64_t size = VariantInternal::get<int64_t>(*container);
			*counter = int64_t(0);
			if (size < 1) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = int64_t(0);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_INT) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			int64_t &count = VariantInternal::get<int64_t>(*counter);
			count++;
			if (count >= VariantInternal::get<int64_t>(*container)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			VariantInternal::get<int64_t>(*iterator) = count;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_FLOAT) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			const double size = VariantInternal::get<double>(*container);
			*counter = 0.0;
			if (!(size > 0.0)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = 0.0;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_FLOAT) {
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			double &count = VariantInternal::get<double>(*counter);
			count += 1.0;
			if (count >= VariantInternal::get<double>(*container)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			VariantInternal::get<double>(*iterator) = count;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2)
		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2I) {
			const bool is_float = _code[ip] == OPCODE_ITERATE_BEGIN_VECTOR2;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			bool enter = false;
			if (is_float) {
				const Vector2 &bounds = VariantInternal::get<Vector2>(*container);
				*counter = double(bounds.x);
				enter = double(bounds.x) < double(bounds.y);
			} else {
				const Vector2i &bounds = VariantInternal::get<Vector2i>(*container);
				*counter = int64_t(bounds.x);
				enter = bounds.x < bounds.y;
			}
			if (!enter) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = *counter;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_VECTOR2)
		OPCODE(OPCODE_ITERATE_VECTOR2I) {
			const bool is_float = _code[ip] == OPCODE_ITERATE_VECTOR2;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			bool more = false;
			if (is_float) {
				double &count = VariantInternal::get<double>(*counter);
				count += 1.0;
				more = count < double(VariantInternal::get<Vector2>(*container).y);
			} else {
				int64_t &count = VariantInternal::get<int64_t>(*counter);
				count++;
				more = count < VariantInternal::get<Vector2i>(*container).y;
			}
			if (!more) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = *counter;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3)
		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3I)
		OPCODE(OPCODE_ITERATE_BEGIN_RANGE) {
			const int opcode = _code[ip];
			GET_VARIANT_PTR(counter, 1);
			double from = 0, to = 0, step = 0;
			int iterator_offset = 3;
			if (opcode == OPCODE_ITERATE_BEGIN_RANGE) {
				GET_VARIANT_PTR(from_v, 2);
				GET_VARIANT_PTR(to_v, 3);
				GET_VARIANT_PTR(step_v, 4);
				const int64_t f = VariantInternal::get<int64_t>(*from_v), t = VariantInternal::get<int64_t>(*to_v), s = VariantInternal::get<int64_t>(*step_v);
				*counter = f;
				from = double(f);
				to = double(t);
				step = double(s);
				iterator_offset = 5;
				// Exact comparisons for the integer forms.
				const bool enter_range = f != t && ((s > 0 && f < t) || (s < 0 && f > t));
				if (!enter_range) {
					ip = _code[ip + 6];
					goto dispatch_next;
				}
			} else {
				GET_VARIANT_PTR(container, 2);
				if (opcode == OPCODE_ITERATE_BEGIN_VECTOR3) {
					const Vector3 &v = VariantInternal::get<Vector3>(*container);
					from = v.x;
					to = v.y;
					step = v.z;
					*counter = from;
				} else {
					const Vector3i &v = VariantInternal::get<Vector3i>(*container);
					from = v.x;
					to = v.y;
					step = v.z;
					*counter = int64_t(v.x);
				}
				const bool enter = from != to && ((step > 0 && from < to) || (step < 0 && from > to));
				if (!enter) {
					ip = _code[ip + 4];
					goto dispatch_next;
				}
			}
			GET_VARIANT_PTR(iterator, iterator_offset);
			*iterator = *counter;
			ip += opcode == OPCODE_ITERATE_BEGIN_RANGE ? 7 : 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_VECTOR3)
		OPCODE(OPCODE_ITERATE_VECTOR3I)
		OPCODE(OPCODE_ITERATE_RANGE) {
			const int opcode = _code[ip];
			GET_VARIANT_PTR(counter, 1);
			bool more = false;
			int iterator_offset = 3;
			int end_offset = 4;
			if (opcode == OPCODE_ITERATE_VECTOR3) {
				GET_VARIANT_PTR(container, 2);
				const Vector3 &v = VariantInternal::get<Vector3>(*container);
				double &count = VariantInternal::get<double>(*counter);
				count += v.z;
				more = v.z < 0 ? count > v.y : (v.z > 0 ? count < v.y : true);
			} else {
				int64_t to = 0, step = 0;
				if (opcode == OPCODE_ITERATE_RANGE) {
					GET_VARIANT_PTR(to_v, 2);
					GET_VARIANT_PTR(step_v, 3);
					to = VariantInternal::get<int64_t>(*to_v);
					step = VariantInternal::get<int64_t>(*step_v);
					iterator_offset = 4;
					end_offset = 5;
				} else {
					GET_VARIANT_PTR(container, 2);
					const Vector3i &v = VariantInternal::get<Vector3i>(*container);
					to = v.y;
					step = v.z;
				}
				int64_t &count = VariantInternal::get<int64_t>(*counter);
				count += step;
				more = step < 0 ? count > to : (step > 0 ? count < to : true);
			}
			if (!more) {
				ip = _code[ip + end_offset];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, iterator_offset);
			*iterator = *counter;
			ip += end_offset + 1;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_STRING)
		OPCODE(OPCODE_ITERATE_STRING) {
			const bool begin = _code[ip] == OPCODE_ITERATE_BEGIN_STRING;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			const String &text = VariantInternal::get<String>(*container);
			int64_t position = 0;
			if (begin) {
				*counter = int64_t(0);
			} else {
				position = ++VariantInternal::get<int64_t>(*counter);
			}
			if (position >= text.length()) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = text.substr(position, 1);
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_DICTIONARY)
		OPCODE(OPCODE_ITERATE_DICTIONARY) {
			const bool begin = _code[ip] == OPCODE_ITERATE_BEGIN_DICTIONARY;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			const Dictionary &dictionary = VariantInternal::get<Dictionary>(*container);
			const Variant *key = begin ? dictionary.next(nullptr) : dictionary.next(counter);
			if (key == nullptr) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			const Variant next_key = *key;
			*counter = next_key;
			GET_VARIANT_PTR(iterator, 3);
			*iterator = next_key;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_ARRAY)
		OPCODE(OPCODE_ITERATE_ARRAY) {
			const bool begin = _code[ip] == OPCODE_ITERATE_BEGIN_ARRAY;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			const Array &array = VariantInternal::get<Array>(*container);
			int64_t position = 0;
			if (begin) {
				*counter = int64_t(0);
			} else {
				position = ++VariantInternal::get<int64_t>(*counter);
			}
			if (position >= array.size()) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = array[position];
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY)
		OPCODE(OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_BYTE_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_INT32_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_INT64_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_FLOAT32_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_FLOAT64_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_STRING_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_VECTOR2_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_VECTOR3_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_COLOR_ARRAY)
		OPCODE(OPCODE_ITERATE_PACKED_VECTOR4_ARRAY) {
			const int opcode = _code[ip];
			const bool begin = opcode <= OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY;
			const Variant::Type type = Variant::Type(Variant::PACKED_BYTE_ARRAY + opcode - (begin ? OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY : OPCODE_ITERATE_PACKED_BYTE_ARRAY));
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			int64_t position = 0;
			if (begin) {
				*counter = int64_t(0);
			} else {
				position = ++VariantInternal::get<int64_t>(*counter);
			}
			Variant element;
			if (!VNScriptVM::packed_element(*container, type, position, element)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = element;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_ITERATE_BEGIN_OBJECT)
		OPCODE(OPCODE_ITERATE_OBJECT) {
			const bool begin = _code[ip] == OPCODE_ITERATE_BEGIN_OBJECT;
			GET_VARIANT_PTR(counter, 1);
			GET_VARIANT_PTR(container, 2);
			// Looked up by id: a freed object ends the loop instead of
			// being called.
			Object *object = container->get_validated_object();
			if (begin) {
				counter->clear();
			}
			Variant element;
			if (object == nullptr || !VNScriptVM::iterate_object(object, begin ? StringName("_iter_init") : StringName("_iter_next"), counter, element)) {
				ip = _code[ip + 4];
				goto dispatch_next;
			}
			GET_VARIANT_PTR(iterator, 3);
			*iterator = element;
			ip += 5;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_GLOBAL) {
			GET_VARIANT_PTR(target, 1);
			const int index = _code[ip + 2];
			if (language == nullptr || index < 0 || index >= language->get_global_count()) {
				err_text = "Invalid global index.";
				goto error_exit;
			}
			*target = language->get_global(index);
			ip += 3;
		}
		DISPATCH;

		OPCODE(OPCODE_GET_NAMED_GLOBAL) {
			GET_VARIANT_PTR(target, 1);
			const StringName &global_name = _global_names_ptr[_code[ip + 2]];
			const Variant *value = language != nullptr ? language->get_named_globals().getptr(global_name) : nullptr;
			if (value == nullptr) {
				err_text = vformat("Unknown named global \"%s\".", global_name);
				goto error_exit;
			}
			*target = *value;
			ip += 3;
		}
		DISPATCH;

#define ADJUST_LABEL(m_op) OPCODE(m_op)
		VNSCRIPT_OPCODES_ADJUST(ADJUST_LABEL) {
#undef ADJUST_LABEL
			GET_VARIANT_PTR(slot, 1);
			VNScriptVM::adjust(slot, Variant::Type(_code[ip] - OPCODE_ADJUST_BOOL + Variant::BOOL));
			ip += 2;
		}
		DISPATCH;

		OPCODE(OPCODE_ASSERT) {
			ip += 3;
		}
		DISPATCH;

		OPCODE(OPCODE_BREAKPOINT) {
			ip += 1;
		}
		DISPATCH;

		OPCODE(OPCODE_LINE) {
			line = _code[ip + 1];
			debug_ip = ip;
			ip += 2;
			EngineDebugger *debugger = EngineDebugger::get_singleton();
			ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
			if (debugger != nullptr && script_debugger != nullptr) {
				VNScriptVM::debug_line(debugger, script_debugger, language, source, line);
			}
		}
		DISPATCH;

		OPCODE(OPCODE_END) {
			goto exit;
		}

#if !VN_VM_COMPUTED_GOTO
	default:
		err_text = "Invalid opcode.";
		goto error_exit;
#endif
	}

#undef OPCODE
#undef DISPATCH
#undef GET_VARIANT_PTR
#undef LOAD_INSTRUCTION_ARGS

error_exit:
	debug_ip = ip;
	VNScriptVM::report(this, line, err_text);

exit:
	if (level_linked) {
		language->exit_function();
	}
	// A resumed call's slots from 3 up belong to its state's saved frame.
	const int first_released = p_state == nullptr ? 0 : FIXED_ADDRESSES_MAX;
	for (int i = 0; i < FIXED_ADDRESSES_MAX; i++) {
		stack[i].~Variant();
	}
	for (int i = MAX(first_released, int(FIXED_ADDRESSES_MAX)); i < stack_size; i++) {
		stack[i].~Variant();
	}
	call_depth--;
	if (p_state != nullptr) {
		// Released above: the state must not release them again.
		p_state->stack_size = 0;
		if (!suspended) {
			const Variant *completed_args[1] = {&retvalue};
			p_state->completed.emit(completed_args, 1);
		}
	}
	return retvalue;
}
