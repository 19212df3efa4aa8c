// Surface packing of a large mesh against a plain interleaving loop writing
// the same bytes, and the four ways a script reaches a server method: by
// name, through the general call, validated, by pointer, and directly.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "servers/rendering/rendering_server_headless.h"
#include "servers/rendering/rendering_server_mesh_codec.h"

#include <benchmark/benchmark.h>

#include <vector>

using RS = RenderingServer;

namespace {

constexpr int VERTICES = 1 << 20;

struct Mesh {
	Vector<Vector3> positions;
	Vector<Vector3> normals;
	Vector<float> tangents;
	Vector<Vector2> uvs;
	Vector<int> indices;

	Mesh() {
		positions.resize(VERTICES);
		normals.resize(VERTICES);
		tangents.resize(VERTICES * 4);
		uvs.resize(VERTICES);
		for (int i = 0; i < VERTICES; i++) {
			const float t = float(i) / VERTICES;
			positions.write[i] = Vector3(t, t * 2, 1 - t);
			normals.write[i] = Vector3(t, 1 - t, 0.5f).normalized();
			tangents.write[i * 4 + 0] = 1;
			tangents.write[i * 4 + 1] = 0;
			tangents.write[i * 4 + 2] = 0;
			tangents.write[i * 4 + 3] = 1;
			uvs.write[i] = Vector2(t, 1 - t);
		}
		indices.resize(VERTICES * 3);
		for (int i = 0; i < VERTICES * 3; i++) {
			indices.write[i] = (i * 7) % VERTICES;
		}
	}
};

const Mesh &mesh() {
	static const Mesh m;
	return m;
}

void BM_PackSurface(benchmark::State &state) {
	RenderingServerHeadless server;
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	arrays[RS::ARRAY_VERTEX] = mesh().positions;
	arrays[RS::ARRAY_NORMAL] = mesh().normals;
	arrays[RS::ARRAY_TANGENT] = mesh().tangents;
	arrays[RS::ARRAY_TEX_UV] = mesh().uvs;
	arrays[RS::ARRAY_INDEX] = mesh().indices;
	for (auto _ : state) {
		RS::SurfaceData sd;
		benchmark::DoNotOptimize(server.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), 0));
		benchmark::DoNotOptimize(sd.vertex_data.ptr());
	}
	state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_PackSurface)->Unit(benchmark::kMillisecond);

// The same layout written straight from the arrays: positions, then
// normal/tangent pairs, UVs, 32-bit indices (more than 65536 vertices).
void BM_PlainInterleave(benchmark::State &state) {
	using namespace surface_codec;
	const Mesh &m = mesh();
	for (auto _ : state) {
		std::vector<uint8_t> vertex(size_t(VERTICES) * 20), attrib(size_t(VERTICES) * 8), index(size_t(VERTICES) * 3 * 4);
		Vector3 lo = m.positions[0], hi = m.positions[0];
		for (int i = 0; i < VERTICES; i++) {
			const Vector3 &p = m.positions[i];
			lo = lo.min(p);
			hi = hi.max(p);
			memcpy(&vertex[size_t(i) * 12], &p, 12);
			uint8_t *n = &vertex[size_t(VERTICES) * 12 + size_t(i) * 8];
			put_normal(n, m.normals[i]);
			const float *t = &m.tangents[i * 4];
			put_tangent(n + 4, Vector3(t[0], t[1], t[2]), t[3]);
			memcpy(&attrib[size_t(i) * 8], &m.uvs[i], 8);
		}
		for (int i = 0; i < VERTICES * 3; i++) {
			put_u32(&index[size_t(i) * 4], uint32_t(m.indices[i]));
		}
		benchmark::DoNotOptimize(vertex.data());
		benchmark::DoNotOptimize(attrib.data());
		benchmark::DoNotOptimize(index.data());
		benchmark::DoNotOptimize(lo + hi);
	}
	state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_PlainInterleave)->Unit(benchmark::kMillisecond);

// A cheap server method called four ways.
struct CallSetup {
	RenderingServerHeadless server;
	MethodBind *bind = nullptr;
	CallSetup() {
		ClassDB::register_abstract_class<RenderingServer>();
		bind = ClassDB::get_method("RenderingServer", "canvas_item_set_visible");
	}
};

CallSetup &calls() {
	static CallSetup setup;
	return setup;
}

void BM_CallByName(benchmark::State &state) {
	CallSetup &s = calls();
	const Variant rid = RID::from_uint64(1);
	const Variant visible = true;
	const Variant *args[2] = {&rid, &visible};
	const StringName name("canvas_item_set_visible");
	for (auto _ : state) {
		MethodBind *bind = ClassDB::get_method("RenderingServer", name);
		Callable::CallError ce;
		benchmark::DoNotOptimize(bind->call(&s.server, args, 2, ce));
	}
}
BENCHMARK(BM_CallByName);

void BM_CallGeneral(benchmark::State &state) {
	CallSetup &s = calls();
	const Variant rid = RID::from_uint64(1);
	const Variant visible = true;
	const Variant *args[2] = {&rid, &visible};
	for (auto _ : state) {
		Callable::CallError ce;
		benchmark::DoNotOptimize(s.bind->call(&s.server, args, 2, ce));
	}
}
BENCHMARK(BM_CallGeneral);

void BM_CallValidated(benchmark::State &state) {
	CallSetup &s = calls();
	const Variant rid = RID::from_uint64(1);
	const Variant visible = true;
	const Variant *args[2] = {&rid, &visible};
	Variant ret;
	for (auto _ : state) {
		s.bind->validated_call(&s.server, args, &ret);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CallValidated);

void BM_CallPointer(benchmark::State &state) {
	CallSetup &s = calls();
	const RID rid = RID::from_uint64(1);
	const bool visible = true;
	const void *args[2] = {&rid, &visible};
	for (auto _ : state) {
		s.bind->ptrcall(&s.server, args, nullptr);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CallPointer);

void BM_CallDirect(benchmark::State &state) {
	RenderingServer *server = &calls().server;
	benchmark::DoNotOptimize(server);
	for (auto _ : state) {
		server->canvas_item_set_visible(RID::from_uint64(1), true);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CallDirect);

} // namespace

BENCHMARK_MAIN();
