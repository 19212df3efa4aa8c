#include "core/math/delaunay_3d.h"

#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <r128.h>

#include <bit>
#include <cmath>

namespace {

constexpr int GRID_CELLS_PER_AXIS = 16;
constexpr float SNAP_STEPS = 65536.0f;
constexpr double GRID_RADIUS_MARGIN = 0.0001;
constexpr double FLAT_DISTANCE = 0.001;

struct DelaunayTetra;

struct TetraCellRef {
	int32_t x = 0, y = 0, z = 0;
	List<DelaunayTetra *>::Element *element = nullptr;
};

struct DelaunayTetra {
	uint32_t points[4] = {};
	R128 circum_center_x, circum_center_y, circum_center_z, circum_r2;
	LocalVector<TetraCellRef> cells;
	List<DelaunayTetra *>::Element *element = nullptr;
};

struct CavityFace {
	uint32_t points[3] = {};
	bool shared = false;

	bool operator==(const CavityFace &p_other) const { return points[0] == p_other.points[0] && points[1] == p_other.points[1] && points[2] == p_other.points[2]; }
};

struct CavityFaceHasher {
	static uint32_t hash(const CavityFace &p_face) {
		uint32_t h = (177573u ^ p_face.points[0]) * 33u;
		h = (h ^ p_face.points[1]) * 33u;
		h ^= p_face.points[2];
		return hash_fmix32(h);
	}
};

// Float to int the way the lattice needs it: toward zero, saturating, NaN 0.
int32_t to_int32(float p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 2147483648.0f) {
		return INT32_MAX;
	}
	if (p_value <= -2147483648.0f) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

int32_t grid_cell(float p_scaled) {
	return CLAMP(to_int32(p_scaled * float(GRID_CELLS_PER_AXIS)), 0, GRID_CELLS_PER_AXIS - 1);
}

R128 fixed(float p_value) {
	R128 ret;
	r128FromFloat(&ret, double(p_value));
	return ret;
}

double to_double(const R128 &p_value) {
	return r128ToFloat(&p_value);
}

class Tetrahedralizer {
	const Vector<Vector3> &input;
	const uint32_t count;
	Vector<Vector3> points;
	Vector3 grid_factor;
	List<DelaunayTetra *> tetras;
	List<DelaunayTetra *> *grid = nullptr;
	LocalVector<CavityFace> faces;
	HashMap<CavityFace, uint32_t, CavityFaceHasher> face_map;

	List<DelaunayTetra *> &cell(int32_t p_x, int32_t p_y, int32_t p_z) { return grid[(p_x * GRID_CELLS_PER_AXIS + p_y) * GRID_CELLS_PER_AXIS + p_z]; }

	void compute_circumsphere(DelaunayTetra &r_tetra) const {
		const Vector3 &p0 = points[r_tetra.points[0]];
		const Vector3 &p1 = points[r_tetra.points[1]];
		const Vector3 &p2 = points[r_tetra.points[2]];
		const Vector3 &p3 = points[r_tetra.points[3]];
		const R128 v0x = fixed(p0.x), v0y = fixed(p0.y), v0z = fixed(p0.z);
		const R128 r1x = fixed(p1.x) - v0x, r1y = fixed(p1.y) - v0y, r1z = fixed(p1.z) - v0z;
		const R128 r2x = fixed(p2.x) - v0x, r2y = fixed(p2.y) - v0y, r2z = fixed(p2.z) - v0z;
		const R128 r3x = fixed(p3.x) - v0x, r3y = fixed(p3.y) - v0y, r3z = fixed(p3.z) - v0z;

		const R128 l1 = r1x * r1x + r1y * r1y + r1z * r1z;
		const R128 l2 = r2x * r2x + r2y * r2y + r2z * r2z;
		const R128 l3 = r3x * r3x + r3y * r3y + r3z * r3z;

		const R128 mx23 = r2y * r3z - r3y * r2z;
		const R128 mx13 = r1y * r3z - r3y * r1z;
		const R128 mx12 = r1y * r2z - r2y * r1z;
		const R128 my23 = r2x * r3z - r3x * r2z;
		const R128 my13 = r1x * r3z - r3x * r1z;
		const R128 my12 = r1x * r2z - r2x * r1z;
		const R128 mz23 = r2x * r3y - r3x * r2y;
		const R128 mz13 = r1x * r3y - r3x * r1y;
		const R128 mz12 = r1x * r2y - r2x * r1y;

		const R128 determinant = r1x * mx23 - r2x * mx13 + r3x * mx12;
		const R128 volume = determinant / R128(static_cast<R128_S64>(6));
		// A flat tetrahedron divides by zero here: the kit answers its largest
		// value and the sphere is garbage, but such tetrahedra never survive.
		const R128 k = R128(static_cast<R128_S64>(1)) / (volume * R128(static_cast<R128_S64>(12)));

		r_tetra.circum_center_x = v0x + k * (mx23 * l1 - mx13 * l2 + mx12 * l3);
		r_tetra.circum_center_y = v0y + k * (-(my23 * l1) + my13 * l2 - my12 * l3);
		r_tetra.circum_center_z = v0z + k * (mz23 * l1 - mz13 * l2 + mz12 * l3);
		const R128 ex = r_tetra.circum_center_x - v0x;
		const R128 ey = r_tetra.circum_center_y - v0y;
		const R128 ez = r_tetra.circum_center_z - v0z;
		r_tetra.circum_r2 = ex * ex + ey * ey + ez * ez;
	}

	bool circumsphere_contains(const DelaunayTetra &p_tetra, uint32_t p_point) const {
		const Vector3 &point = points[p_point];
		const R128 dx = p_tetra.circum_center_x - fixed(point.x);
		const R128 dy = p_tetra.circum_center_y - fixed(point.y);
		const R128 dz = p_tetra.circum_center_z - fixed(point.z);
		const R128 distance2 = dx * dx + dy * dy + dz * dz;
		// 1e-10: points on or just inside the sphere count as outside.
		const R128 margin(static_cast<R128_U64>(1844674407), static_cast<R128_U64>(0));
		const R128 limit = p_tetra.circum_r2 - margin;
		return r128Cmp(&distance2, &limit) < 0;
	}

	void file(DelaunayTetra *p_tetra, const int32_t (&p_lo)[3], const int32_t (&p_hi)[3]) {
		for (int32_t x = p_lo[0]; x <= p_hi[0]; x++) {
			for (int32_t y = p_lo[1]; y <= p_hi[1]; y++) {
				for (int32_t z = p_lo[2]; z <= p_hi[2]; z++) {
					TetraCellRef ref;
					ref.x = x;
					ref.y = y;
					ref.z = z;
					ref.element = cell(x, y, z).push_back(p_tetra);
					p_tetra->cells.push_back(ref);
				}
			}
		}
	}

	// Filed in every cell the box around its circumsphere touches.
	void file_by_circumsphere(DelaunayTetra *p_tetra) {
		const float center[3] = { float(to_double(p_tetra->circum_center_x)), float(to_double(p_tetra->circum_center_y)), float(to_double(p_tetra->circum_center_z)) };
		const float radius = float(std::sqrt(to_double(p_tetra->circum_r2)) + GRID_RADIUS_MARGIN);
		int32_t lo[3], hi[3];
		for (int k = 0; k < 3; k++) {
			lo[k] = grid_cell(grid_factor[k] * (center[k] - radius));
			hi[k] = grid_cell(grid_factor[k] * (center[k] + radius));
		}
		file(p_tetra, lo, hi);
	}

	DelaunayTetra *add_tetra(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
		DelaunayTetra *tetra = memnew(DelaunayTetra);
		tetra->points[0] = p_a;
		tetra->points[1] = p_b;
		tetra->points[2] = p_c;
		tetra->points[3] = p_d;
		compute_circumsphere(*tetra);
		tetra->element = tetras.push_back(tetra);
		return tetra;
	}

	void remove_tetra(DelaunayTetra *p_tetra) {
		tetras.erase(p_tetra->element);
		for (const TetraCellRef &ref : p_tetra->cells) {
			cell(ref.x, ref.y, ref.z).erase(ref.element);
		}
		memdelete(p_tetra);
	}

	void add_cavity_face(uint32_t p_a, uint32_t p_b, uint32_t p_c) {
		CavityFace face;
		face.points[0] = p_a;
		face.points[1] = p_b;
		face.points[2] = p_c;
		if (face.points[0] > face.points[1]) {
			SWAP(face.points[0], face.points[1]);
		}
		if (face.points[1] > face.points[2]) {
			SWAP(face.points[1], face.points[2]);
		}
		if (face.points[0] > face.points[1]) {
			SWAP(face.points[0], face.points[1]);
		}
		const uint32_t *position = face_map.getptr(face);
		if (position) {
			ERR_FAIL_UNSIGNED_INDEX(*position, faces.size());
			faces[*position].shared = true;
			return;
		}
		face_map.insert(face, faces.size());
		faces.push_back(face);
	}

	void insert(uint32_t p_point) {
		const Vector3 &point = points[p_point];
		List<DelaunayTetra *> &home = cell(grid_cell(grid_factor.x * point.x), grid_cell(grid_factor.y * point.y), grid_cell(grid_factor.z * point.z));
		for (List<DelaunayTetra *>::Element *element = home.front(); element;) {
			DelaunayTetra *tetra = element->get();
			element = element->next();
			if (!circumsphere_contains(*tetra, p_point)) {
				continue;
			}
			const uint32_t *t = tetra->points;
			add_cavity_face(t[0], t[1], t[2]);
			add_cavity_face(t[0], t[1], t[3]);
			add_cavity_face(t[0], t[2], t[3]);
			add_cavity_face(t[1], t[2], t[3]);
			remove_tetra(tetra);
		}
		for (const CavityFace &face : faces) {
			if (!face.shared) {
				file_by_circumsphere(add_tetra(face.points[0], face.points[1], face.points[2], p_point));
			}
		}
		faces.clear();
		face_map.clear();
	}

	// Flat when some corner lies within FLAT_DISTANCE of the plane of the
	// other three, measured on the input points.
	bool is_flat_tetrahedron(const DelaunayTetra &p_tetra) const {
		for (int k = 0; k < 4; k++) {
			const Vector3 &a = input[p_tetra.points[k]];
			const Vector3 &b = input[p_tetra.points[(k + 1) % 4]];
			const Vector3 &c = input[p_tetra.points[(k + 2) % 4]];
			const Vector3 &d = input[p_tetra.points[(k + 3) % 4]];
			const Vector3 u = a - c;
			const Vector3 w = a - b;
			Vector3 normal(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
			const float length2 = (normal.x * normal.x + normal.y * normal.y) + normal.z * normal.z;
			if (length2 == 0.0f) {
				normal = Vector3();
			} else {
				normal /= std::sqrt(length2);
			}
			const float distance = std::fabs(((normal.x * d.x + normal.y * d.y) + normal.z * d.z) - ((normal.x * a.x + normal.y * a.y) + normal.z * a.z));
			if (double(distance) < FLAT_DISTANCE) {
				return true;
			}
		}
		return false;
	}

public:
	explicit Tetrahedralizer(const Vector<Vector3> &p_points) :
			input(p_points), count(uint32_t(p_points.size())) {
		grid = memnew_arr(List<DelaunayTetra *>, GRID_CELLS_PER_AXIS * GRID_CELLS_PER_AXIS * GRID_CELLS_PER_AXIS);
	}
	~Tetrahedralizer() { memdelete_arr(grid); }
	Tetrahedralizer(const Tetrahedralizer &) = delete;
	Tetrahedralizer &operator=(const Tetrahedralizer &) = delete;

	Vector<Delaunay3D::TetraIndices> run() {
		// Bounds, grown point by point.
		Vector3 position, size;
		if (count > 0) {
			position = input[0];
			for (uint32_t i = 1; i < count; i++) {
				const Vector3 &p = input[i];
				for (int k = 0; k < 3; k++) {
					float end = position[k] + size[k];
					position[k] = p[k] < position[k] ? p[k] : position[k];
					end = p[k] > end ? p[k] : end;
					size[k] = end - position[k];
				}
			}
		}
		int longest = size.y > size.x ? 1 : 0;
		if (size.z > size[longest]) {
			longest = 2;
		}
		const float length = size[longest];
		grid_factor = Vector3(length / size.x, length / size.y, length / size.z);

		// Normalised into the unit cube and snapped to the lattice.
		points.resize(count + 4);
		Vector3 *working = points.ptrw();
		for (uint32_t i = 0; i < count; i++) {
			for (int k = 0; k < 3; k++) {
				const float t = (input[i][k] - position[k]) / length;
				working[i][k] = float(to_int32(t * SNAP_STEPS)) / SNAP_STEPS;
			}
		}
		// 0.5 +- 100 sqrt(2), rounded to float: far outside the unit cube.
		const float a = std::bit_cast<float>(0x430DEBDEu);
		const float b = std::bit_cast<float>(0xC30CEBDEu);
		working[count] = Vector3(0.5f, a, 0.5f);
		working[count + 1] = Vector3(0.5f, b, a);
		working[count + 2] = Vector3(a, b, b);
		working[count + 3] = Vector3(b, b, b);

		const int32_t all_lo[3] = { 0, 0, 0 };
		const int32_t all_hi[3] = { GRID_CELLS_PER_AXIS - 1, GRID_CELLS_PER_AXIS - 1, GRID_CELLS_PER_AXIS - 1 };
		file(add_tetra(count, count + 1, count + 2, count + 3), all_lo, all_hi);

		for (uint32_t i = 0; i < count; i++) {
			// Of points that snap together only the last is inserted.
			bool duplicate = false;
			for (uint32_t j = i + 1; j < count && !duplicate; j++) {
				duplicate = points[j] == points[i];
			}
			if (!duplicate) {
				insert(i);
			}
		}

		Vector<Delaunay3D::TetraIndices> result;
		result.resize(tetras.size());
		Delaunay3D::TetraIndices *write = result.ptrw();
		int64_t written = 0;
		for (List<DelaunayTetra *>::Element *element = tetras.front(); element; element = element->next()) {
			DelaunayTetra *tetra = element->get();
			const bool enclosing = tetra->points[0] >= count || tetra->points[1] >= count || tetra->points[2] >= count || tetra->points[3] >= count;
			if (!enclosing && !is_flat_tetrahedron(*tetra)) {
				for (int k = 0; k < 4; k++) {
					write[written].points[k] = tetra->points[k];
				}
				written++;
			}
			memdelete(tetra);
		}
		tetras.clear();
		result.resize(written);
		return result;
	}
};

} // namespace

Vector<Delaunay3D::TetraIndices> Delaunay3D::build_delaunay_tetrahedra(const Vector<Vector3> &p_points) {
	Tetrahedralizer tetrahedralizer(p_points);
	return tetrahedralizer.run();
}
