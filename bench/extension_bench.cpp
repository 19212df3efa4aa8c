// A method called through a native extension's bind against the same method
// bound natively in ClassDB and against a direct C++ call, in the Variant
// and pointer call forms.

#include "bench/bench_variant_setup.h"
#include "core/extension/vnextension.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"

#include <benchmark/benchmark.h>

namespace {

class BenchNative : public Object {
	VNCLASS(BenchNative, Object);

public:
	int64_t total = 0;
	__attribute__((noinline)) void add(int64_t p_value) { total += p_value; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("add", "value"), &BenchNative::add); }
};

// The extension's side: its instance and its two call forms.
struct ExtInstance {
	int64_t total = 0;
};

void *extension_library = nullptr;
VNExtensionTypeFromVariantConstructorFunc int_from_variant = nullptr;

void ext_call(void *, void *p_instance, const void *const *p_args, int64_t, void *, VNExtensionCallError *) {
	int64_t value = 0;
	int_from_variant(&value, const_cast<void *>(p_args[0]));
	static_cast<ExtInstance *>(p_instance)->total += value;
}

void ext_ptrcall(void *, void *p_instance, const void *const *p_args, void *) {
	static_cast<ExtInstance *>(p_instance)->total += *static_cast<const int64_t *>(p_args[0]);
}

Object *ext_create(void *, bool) {
	Object *object = ClassDB::instantiate_without_postinit("Object");
	ClassDB::set_object_extension_instance(object, "BenchExt", memnew(ExtInstance));
	return object;
}

void ext_free(void *, void *p_instance) {
	memdelete(static_cast<ExtInstance *>(p_instance));
}

void ext_initialize(void *, int32_t p_level) {
	if (p_level != 0) {
		return;
	}
	auto register_class = reinterpret_cast<void (*)(void *, const StringName *, const StringName *, const VNExtensionClassCreationRecord5 *)>(VNExtension::get_proc_address("classdb_register_extension_class5"));
	auto register_method = reinterpret_cast<void (*)(void *, const StringName *, const VNExtensionClassMethodRecord *)>(VNExtension::get_proc_address("classdb_register_extension_class_method"));
	const StringName name("BenchExt");
	const StringName parent("Object");
	VNExtensionClassCreationRecord5 record = {};
	record.is_exposed = 1;
	record.create_instance = &ext_create;
	record.free_instance = &ext_free;
	register_class(extension_library, &name, &parent, &record);

	const StringName method("add");
	const StringName arg_name("value");
	VNExtensionPropertyRecord arg = { uint32_t(Variant::INT), &arg_name, nullptr, 0, nullptr, PROPERTY_USAGE_DEFAULT };
	uint32_t meta = 0;
	VNExtensionClassMethodRecord m = {};
	m.name = &method;
	m.call = &ext_call;
	m.ptrcall = &ext_ptrcall;
	m.method_flags = METHOD_FLAGS_DEFAULT;
	m.argument_count = 1;
	m.arguments_info = &arg;
	m.arguments_metadata = &meta;
	register_method(extension_library, &name, &m);
}

uint8_t ext_entry(VNExtensionInterfaceGetProcAddress p_get_proc_address, void *p_library, VNExtensionInitialization *r_initialization) {
	extension_library = p_library;
	int_from_variant = reinterpret_cast<VNExtensionTypeFromVariantConstructorFunc (*)(int32_t)>(p_get_proc_address("get_variant_to_type_constructor"))(Variant::INT);
	*r_initialization = {};
	r_initialization->initialize = &ext_initialize;
	return 1;
}

struct Loaded {
	VNExtensionManager *manager = nullptr;
	Loaded() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<BenchNative>();
		VNExtension::setup_interface_registry();
		manager = memnew(VNExtensionManager);
		manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
		manager->load_extension_from_function("libvantor://bench", &ext_entry);
	}
};

const Loaded &loaded() {
	static Loaded l;
	return l;
}

void run_variant_call(benchmark::State &state, const char *p_class) {
	loaded();
	Object *object = ClassDB::instantiate(p_class);
	MethodBind *bind = ClassDB::get_method(p_class, "add");
	const Variant value = int64_t(1);
	const Variant *args[] = { &value };
	Callable::CallError ce;
	for (auto _ : state) {
		benchmark::DoNotOptimize(bind->call(object, args, 1, ce));
	}
	memdelete(object);
}

void run_ptrcall(benchmark::State &state, const char *p_class) {
	loaded();
	Object *object = ClassDB::instantiate(p_class);
	MethodBind *bind = ClassDB::get_method(p_class, "add");
	int64_t value = 1;
	const void *args[] = { &value };
	for (auto _ : state) {
		bind->ptrcall(object, args, nullptr);
	}
	memdelete(object);
}

void BM_ExtensionBindVariantCall(benchmark::State &state) {
	run_variant_call(state, "BenchExt");
}
BENCHMARK(BM_ExtensionBindVariantCall);

void BM_NativeBindVariantCall(benchmark::State &state) {
	run_variant_call(state, "BenchNative");
}
BENCHMARK(BM_NativeBindVariantCall);

void BM_ExtensionBindPtrcall(benchmark::State &state) {
	run_ptrcall(state, "BenchExt");
}
BENCHMARK(BM_ExtensionBindPtrcall);

void BM_NativeBindPtrcall(benchmark::State &state) {
	run_ptrcall(state, "BenchNative");
}
BENCHMARK(BM_NativeBindPtrcall);

void BM_DirectCall(benchmark::State &state) {
	loaded();
	BenchNative *object = memnew(BenchNative);
	int64_t value = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(value);
		object->add(value);
	}
	benchmark::DoNotOptimize(object->total);
	memdelete(object);
}
BENCHMARK(BM_DirectCall);

} // namespace
