// Transform3D composition and point transformation over 1M items against a
// plain loop of the same arithmetic on bare floats; the PCG32 generator
// against std::mt19937.

#include "core/math/random_pcg.h"
#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int ITEM_COUNT = 1000000;

struct Data {
	std::vector<Transform3D> transforms;
	std::vector<Vector3> points;

	Data() {
		PCG32Generator rng(3);
		for (int i = 0; i < ITEM_COUNT; i++) {
			const Vector3 axis = Vector3(rng.randf() + 0.1f, rng.randf(), rng.randf()).normalized();
			transforms.push_back(Transform3D(Basis(axis, rng.randf() * 6.0f), Vector3(rng.randf(), rng.randf(), rng.randf())));
			points.push_back(Vector3(rng.randf(), rng.randf(), rng.randf()));
		}
	}
};

const Data &data() {
	static Data d;
	return d;
}

// Row-major 3x4 matrix: the same layout and summation order as Transform3D.
struct Plain {
	float m[3][4];
};

Plain plain_of(const Transform3D &p_t) {
	Plain p;
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			p.m[r][c] = p_t.basis.rows[r][c];
		}
		p.m[r][3] = p_t.origin[r];
	}
	return p;
}

void BM_Transform3DCompose(benchmark::State &state) {
	const Data &d = data();
	std::vector<Transform3D> out(ITEM_COUNT);
	for (auto _ : state) {
		for (int i = 0; i + 1 < ITEM_COUNT; i++) {
			out[i] = d.transforms[i] * d.transforms[i + 1];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Transform3DCompose)->Unit(benchmark::kMillisecond);

void BM_PlainCompose(benchmark::State &state) {
	const Data &d = data();
	std::vector<Plain> in;
	for (const Transform3D &t : d.transforms) {
		in.push_back(plain_of(t));
	}
	std::vector<Plain> out(ITEM_COUNT);
	for (auto _ : state) {
		for (int i = 0; i + 1 < ITEM_COUNT; i++) {
			const Plain &a = in[i];
			const Plain &b = in[i + 1];
			Plain &o = out[i];
			for (int r = 0; r < 3; r++) {
				for (int c = 0; c < 3; c++) {
					o.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
				}
				o.m[r][3] = a.m[r][0] * b.m[0][3] + a.m[r][1] * b.m[1][3] + a.m[r][2] * b.m[2][3] + a.m[r][3];
			}
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PlainCompose)->Unit(benchmark::kMillisecond);

void BM_Transform3DXform(benchmark::State &state) {
	const Data &d = data();
	const Transform3D t = d.transforms[0];
	std::vector<Vector3> out(ITEM_COUNT);
	for (auto _ : state) {
		for (int i = 0; i < ITEM_COUNT; i++) {
			out[i] = t.xform(d.points[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Transform3DXform)->Unit(benchmark::kMillisecond);

// Restrict parameters of a function of its own (inlined into the timed loop
// the restrict promise is lost): otherwise the stores to p_out may alias
// p_in, the loop is not vectorised and the baseline is slower than plain code
// can be.
__attribute__((noinline)) void plain_xform(const Plain &p_t, const float *__restrict p_in, float *__restrict p_out, int p_count) {
	const Plain t = p_t;
	for (int i = 0; i < p_count; i++) {
		const float *p = p_in + i * 3;
		for (int r = 0; r < 3; r++) {
			p_out[i * 3 + r] = t.m[r][0] * p[0] + t.m[r][1] * p[1] + t.m[r][2] * p[2] + t.m[r][3];
		}
	}
}

void BM_PlainXform(benchmark::State &state) {
	const Data &d = data();
	const Plain t = plain_of(d.transforms[0]);
	std::vector<float> in(ITEM_COUNT * 3), out(ITEM_COUNT * 3);
	for (int i = 0; i < ITEM_COUNT; i++) {
		for (int a = 0; a < 3; a++) {
			in[i * 3 + a] = d.points[i][a];
		}
	}
	for (auto _ : state) {
		plain_xform(t, in.data(), out.data(), ITEM_COUNT);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PlainXform)->Unit(benchmark::kMillisecond);

void BM_PCG32(benchmark::State &state) {
	PCG32Generator rng(12345);
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.randi());
	}
}
BENCHMARK(BM_PCG32);

void BM_MT19937(benchmark::State &state) {
	std::mt19937 rng(12345);
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng());
	}
}
BENCHMARK(BM_MT19937);

} // namespace
