// AStarGrid2D as scripts see it: method table, properties with their enum
// hints, enum constants, the older two-argument path forms, calls by name
// and the cost hooks answered by a script or a native extension.

#include "core/math/a_star_grid_2d.h"

#include "tests/core/math/test_bound_methods.h"

#include <gtest/gtest.h>

namespace test_a_star_grid_2d_script {

using namespace test_bound_methods;

class GridProbe : public AStarGrid2D {
public:
	using AStarGrid2D::_compute_cost;
	using AStarGrid2D::_estimate_cost;
};

class AStarGrid2DScriptTest : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<AStarGrid2D>(); }
};

TEST_F(AStarGrid2DScriptTest, MethodTableListsEveryMethodInBindingOrder) {
	const Variant::Type I = Variant::INT, B = Variant::BOOL, F = Variant::FLOAT, N = Variant::NIL;
	const Variant::Type V2 = Variant::VECTOR2, V2I = Variant::VECTOR2I, R = Variant::RECT2I;
	expect_method_table("AStarGrid2D", {
		{ "set_region", N, { R }, {}, false },
		{ "get_region", R, {}, {}, true },
		{ "set_size", N, { V2I }, {}, false },
		{ "get_size", V2I, {}, {}, true },
		{ "set_offset", N, { V2 }, {}, false },
		{ "get_offset", V2, {}, {}, true },
		{ "set_cell_size", N, { V2 }, {}, false },
		{ "get_cell_size", V2, {}, {}, true },
		{ "set_cell_shape", N, { I }, {}, false },
		{ "get_cell_shape", I, {}, {}, true },
		{ "is_in_bounds", B, { I, I }, {}, true },
		{ "is_in_boundsv", B, { V2I }, {}, true },
		{ "is_dirty", B, {}, {}, true },
		{ "update", N, {}, {}, false },
		{ "set_jumping_enabled", N, { B }, {}, false },
		{ "is_jumping_enabled", B, {}, {}, true },
		{ "set_diagonal_mode", N, { I }, {}, false },
		{ "get_diagonal_mode", I, {}, {}, true },
		{ "set_default_compute_heuristic", N, { I }, {}, false },
		{ "get_default_compute_heuristic", I, {}, {}, true },
		{ "set_default_estimate_heuristic", N, { I }, {}, false },
		{ "get_default_estimate_heuristic", I, {}, {}, true },
		{ "set_point_solid", N, { V2I, B }, { true }, false },
		{ "is_point_solid", B, { V2I }, {}, true },
		{ "set_point_weight_scale", N, { V2I, F }, {}, false },
		{ "get_point_weight_scale", F, { V2I }, {}, true },
		{ "fill_solid_region", N, { R, B }, { true }, false },
		{ "fill_weight_scale_region", N, { R, F }, {}, false },
		{ "clear", N, {}, {}, false },
		{ "get_point_position", V2, { V2I }, {}, true },
		{ "get_point_data_in_region", Variant::ARRAY, { R }, {}, true },
		{ "get_point_path", Variant::PACKED_VECTOR2_ARRAY, { V2I, V2I, B }, { false }, false },
		{ "get_id_path", Variant::ARRAY, { V2I, V2I, B }, { false }, false },
	});
	EXPECT_EQ(ClassDB::get_parent_class("AStarGrid2D"), StringName("RefCounted"));
	for (const char *hook : { "_estimate_cost", "_compute_cost" }) {
		EXPECT_FALSE(ClassDB::has_method("AStarGrid2D", hook)) << hook;
	}
}

TEST_F(AStarGrid2DScriptTest, PropertiesCarryTheirEnumHints) {
	const char *const heuristics = "Euclidean,Manhattan,Octile,Chebyshev";
	const struct {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		const char *setter;
		const char *getter;
	} rows[] = {
		{ "region", Variant::RECT2I, PROPERTY_HINT_NONE, "", "set_region", "get_region" },
		{ "size", Variant::VECTOR2I, PROPERTY_HINT_NONE, "", "set_size", "get_size" },
		{ "offset", Variant::VECTOR2, PROPERTY_HINT_NONE, "", "set_offset", "get_offset" },
		{ "cell_size", Variant::VECTOR2, PROPERTY_HINT_NONE, "", "set_cell_size", "get_cell_size" },
		{ "cell_shape", Variant::INT, PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown", "set_cell_shape", "get_cell_shape" },
		{ "jumping_enabled", Variant::BOOL, PROPERTY_HINT_NONE, "", "set_jumping_enabled", "is_jumping_enabled" },
		{ "default_compute_heuristic", Variant::INT, PROPERTY_HINT_ENUM, heuristics, "set_default_compute_heuristic", "get_default_compute_heuristic" },
		{ "default_estimate_heuristic", Variant::INT, PROPERTY_HINT_ENUM, heuristics, "set_default_estimate_heuristic", "get_default_estimate_heuristic" },
		{ "diagonal_mode", Variant::INT, PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles", "set_diagonal_mode", "get_diagonal_mode" },
	};
	List<PropertyInfo> listed;
	ClassDB::get_property_list("AStarGrid2D", &listed, true);
	ASSERT_EQ(size_t(listed.size()), std::size(rows));
	size_t i = 0;
	for (const PropertyInfo &info : listed) {
		const auto &row = rows[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(info.name, row.name);
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(info.hint_string, row.hint_string);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(ClassDB::get_property_setter("AStarGrid2D", row.name), StringName(row.setter));
		EXPECT_EQ(ClassDB::get_property_getter("AStarGrid2D", row.name), StringName(row.getter));
	}

	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	grid->set("diagonal_mode", AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid->set("region", Rect2i(1, 2, 3, 4));
	EXPECT_EQ(grid->get("size"), Variant(Vector2i(3, 4)));
	EXPECT_TRUE(grid->is_dirty());
}

TEST_F(AStarGrid2DScriptTest, EnumsGroupTheirConstantsInOrder) {
	const struct {
		const char *enum_name;
		std::vector<std::pair<const char *, int64_t>> constants;
	} enums[] = {
		{ "Heuristic", { { "HEURISTIC_EUCLIDEAN", 0 }, { "HEURISTIC_MANHATTAN", 1 }, { "HEURISTIC_OCTILE", 2 }, { "HEURISTIC_CHEBYSHEV", 3 }, { "HEURISTIC_MAX", 4 } } },
		{ "DiagonalMode", { { "DIAGONAL_MODE_ALWAYS", 0 }, { "DIAGONAL_MODE_NEVER", 1 }, { "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", 2 }, { "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", 3 }, { "DIAGONAL_MODE_MAX", 4 } } },
		{ "CellShape", { { "CELL_SHAPE_SQUARE", 0 }, { "CELL_SHAPE_ISOMETRIC_RIGHT", 1 }, { "CELL_SHAPE_ISOMETRIC_DOWN", 2 }, { "CELL_SHAPE_MAX", 3 } } },
	};
	List<String> all;
	ClassDB::get_integer_constant_list("AStarGrid2D", &all, true);
	auto listed = all.begin();
	for (const auto &e : enums) {
		SCOPED_TRACE(e.enum_name);
		EXPECT_TRUE(ClassDB::has_enum("AStarGrid2D", e.enum_name, true));
		EXPECT_FALSE(ClassDB::is_enum_bitfield("AStarGrid2D", e.enum_name, true));
		List<StringName> members;
		ClassDB::get_enum_constants("AStarGrid2D", e.enum_name, &members, true);
		ASSERT_EQ(size_t(members.size()), e.constants.size());
		auto member = members.begin();
		for (const auto &[name, value] : e.constants) {
			EXPECT_EQ(*member, StringName(name));
			++member;
			ASSERT_NE(listed, all.end());
			EXPECT_EQ(*listed, name);
			++listed;
			bool found = false;
			EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", name, &found), value) << name;
			EXPECT_TRUE(found);
		}
	}
	EXPECT_EQ(listed, all.end());
}

// Region 3 x 2; cell (1, 0) weighs 1.5, so the straight route to (2, 0)
// costs 2.5 and the one through (1, 1) 2 x sqrt(2).
Ref<AStarGrid2D> weighted_grid() {
	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	grid->set_region(Rect2i(0, 0, 3, 2));
	grid->update();
	grid->set_point_weight_scale(Vector2i(1, 0), 1.5);
	return grid;
}

TEST_F(AStarGrid2DScriptTest, TwoArgumentPathFormsNeverGivePartialPaths) {
	Ref<AStarGrid2D> grid = weighted_grid();
	grid->fill_solid_region(Rect2i(1, 0, 1, 2));
	const struct {
		const char *method;
		Variant::Type result;
	} forms[] = {
		{ "get_id_path", Variant::ARRAY },
		{ "get_point_path", Variant::PACKED_VECTOR2_ARRAY },
	};
	for (const auto &form : forms) {
		SCOPED_TRACE(form.method);
		bool deprecated = false;
		MethodBind *old = find_compatibility_bind("AStarGrid2D", form.method, form.result, { Variant::VECTOR2I, Variant::VECTOR2I }, &deprecated);
		ASSERT_NE(old, nullptr);
		EXPECT_TRUE(deprecated);
		const Variant from = Vector2i(0, 0), to = Vector2i(2, 0);
		const Variant *args[] = { &from, &to };
		Callable::CallError ce;
		const Variant result = old->call(grid.ptr(), args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.get_type(), form.result);
		EXPECT_FALSE(result.booleanize());
		EXPECT_TRUE(call_ok(grid.ptr(), form.method, { from, to, true }).booleanize());
	}
}

TEST_F(AStarGrid2DScriptTest, CallsConvertArgumentsAndResults) {
	Ref<AStarGrid2D> grid = weighted_grid();
	// A script int keeps its low 32 bits.
	EXPECT_EQ(call_ok(grid.ptr(), "is_in_bounds", { (int64_t(1) << 32) + 2, 1 }), Variant(true));
	EXPECT_EQ(call_ok(grid.ptr(), "is_in_bounds", { (int64_t(1) << 32) + 3, 1 }), Variant(false));

	call_ok(grid.ptr(), "set_point_weight_scale", { Vector2i(2, 1), 0.1 });
	EXPECT_EQ(double(call_ok(grid.ptr(), "get_point_weight_scale", { Vector2i(2, 1) })), double(0.1f));

	const Variant ids = call_ok(grid.ptr(), "get_id_path", { Vector2i(0, 0), Vector2i(2, 0) });
	ASSERT_EQ(ids.get_type(), Variant::ARRAY);
	const Array path = ids;
	EXPECT_TRUE(path.is_typed());
	EXPECT_EQ(path.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	ASSERT_EQ(path.size(), 3);
	EXPECT_EQ(path[1], Variant(Vector2i(1, 0)));
	EXPECT_EQ(call_ok(grid.ptr(), "get_point_path", { Vector2i(0, 0), Vector2i(2, 0) }), Variant(PackedVector2Array{ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }));

	// Enum arguments are checked as unsigned values.
	ErrorCapture capture;
	call_ok(grid.ptr(), "set_diagonal_mode", { -1 });
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(call_ok(grid.ptr(), "get_diagonal_mode", {}), Variant(int64_t(AStarGrid2D::DIAGONAL_MODE_ALWAYS)));
	call_ok(grid.ptr(), "set_cell_shape", { 2 });
	EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN);
}

TEST_F(AStarGrid2DScriptTest, ScriptCostsSteerThePathAndSeeCellIds) {
	const Array straight = Array{ Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0) };
	const Array through_corner = Array{ Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 0) };
	const struct {
		std::initializer_list<StubScriptInstance::Answer> answers;
		Array expected;
	} cases[] = {
		{ {}, straight },
		// Every step costs 1 times the entered cell's weight.
		{ { { "_compute_cost", 1.0 }, { "_estimate_cost", 0 } }, through_corner },
		// A failing call falls back to the heuristics.
		{ { { "_compute_cost", 1.0, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS } }, straight },
	};
	for (const auto &c : cases) {
		Ref<AStarGrid2D> grid = weighted_grid();
		StubScriptInstance *script = attach_script(grid.ptr(), c.answers);
		EXPECT_EQ(Variant(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), Variant(c.expected)) << c.answers.size();
		ASSERT_GE(script->calls.size(), 2);
		for (int i = 0; i < 2; i++) {
			EXPECT_EQ(script->calls[i], StringName("_estimate_cost"));
			EXPECT_EQ(script->call_args[i], (Vector<Variant>{ Vector2i(0, 0), Vector2i(2, 0) }));
		}
	}
}

TEST_F(AStarGrid2DScriptTest, CostAnswersConvertToSinglePrecision) {
	const struct {
		Variant answer;
		Callable::CallError::Error error;
		real_t cost;
	} cases[] = {
		{ "2.5", Callable::CallError::CALL_OK, 2.5f },
		{ Rect2i(), Callable::CallError::CALL_OK, 0 },
		{ false, Callable::CallError::CALL_OK, 0 },
		{ 0.1, Callable::CallError::CALL_OK, 0.1f },
		// Manhattan from (0, 0) to (3, 1).
		{ 9, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 4 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Variant(c.answer).stringify().utf8().get_data());
		Ref<GridProbe> grid(memnew(GridProbe));
		grid->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_MANHATTAN);
		grid->set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_MANHATTAN);
		attach_script(grid.ptr(), { { "_estimate_cost", c.answer, c.error }, { "_compute_cost", c.answer, c.error } });
		EXPECT_EQ(grid->_estimate_cost(Vector2i(0, 0), Vector2i(3, 1)), c.cost);
		EXPECT_EQ(grid->_compute_cost(Vector2i(0, 0), Vector2i(3, 1)), c.cost);
	}
}

struct GridExtension {
	static inline int lookups = 0;
	static inline Vector<Vector2i> seen;

	// Costs the x of the entered cell plus one.
	static void cost(void *, const void **p_args, void *r_ret) {
		const Vector2i &to = *static_cast<const Vector2i *>(p_args[1]);
		seen.push_back(to);
		*static_cast<double *>(r_ret) = double(to.x + 1);
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t) {
		lookups++;
		return *p_name == StringName("_compute_cost") ? reinterpret_cast<void *>(&cost) : nullptr;
	}
};

TEST_F(AStarGrid2DScriptTest, ExtensionOverrideIsResolvedOncePerObject) {
	GridExtension::lookups = 0;
	GridExtension::seen.clear();
	ObjectExtension extension;
	extension.get_virtual_by_hash = &GridExtension::by_hash;
	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	grid->set_region(Rect2i(0, 0, 5, 1));
	grid->update();
	grid->set_jumping_enabled(true);
	grid->_set_extension(&extension, nullptr);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(Variant(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 0))), Variant(Array{ Vector2i(0, 0), Vector2i(4, 0) }));
	}
	// Both hooks asked once; the cost answered once per search (one jump).
	EXPECT_EQ(GridExtension::lookups, 2);
	EXPECT_EQ(GridExtension::seen, (Vector<Vector2i>{ Vector2i(4, 0), Vector2i(4, 0) }));
	grid->_set_extension(nullptr, nullptr);
}

} // namespace test_a_star_grid_2d_script
