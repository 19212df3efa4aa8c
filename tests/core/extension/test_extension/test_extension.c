/* A small native extension: one class "ExtCounter" (parent Object) with
 * methods, a property and a signal, and main-loop callbacks. It knows the
 * engine only through the function table and the record layouts below. */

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

/* Opaque engine values. */
typedef struct {
	void *opaque;
} StringNameHandle; /* 8 bytes */
typedef struct {
	uint8_t opaque[24];
} VariantHandle;

enum { TYPE_NIL = 0, TYPE_INT = 2 };
enum { FLAG_NORMAL = 1, FLAG_CONST = 4, FLAG_STATIC = 32 };
enum { USAGE_DEFAULT = 6 };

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

/* Looked-up entries. */
static void (*string_name_new)(StringNameHandle *dest, const char *text, uint8_t is_static);
static void (*string_name_destroy)(void *value);
static void *(*mem_alloc)(size_t bytes);
static void (*mem_free)(void *ptr);
static int32_t (*variant_get_type)(const void *variant);
static void (*int_from_variant)(void *value, void *variant);
static void (*variant_from_int)(void *variant, void *value);
static void *(*construct_object)(const StringNameHandle *class_name);
static void (*object_set_instance)(void *object, const StringNameHandle *class_name, void *instance);
static void (*register_class5)(void *library, const StringNameHandle *name, const StringNameHandle *parent, const ClassRecord5 *record);
static void (*register_method)(void *library, const StringNameHandle *class_name, const MethodRecord *record);
static void (*register_property)(void *library, const StringNameHandle *class_name, const PropertyRecord *info, const StringNameHandle *setter, const StringNameHandle *getter);
static void (*register_signal)(void *library, const StringNameHandle *class_name, const StringNameHandle *signal, const PropertyRecord *args, int64_t count);
static void (*unregister_class)(void *library, const StringNameHandle *class_name);
static void (*register_loop_callbacks)(void *library, const LoopCallbacks *callbacks);

static void *library_token;

enum { SN_CLASS, SN_OBJECT, SN_ADD, SN_GET_VALUE, SN_SET_VALUE, SN_FRAMES, SN_VALUE, SN_CHANGED, SN_AMOUNT, SN_COUNT };
static const char *const sn_texts[SN_COUNT] = { "ExtCounter", "Object", "add", "get_value", "set_value", "frames", "value", "changed", "amount" };
static StringNameHandle names[SN_COUNT];

typedef struct {
	int64_t value;
	void *owner;
} Counter;

static int64_t frame_count;
static int64_t startup_count;
static int64_t shutdown_count;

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

/* The method bodies, shared by both call forms. Which one a userdata names. */
enum { M_ADD, M_GET_VALUE, M_SET_VALUE, M_FRAMES };

static int64_t run(intptr_t which, Counter *counter, int64_t argument) {
	switch (which) {
		case M_ADD:
			counter->value += argument;
			return counter->value;
		case M_GET_VALUE:
			return counter->value;
		case M_SET_VALUE:
			counter->value = argument;
			return 0;
		default:
			return frame_count * 1000 + startup_count * 10 + shutdown_count;
	}
}

static const uint32_t arg_counts[] = { 1, 0, 1, 0 };

static void method_call(void *userdata, void *instance, const void *const *args, int64_t count, void *ret, CallError *error) {
	intptr_t which = (intptr_t)userdata;
	if (count != (int64_t)arg_counts[which]) {
		error->error = count < (int64_t)arg_counts[which] ? 4 : 3; /* too few / too many */
		error->expected = (int32_t)arg_counts[which];
		return;
	}
	int64_t argument = 0;
	if (count == 1) {
		if (variant_get_type(args[0]) != TYPE_INT) {
			error->error = 2; /* cannot convert argument */
			error->argument = 0;
			error->expected = TYPE_INT;
			return;
		}
		int_from_variant(&argument, (void *)args[0]);
	}
	int64_t result = run(which, (Counter *)instance, argument);
	if (which != M_SET_VALUE) {
		variant_from_int(ret, &result);
	}
}

static void method_ptrcall(void *userdata, void *instance, const void *const *args, void *ret) {
	intptr_t which = (intptr_t)userdata;
	int64_t argument = arg_counts[which] ? *(const int64_t *)args[0] : 0;
	int64_t result = run(which, (Counter *)instance, argument);
	if (ret != NULL && which != M_SET_VALUE) {
		*(int64_t *)ret = result;
	}
}

static void add_method(int which, int name, uint32_t flags) {
	PropertyRecord ret_info = { TYPE_INT, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	PropertyRecord arg_info = { TYPE_INT, &names[SN_AMOUNT], NULL, 0, NULL, USAGE_DEFAULT };
	uint32_t meta = 0;
	MethodRecord record;
	memset(&record, 0, sizeof(record));
	record.name = &names[name];
	record.method_userdata = (void *)(intptr_t)which;
	record.call = method_call;
	record.ptrcall = method_ptrcall;
	record.method_flags = flags;
	record.has_return_value = which != M_SET_VALUE;
	record.return_value_info = &ret_info;
	record.argument_count = arg_counts[which];
	record.arguments_info = &arg_info;
	record.arguments_metadata = &meta;
	register_method(library_token, &names[SN_CLASS], &record);
}

static void initialize(void *userdata, int32_t level) {
	(void)userdata;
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

	add_method(M_ADD, SN_ADD, FLAG_NORMAL);
	add_method(M_GET_VALUE, SN_GET_VALUE, FLAG_NORMAL | FLAG_CONST);
	add_method(M_SET_VALUE, SN_SET_VALUE, FLAG_NORMAL);
	add_method(M_FRAMES, SN_FRAMES, FLAG_NORMAL | FLAG_STATIC);

	PropertyRecord property = { TYPE_INT, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	register_property(library_token, &names[SN_CLASS], &property, &names[SN_SET_VALUE], &names[SN_GET_VALUE]);
	PropertyRecord signal_arg = { TYPE_INT, &names[SN_VALUE], NULL, 0, NULL, USAGE_DEFAULT };
	register_signal(library_token, &names[SN_CLASS], &names[SN_CHANGED], &signal_arg, 1);

	LoopCallbacks callbacks = { on_startup, on_shutdown, on_frame };
	register_loop_callbacks(library_token, &callbacks);
}

static void deinitialize(void *userdata, int32_t level) {
	(void)userdata;
	if (level != 0) {
		return;
	}
	unregister_class(library_token, &names[SN_CLASS]);
	for (int i = 0; i < SN_COUNT; i++) {
		string_name_destroy(&names[i]);
	}
	frame_count = startup_count = shutdown_count = 0;
}

#define LOOKUP(m_var, m_name)                                   \
	do {                                                        \
		*(FunctionPtr *)&(m_var) = get_proc_address(m_name);    \
		if ((m_var) == NULL) {                                  \
			return 0;                                           \
		}                                                       \
	} while (0)

EXPORT uint8_t test_extension_init(GetProcAddress get_proc_address, void *library, Initialization *r_initialization) {
	FunctionPtr (*to_type)(int32_t);
	FunctionPtr (*from_type)(int32_t);
	FunctionPtr (*destructor)(int32_t);
	LOOKUP(string_name_new, "string_name_new_with_latin1_chars");
	LOOKUP(mem_alloc, "mem_alloc");
	LOOKUP(variant_get_type, "variant_get_type");
	LOOKUP(mem_free, "mem_free");
	LOOKUP(to_type, "get_variant_to_type_constructor");
	LOOKUP(from_type, "get_variant_from_type_constructor");
	LOOKUP(destructor, "variant_get_ptr_destructor");
	LOOKUP(construct_object, "classdb_construct_object2");
	LOOKUP(object_set_instance, "object_set_instance");
	LOOKUP(register_class5, "classdb_register_extension_class5");
	LOOKUP(register_method, "classdb_register_extension_class_method");
	LOOKUP(register_property, "classdb_register_extension_class_property");
	LOOKUP(register_signal, "classdb_register_extension_class_signal");
	LOOKUP(unregister_class, "classdb_unregister_extension_class");
	LOOKUP(register_loop_callbacks, "register_main_loop_callbacks");
	*(FunctionPtr *)&int_from_variant = to_type(TYPE_INT);
	*(FunctionPtr *)&variant_from_int = from_type(TYPE_INT);
	*(FunctionPtr *)&string_name_destroy = destructor(21); /* StringName */

	library_token = library;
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
