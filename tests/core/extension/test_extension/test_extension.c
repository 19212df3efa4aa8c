/* A small native extension: one class "ExtCounter" (parent Object) with
 * methods, a property and a signal, and main-loop callbacks. Its methods
 * reach strings, arrays, Variant calls, engine method binds and custom
 * callables, and it keeps a history of the levels it is taken through. It
 * knows the engine only through the function table and the record layouts
 * below. */

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__GNUC__)
#define EXPORT __attribute__((visibility("default")))
#else
#define EXPORT
#endif

typedef void (*FunctionPtr)(void);
typedef FunctionPtr (*GetProcAddress)(const char *name);

/* Engine values, by size only. */
typedef struct {
	void *opaque;
} StringNameHandle;
typedef struct {
	void *opaque;
} StringHandle;
typedef struct {
	void *opaque;
} ArrayHandle;
typedef struct {
	void *opaque[2];
} CallableHandle;
typedef struct {
	uint8_t opaque[24];
} VariantHandle;
_Static_assert(sizeof(StringNameHandle) == 8, "StringName");
_Static_assert(sizeof(StringHandle) == 8, "String");
_Static_assert(sizeof(ArrayHandle) == 8, "Array");
_Static_assert(sizeof(CallableHandle) == 16, "Callable");
_Static_assert(sizeof(VariantHandle) == 24, "Variant");

enum {
	TYPE_NIL = 0,
	TYPE_INT = 2,
	TYPE_STRING = 4,
	TYPE_STRING_NAME = 21,
	TYPE_OBJECT = 24,
	TYPE_CALLABLE = 25,
	TYPE_ARRAY = 28,
	TYPE_MAX = 39
};
enum { FLAG_NORMAL = 1, FLAG_CONST = 4, FLAG_STATIC = 32 };
enum { USAGE_DEFAULT = 6, USAGE_NIL_IS_VARIANT = 1 << 17 };
enum { CALL_OK = 0, CALL_INVALID_METHOD = 1, CALL_INVALID_ARGUMENT = 2, CALL_TOO_MANY = 3, CALL_TOO_FEW = 4 };

typedef struct {
	int32_t minimum_level;
	void *userdata;
	void (*initialize)(void *userdata, int32_t level);
	void (*deinitialize)(void *userdata, int32_t level);
} Initialization;
_Static_assert(sizeof(Initialization) == 32, "initialization record");

typedef struct {
	void (*startup)(void);
	void (*shutdown)(void);
	void (*frame)(void);
} LoopCallbacks;

typedef struct {
	uint32_t type;
	StringNameHandle *name;
	StringNameHandle *class_name;
	uint32_t hint;
	void *hint_string;
	uint32_t usage;
} PropertyRecord;
_Static_assert(sizeof(PropertyRecord) == 48, "property record");
_Static_assert(offsetof(PropertyRecord, usage) == 40, "property record usage");

typedef struct {
	int32_t error;
	int32_t argument;
	int32_t expected;
} CallError;
_Static_assert(sizeof(CallError) == 12, "call error");

typedef void (*MethodCall)(void *method_userdata, void *instance, const void *const *args, int64_t count, void *ret, CallError *error);
typedef void (*MethodPtrCall)(void *method_userdata, void *instance, const void *const *args, void *ret);

typedef struct {
	StringNameHandle *name;
	void *method_userdata;
	MethodCall call;
	MethodPtrCall ptrcall;
	uint32_t method_flags;
	uint8_t has_return_value;
	PropertyRecord *return_value_info;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	PropertyRecord *arguments_info;
	uint32_t *arguments_metadata;
	uint32_t default_argument_count;
	void **default_arguments;
} MethodRecord;
_Static_assert(sizeof(MethodRecord) == 88, "method record");
_Static_assert(offsetof(MethodRecord, argument_count) == 52, "method record count");

typedef struct {
	uint8_t is_virtual;
	uint8_t is_abstract;
	uint8_t is_exposed;
	uint8_t is_runtime;
	void *icon_path;
	FunctionPtr set, get, get_property_list, free_property_list, property_can_revert, property_get_revert, validate_property, notification, to_string, reference, unreference;
	void *(*create_instance)(void *class_userdata, uint8_t notify_postinitialize);
	void (*free_instance)(void *class_userdata, void *instance);
	FunctionPtr recreate_instance, get_virtual, get_virtual_call_data, call_virtual_with_data;
	void *class_userdata;
} ClassRecord5;
_Static_assert(sizeof(ClassRecord5) == 160, "creation record");
_Static_assert(offsetof(ClassRecord5, create_instance) == 104, "creation record create");
_Static_assert(offsetof(ClassRecord5, class_userdata) == 152, "creation record userdata");

typedef struct {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	void (*call_func)(void *userdata, const void *const *args, int64_t count, void *ret, CallError *error);
	uint8_t (*is_valid_func)(void *userdata);
	void (*free_func)(void *userdata);
	uint32_t (*hash_func)(void *userdata);
	uint8_t (*equal_func)(void *a, void *b);
	uint8_t (*less_than_func)(void *a, void *b);
	void (*to_string_func)(void *userdata, uint8_t *r_is_valid, void *r_out);
	int64_t (*get_argument_count_func)(void *userdata, uint8_t *r_is_valid);
} CallableRecord2;
_Static_assert(sizeof(CallableRecord2) == 88, "custom callable record");
_Static_assert(offsetof(CallableRecord2, call_func) == 24, "custom callable call");
_Static_assert(offsetof(CallableRecord2, get_argument_count_func) == 80, "custom callable argument count");

typedef void (*TypeConverter)(void *dest, void *source);
typedef void (*Destructor)(void *value);

/* Looked-up entries. */
static void (*string_name_new)(StringNameHandle *dest, const char *text, uint8_t is_static);
static void *(*mem_alloc)(size_t bytes);
static void (*mem_free)(void *ptr);
static void (*variant_new_nil)(void *dest);
static void (*variant_new_copy)(void *dest, const void *source);
static void (*variant_destroy)(void *variant);
static int32_t (*variant_get_type)(const void *variant);
static void (*variant_call)(void *self, const StringNameHandle *method, const void *const *args, int64_t count, void *ret, CallError *error);
static void (*string_new_with_utf8_chars)(StringHandle *dest, const char *text);
static int64_t (*string_to_utf8_chars)(const StringHandle *self, char *text, int64_t max_length);
static const void *(*array_operator_index_const)(const ArrayHandle *self, int64_t index);
static void *(*classdb_get_method_bind)(const StringNameHandle *class_name, const StringNameHandle *method, int64_t hash);
static void (*object_method_bind_call)(void *bind, void *object, const void *const *args, int64_t count, void *ret, CallError *error);
static void (*object_method_bind_ptrcall)(void *bind, void *object, const void *const *args, void *ret);
static void (*callable_custom_create2)(CallableHandle *dest, const CallableRecord2 *record);
static void *(*callable_custom_get_userdata)(const CallableHandle *callable, void *token);
static void *(*construct_object)(const StringNameHandle *class_name);
static void (*object_set_instance)(void *object, const StringNameHandle *class_name, void *instance);
static void (*register_class5)(void *library, const StringNameHandle *name, const StringNameHandle *parent, const ClassRecord5 *record);
static void (*register_method)(void *library, const StringNameHandle *class_name, const MethodRecord *record);
static void (*register_property)(void *library, const StringNameHandle *class_name, const PropertyRecord *info, const StringNameHandle *setter, const StringNameHandle *getter);
static void (*register_signal)(void *library, const StringNameHandle *class_name, const StringNameHandle *signal, const PropertyRecord *args, int64_t count);
static void (*unregister_class)(void *library, const StringNameHandle *class_name);
static void (*register_loop_callbacks)(void *library, const LoopCallbacks *callbacks);

#define ENTRY(m_var, m_name) { (FunctionPtr *)&(m_var), m_name }
static const struct {
	FunctionPtr *slot;
	const char *name;
} entries[] = {
	ENTRY(string_name_new, "string_name_new_with_latin1_chars"),
	ENTRY(mem_alloc, "mem_alloc"),
	ENTRY(mem_free, "mem_free"),
	ENTRY(variant_new_nil, "variant_new_nil"),
	ENTRY(variant_new_copy, "variant_new_copy"),
	ENTRY(variant_destroy, "variant_destroy"),
	ENTRY(variant_get_type, "variant_get_type"),
	ENTRY(variant_call, "variant_call"),
	ENTRY(string_new_with_utf8_chars, "string_new_with_utf8_chars"),
	ENTRY(string_to_utf8_chars, "string_to_utf8_chars"),
	ENTRY(array_operator_index_const, "array_operator_index_const"),
	ENTRY(classdb_get_method_bind, "classdb_get_method_bind"),
	ENTRY(object_method_bind_call, "object_method_bind_call"),
	ENTRY(object_method_bind_ptrcall, "object_method_bind_ptrcall"),
	ENTRY(callable_custom_create2, "callable_custom_create2"),
	ENTRY(callable_custom_get_userdata, "callable_custom_get_userdata"),
	ENTRY(construct_object, "classdb_construct_object2"),
	ENTRY(object_set_instance, "object_set_instance"),
	ENTRY(register_class5, "classdb_register_extension_class5"),
	ENTRY(register_method, "classdb_register_extension_class_method"),
	ENTRY(register_property, "classdb_register_extension_class_property"),
	ENTRY(register_signal, "classdb_register_extension_class_signal"),
	ENTRY(unregister_class, "classdb_unregister_extension_class"),
	ENTRY(register_loop_callbacks, "register_main_loop_callbacks"),
};
#undef ENTRY

/* Per-type converters and destructors, for the types the methods use. */
static const int32_t used_types[] = { TYPE_INT, TYPE_STRING, TYPE_STRING_NAME, TYPE_OBJECT, TYPE_CALLABLE, TYPE_ARRAY };
static TypeConverter to_variant[TYPE_MAX];
static TypeConverter from_variant[TYPE_MAX];
static Destructor destroy_value[TYPE_MAX];

static void *library_token;

enum {
	SN_CLASS,
	SN_OBJECT,
	SN_ADD,
	SN_GET_VALUE,
	SN_SET_VALUE,
	SN_FRAMES,
	SN_GREET,
	SN_SUM,
	SN_CALL_ON,
	SN_BOUND_CALL,
	SN_BOUND_INT,
	SN_MAKE_ADDER,
	SN_ADDERS_FREED,
	SN_ADDER_AMOUNT,
	SN_LEVELS,
	SN_VALUE,
	SN_CHANGED,
	SN_AMOUNT,
	SN_COUNT
};
static const char *const sn_texts[SN_COUNT] = { "ExtCounter", "Object", "add", "get_value", "set_value", "frames", "greet", "sum", "call_on",
	"bound_call", "bound_int", "make_adder", "adders_freed", "adder_amount", "levels", "value", "changed", "amount" };
static StringNameHandle names[SN_COUNT];

typedef struct {
	int64_t value;
	void *owner;
} Counter;

static int64_t frame_count;
static int64_t startup_count;
static int64_t shutdown_count;
static int64_t adders_freed;
/* Every level raised ("+n") and lowered ("-n"), oldest first. */
static char level_history[64];

static void on_startup(void) { startup_count++; }
static void on_shutdown(void) { shutdown_count++; }
static void on_frame(void) { frame_count++; }

static void *counter_create(void *class_userdata, uint8_t notify) {
	(void)class_userdata;
	(void)notify;
	void *object = construct_object(&names[SN_OBJECT]);
	Counter *counter = (Counter *)mem_alloc(sizeof(Counter));
	counter->value = 0;
	counter->owner = object;
	object_set_instance(object, &names[SN_CLASS], counter);
	return object;
}

static void counter_free(void *class_userdata, void *instance) {
	(void)class_userdata;
	mem_free(instance);
}

/* Small helpers over the converters. The destination of a method's result
 * is a live Nil, which needs no release before it is overwritten. */
static int64_t int_of(const void *variant) {
	int64_t value = 0;
	from_variant[TYPE_INT](&value, (void *)variant);
	return value;
}

static void return_int(void *ret, int64_t value) {
	to_variant[TYPE_INT](ret, &value);
}

static void return_utf8(void *ret, const char *text) {
	StringHandle string;
	string_new_with_utf8_chars(&string, text);
	to_variant[TYPE_STRING](ret, &string);
	destroy_value[TYPE_STRING](&string);
}

static void set_error(CallError *error, int32_t code, int32_t argument, int32_t expected) {
	error->error = code;
	error->argument = argument;
	error->expected = expected;
}

/* Method bodies take Variants; both call forms reach them. */
typedef void (*Body)(Counter *self, const void *const *args, void *ret, CallError *error);

static void body_add(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)error;
	self->value += int_of(args[0]);
	return_int(ret, self->value);
}

static void body_get_value(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)args;
	(void)error;
	return_int(ret, self->value);
}

static void body_set_value(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)ret;
	(void)error;
	self->value = int_of(args[0]);
}

static void body_frames(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)args;
	(void)error;
	return_int(ret, frame_count * 1000 + startup_count * 10 + shutdown_count);
}

/* "Hello, <name>!", the name read out as UTF-8 and the answer built from it. */
static void body_greet(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)error;
	static const char prefix[] = "Hello, ";
	const size_t prefix_length = sizeof(prefix) - 1;
	StringHandle name;
	from_variant[TYPE_STRING](&name, (void *)args[0]);
	const int64_t length = string_to_utf8_chars(&name, NULL, 0);
	char *text = (char *)mem_alloc(prefix_length + (size_t)length + 2);
	memcpy(text, prefix, prefix_length);
	string_to_utf8_chars(&name, text + prefix_length, length);
	text[prefix_length + (size_t)length] = '!';
	text[prefix_length + (size_t)length + 1] = '\0';
	return_utf8(ret, text);
	mem_free(text);
	destroy_value[TYPE_STRING](&name);
}

/* Walks the array until the index entry says it has run off the end. */
static void body_sum(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	ArrayHandle values;
	from_variant[TYPE_ARRAY](&values, (void *)args[0]);
	int64_t total = 0;
	const void *element;
	for (int64_t i = 0; (element = array_operator_index_const(&values, i)) != NULL; i++) {
		if (variant_get_type(element) != TYPE_INT) {
			set_error(error, CALL_INVALID_ARGUMENT, 0, TYPE_INT);
			break;
		}
		total += int_of(element);
	}
	destroy_value[TYPE_ARRAY](&values);
	if (error->error == CALL_OK) {
		return_int(ret, total);
	}
}

static void body_call_on(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	StringNameHandle method;
	from_variant[TYPE_STRING_NAME](&method, (void *)args[1]);
	variant_call((void *)args[0], &method, NULL, 0, ret, error);
	destroy_value[TYPE_STRING_NAME](&method);
}

/* The engine's bind for (class, method, hash), or null with the error set. */
static void *find_bind(const void *const *args, void **r_object, CallError *error) {
	StringNameHandle class_name, method;
	from_variant[TYPE_OBJECT](r_object, (void *)args[0]);
	from_variant[TYPE_STRING_NAME](&class_name, (void *)args[1]);
	from_variant[TYPE_STRING_NAME](&method, (void *)args[2]);
	void *bind = classdb_get_method_bind(&class_name, &method, int_of(args[3]));
	destroy_value[TYPE_STRING_NAME](&class_name);
	destroy_value[TYPE_STRING_NAME](&method);
	if (bind == NULL) {
		set_error(error, CALL_INVALID_METHOD, 0, 0);
	}
	return bind;
}

enum { BOUND_ARGS_MAX = 8 };

static void body_bound_call(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	void *object;
	void *bind = find_bind(args, &object, error);
	if (bind == NULL) {
		return;
	}
	ArrayHandle list;
	from_variant[TYPE_ARRAY](&list, (void *)args[4]);
	const void *call_args[BOUND_ARGS_MAX];
	int64_t count = 0;
	const void *element;
	while (count < BOUND_ARGS_MAX && (element = array_operator_index_const(&list, count)) != NULL) {
		call_args[count++] = element;
	}
	object_method_bind_call(bind, object, call_args, count, ret, error);
	destroy_value[TYPE_ARRAY](&list);
}

/* A raw-pointer call of a bind taking nothing and answering an int. */
static void body_bound_int(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	void *object;
	void *bind = find_bind(args, &object, error);
	if (bind == NULL) {
		return;
	}
	int64_t result = 0;
	object_method_bind_ptrcall(bind, object, NULL, &result);
	return_int(ret, result);
}

typedef struct {
	int64_t n;
} Adder;

/* The destination of a callable's result is live and may hold a value. */
static void adder_call(void *userdata, const void *const *args, int64_t count, void *ret, CallError *error) {
	if (count != 1) {
		set_error(error, count < 1 ? CALL_TOO_FEW : CALL_TOO_MANY, 0, 1);
		return;
	}
	if (variant_get_type(args[0]) != TYPE_INT) {
		set_error(error, CALL_INVALID_ARGUMENT, 0, TYPE_INT);
		return;
	}
	variant_destroy(ret);
	return_int(ret, ((Adder *)userdata)->n + int_of(args[0]));
}

static void adder_free(void *userdata) {
	adders_freed++;
	mem_free(userdata);
}

static void body_make_adder(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)error;
	Adder *adder = (Adder *)mem_alloc(sizeof(Adder));
	adder->n = int_of(args[0]);
	CallableRecord2 record;
	memset(&record, 0, sizeof(record));
	record.callable_userdata = adder;
	record.token = library_token;
	record.call_func = adder_call;
	record.free_func = adder_free;
	CallableHandle callable;
	callable_custom_create2(&callable, &record);
	to_variant[TYPE_CALLABLE](ret, &callable);
	destroy_value[TYPE_CALLABLE](&callable);
}

/* The n of one of this library's adders, -1 for any other callable. */
static void body_adder_amount(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)error;
	CallableHandle callable;
	from_variant[TYPE_CALLABLE](&callable, (void *)args[0]);
	const Adder *adder = (const Adder *)callable_custom_get_userdata(&callable, library_token);
	return_int(ret, adder ? adder->n : -1);
	destroy_value[TYPE_CALLABLE](&callable);
}

static void body_adders_freed(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)args;
	(void)error;
	return_int(ret, adders_freed);
}

/* Hands the level history out and starts a new one. */
static void body_levels(Counter *self, const void *const *args, void *ret, CallError *error) {
	(void)self;
	(void)args;
	(void)error;
	return_utf8(ret, level_history);
	level_history[0] = '\0';
}

static void record_level(char sign, int32_t level) {
	const size_t used = strlen(level_history);
	if (used + 3 > sizeof(level_history)) {
		return;
	}
	level_history[used] = sign;
	level_history[used + 1] = (char)('0' + level);
	level_history[used + 2] = '\0';
}

/* Which methods there are; an argument of type Nil takes any Variant, a
 * result of type Nil is a Variant. */
typedef struct {
	int name;
	uint32_t flags;
	uint8_t has_return;
	uint32_t return_type;
	uint32_t arg_count;
	uint32_t arg_types[5];
	Body body;
} MethodSpec;

static const MethodSpec methods[] = {
	{ SN_ADD, FLAG_NORMAL, 1, TYPE_INT, 1, { TYPE_INT }, body_add },
	{ SN_GET_VALUE, FLAG_NORMAL | FLAG_CONST, 1, TYPE_INT, 0, { 0 }, body_get_value },
	{ SN_SET_VALUE, FLAG_NORMAL, 0, TYPE_NIL, 1, { TYPE_INT }, body_set_value },
	{ SN_FRAMES, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_INT, 0, { 0 }, body_frames },
	{ SN_GREET, FLAG_NORMAL | FLAG_CONST, 1, TYPE_STRING, 1, { TYPE_STRING }, body_greet },
	{ SN_SUM, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_INT, 1, { TYPE_ARRAY }, body_sum },
	{ SN_CALL_ON, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_NIL, 2, { TYPE_NIL, TYPE_STRING_NAME }, body_call_on },
	{ SN_BOUND_CALL, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_NIL, 5, { TYPE_OBJECT, TYPE_STRING_NAME, TYPE_STRING_NAME, TYPE_INT, TYPE_ARRAY }, body_bound_call },
	{ SN_BOUND_INT, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_INT, 4, { TYPE_OBJECT, TYPE_STRING_NAME, TYPE_STRING_NAME, TYPE_INT }, body_bound_int },
	{ SN_MAKE_ADDER, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_CALLABLE, 1, { TYPE_INT }, body_make_adder },
	{ SN_ADDER_AMOUNT, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_INT, 1, { TYPE_CALLABLE }, body_adder_amount },
	{ SN_ADDERS_FREED, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_INT, 0, { 0 }, body_adders_freed },
	{ SN_LEVELS, FLAG_NORMAL | FLAG_STATIC, 1, TYPE_STRING, 0, { 0 }, body_levels },
};
enum { METHOD_COUNT = sizeof(methods) / sizeof(methods[0]), ARGS_MAX = 5 };

static void method_call(void *userdata, void *instance, const void *const *args, int64_t count, void *ret, CallError *error) {
	const MethodSpec *method = &methods[(intptr_t)userdata];
	if (count != (int64_t)method->arg_count) {
		set_error(error, count < (int64_t)method->arg_count ? CALL_TOO_FEW : CALL_TOO_MANY, 0, (int32_t)method->arg_count);
		return;
	}
	for (uint32_t i = 0; i < method->arg_count; i++) {
		if (method->arg_types[i] != TYPE_NIL && variant_get_type(args[i]) != (int32_t)method->arg_types[i]) {
			set_error(error, CALL_INVALID_ARGUMENT, (int32_t)i, (int32_t)method->arg_types[i]);
			return;
		}
	}
	method->body((Counter *)instance, args, ret, error);
}

/* Raw arguments become Variants for the body, and its Variant result goes
 * back into the caller's live raw value. */
static void method_ptrcall(void *userdata, void *instance, const void *const *args, void *ret) {
	const MethodSpec *method = &methods[(intptr_t)userdata];
	VariantHandle values[ARGS_MAX];
	const void *variant_args[ARGS_MAX];
	for (uint32_t i = 0; i < method->arg_count; i++) {
		const uint32_t type = method->arg_types[i];
		if (type == TYPE_NIL) {
			variant_args[i] = args[i];
		} else {
			to_variant[type](&values[i], (void *)args[i]);
			variant_args[i] = &values[i];
		}
	}
	VariantHandle result;
	variant_new_nil(&result);
	CallError error = { CALL_OK, 0, 0 };
	method->body((Counter *)instance, variant_args, &result, &error);
	if (ret != NULL && method->has_return && error.error == CALL_OK) {
		const uint32_t type = method->return_type;
		if (type == TYPE_NIL) {
			variant_destroy(ret);
			variant_new_copy(ret, &result);
		} else {
			if (destroy_value[type] != NULL) {
				destroy_value[type](ret);
			}
			from_variant[type](ret, &result);
		}
	}
	variant_destroy(&result);
	for (uint32_t i = 0; i < method->arg_count; i++) {
		if (method->arg_types[i] != TYPE_NIL) {
			variant_destroy(&values[i]);
		}
	}
}

static void add_method(intptr_t which) {
	const MethodSpec *method = &methods[which];
	PropertyRecord ret_info = { method->return_type, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	PropertyRecord arg_info[ARGS_MAX];
	uint32_t meta[ARGS_MAX] = { 0 };
	if (method->return_type == TYPE_NIL) {
		ret_info.usage |= USAGE_NIL_IS_VARIANT;
	}
	for (uint32_t i = 0; i < method->arg_count; i++) {
		PropertyRecord info = { method->arg_types[i], &names[SN_AMOUNT], NULL, 0, NULL, USAGE_DEFAULT };
		if (info.type == TYPE_NIL) {
			info.usage |= USAGE_NIL_IS_VARIANT;
		}
		arg_info[i] = info;
	}
	MethodRecord record;
	memset(&record, 0, sizeof(record));
	record.name = &names[method->name];
	record.method_userdata = (void *)which;
	record.call = method_call;
	record.ptrcall = method_ptrcall;
	record.method_flags = method->flags;
	record.has_return_value = method->has_return;
	record.return_value_info = &ret_info;
	record.argument_count = method->arg_count;
	record.arguments_info = arg_info;
	record.arguments_metadata = meta;
	register_method(library_token, &names[SN_CLASS], &record);
}

static void initialize(void *userdata, int32_t level) {
	(void)userdata;
	record_level('+', level);
	if (level != 0) {
		return;
	}
	for (int i = 0; i < SN_COUNT; i++) {
		string_name_new(&names[i], sn_texts[i], 1);
	}
	ClassRecord5 record;
	memset(&record, 0, sizeof(record));
	record.is_exposed = 1;
	record.create_instance = counter_create;
	record.free_instance = counter_free;
	register_class5(library_token, &names[SN_CLASS], &names[SN_OBJECT], &record);

	for (intptr_t i = 0; i < METHOD_COUNT; i++) {
		add_method(i);
	}

	PropertyRecord property = { TYPE_INT, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	register_property(library_token, &names[SN_CLASS], &property, &names[SN_SET_VALUE], &names[SN_GET_VALUE]);
	PropertyRecord signal_arg = { TYPE_INT, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	register_signal(library_token, &names[SN_CLASS], &names[SN_CHANGED], &signal_arg, 1);

	LoopCallbacks callbacks = { on_startup, on_shutdown, on_frame };
	register_loop_callbacks(library_token, &callbacks);
}

static void deinitialize(void *userdata, int32_t level) {
	(void)userdata;
	record_level('-', level);
	if (level != 0) {
		return;
	}
	unregister_class(library_token, &names[SN_CLASS]);
	for (int i = 0; i < SN_COUNT; i++) {
		destroy_value[TYPE_STRING_NAME](&names[i]);
	}
	frame_count = startup_count = shutdown_count = 0;
}

EXPORT uint8_t test_extension_init(GetProcAddress get_proc_address, void *library, Initialization *r_initialization) {
	for (size_t i = 0; i < sizeof(entries) / sizeof(entries[0]); i++) {
		*entries[i].slot = get_proc_address(entries[i].name);
		if (*entries[i].slot == NULL) {
			return 0;
		}
	}
	TypeConverter (*variant_from_type)(int32_t) = (TypeConverter(*)(int32_t))get_proc_address("get_variant_from_type_constructor");
	TypeConverter (*type_from_variant)(int32_t) = (TypeConverter(*)(int32_t))get_proc_address("get_variant_to_type_constructor");
	Destructor (*destructor)(int32_t) = (Destructor(*)(int32_t))get_proc_address("variant_get_ptr_destructor");
	if (variant_from_type == NULL || type_from_variant == NULL || destructor == NULL) {
		return 0;
	}
	for (size_t i = 0; i < sizeof(used_types) / sizeof(used_types[0]); i++) {
		const int32_t type = used_types[i];
		to_variant[type] = variant_from_type(type);
		from_variant[type] = type_from_variant(type);
		destroy_value[type] = destructor(type);
	}

	library_token = library;
	level_history[0] = '\0';
	adders_freed = 0;
	r_initialization->minimum_level = 0;
	r_initialization->userdata = NULL;
	r_initialization->initialize = initialize;
	r_initialization->deinitialize = deinitialize;
	return 1;
}

/* An entry that refuses to start. */
EXPORT uint8_t test_extension_refuse(GetProcAddress get_proc_address, void *library, Initialization *r_initialization) {
	(void)get_proc_address;
	(void)library;
	(void)r_initialization;
	return 0;
}
