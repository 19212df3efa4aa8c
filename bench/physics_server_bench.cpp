// The physics servers' two call paths. A PhysicsServer3DExtension operation
// answered by a native override (resolved once, then a cache load and an
// indirect call through the argument slots) against the plain C++ virtual
// call a built-in server gets; and the script-facing call of three bound
// PhysicsServer3D methods (Variant arguments, checked) against the validated
// and pointer call forms.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_extension.h"

#include <benchmark/benchmark.h>

namespace {

// A built-in style server: the operation is a C++ override.
class LayerServer : public PhysicsServer3DDummy {
public:
	__attribute__((noinline)) uint32_t body_get_collision_layer(RID p_body) const override { return uint32_t(p_body.get_id()) + 1; }
};

void native_layer(void *, const void **p_args, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = int64_t(static_cast<const RID *>(p_args[0])->get_id()) + 1;
}
void *resolve(void *, const StringName *, uint32_t) {
	return reinterpret_cast<void *>(&native_layer);
}

void BM_DirectVirtualCall(benchmark::State &state) {
	LayerServer server;
	PhysicsServer3D *base = &server;
	uint32_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		x = base->body_get_collision_layer(RID::from_uint64(x));
		benchmark::DoNotOptimize(x);
	}
}
BENCHMARK(BM_DirectVirtualCall);

void BM_ResolvedExtensionCall(benchmark::State &state) {
	PhysicsServer3DExtension server;
	ObjectExtension extension;
	extension.get_virtual_by_hash = &resolve;
	server._set_extension(&extension, nullptr);
	PhysicsServer3D *base = &server;
	uint32_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		x = base->body_get_collision_layer(RID::from_uint64(x));
		benchmark::DoNotOptimize(x);
	}
	server._set_extension(nullptr, nullptr);
}
BENCHMARK(BM_ResolvedExtensionCall);

// Three bound methods of different shapes: a RID result, a setter of four
// arguments, a const query.
struct ScriptCalls {
	MethodBind *create = nullptr;
	MethodBind *add_shape = nullptr;
	MethodBind *is_active = nullptr;
	ScriptCalls() {
		ClassDB::register_abstract_class<PhysicsServer3D>();
		create = ClassDB::get_method("PhysicsServer3D", "body_create");
		add_shape = ClassDB::get_method("PhysicsServer3D", "body_add_shape");
		is_active = ClassDB::get_method("PhysicsServer3D", "space_is_active");
	}
};

void BM_ScriptCall(benchmark::State &state) {
	static ScriptCalls calls;
	PhysicsServer3DDummy server;
	const Variant body = RID::from_uint64(7), shape = RID::from_uint64(8), transform = Transform3D(), disabled = false;
	const Variant *add_args[] = {&body, &shape, &transform, &disabled};
	const Variant *one[] = {&body};
	Callable::CallError ce;
	for (auto _ : state) {
		benchmark::DoNotOptimize(calls.create->call(&server, nullptr, 0, ce));
		benchmark::DoNotOptimize(calls.add_shape->call(&server, add_args, 4, ce));
		benchmark::DoNotOptimize(calls.is_active->call(&server, one, 1, ce));
	}
}
BENCHMARK(BM_ScriptCall);

void BM_ValidatedCall(benchmark::State &state) {
	static ScriptCalls calls;
	PhysicsServer3DDummy server;
	const Variant body = RID::from_uint64(7), shape = RID::from_uint64(8), transform = Transform3D(), disabled = false;
	const Variant *add_args[] = {&body, &shape, &transform, &disabled};
	const Variant *one[] = {&body};
	Variant ret;
	for (auto _ : state) {
		calls.create->validated_call(&server, nullptr, &ret);
		calls.add_shape->validated_call(&server, add_args, &ret);
		calls.is_active->validated_call(&server, one, &ret);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ValidatedCall);

void BM_PointerCall(benchmark::State &state) {
	static ScriptCalls calls;
	PhysicsServer3DDummy server;
	const RID body = RID::from_uint64(7), shape = RID::from_uint64(8);
	const Transform3D transform;
	const bool disabled = false;
	const void *add_args[] = {&body, &shape, &transform, &disabled};
	const void *one[] = {&body};
	RID created;
	bool active = false;
	for (auto _ : state) {
		calls.create->ptrcall(&server, nullptr, &created);
		calls.add_shape->ptrcall(&server, add_args, nullptr);
		calls.is_active->ptrcall(&server, one, &active);
		benchmark::DoNotOptimize(created);
		benchmark::DoNotOptimize(active);
	}
}
BENCHMARK(BM_PointerCall);

} // namespace

BENCHMARK_MAIN();
