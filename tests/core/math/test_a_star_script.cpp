// AStar3D and AStar2D as scripts see them: method tables, the filter
// property, the older two-argument path forms, calls by name with their
// conversions, and the cost and filter hooks answered by a script or a
// native extension.

#include "core/math/a_star.h"

#include "tests/core/math/test_bound_methods.h"

#include <gtest/gtest.h>

namespace test_a_star_script {

using namespace test_bound_methods;

// The cost hooks of each class, callable from the test.
class AStar3DProbe : public AStar3D {
public:
	using AStar3D::_compute_cost;
	using AStar3D::_estimate_cost;
	using AStar3D::_filter_neighbor;
};

class AStar2DProbe : public AStar2D {
public:
	using AStar2D::_compute_cost;
	using AStar2D::_estimate_cost;
};

class AStarScriptTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
	}
};

// p_vector: the position type (Vector3 or Vector2); p_filter_first: the
// filter switch is bound before the disabled flag.
std::vector<MethodRow> graph_method_rows(Variant::Type p_vector, Variant::Type p_path, bool p_filter_first) {
	const Variant::Type I = Variant::INT, B = Variant::BOOL, F = Variant::FLOAT, N = Variant::NIL;
	const Variant::Type IDS = Variant::PACKED_INT64_ARRAY;
	std::vector<MethodRow> rows = {
		{ "get_available_point_id", I, {}, {}, true },
		{ "add_point", N, { I, p_vector, F }, { 1.0 }, false },
		{ "get_point_position", p_vector, { I }, {}, true },
		{ "set_point_position", N, { I, p_vector }, {}, false },
		{ "get_point_weight_scale", F, { I }, {}, true },
		{ "set_point_weight_scale", N, { I, F }, {}, false },
		{ "remove_point", N, { I }, {}, false },
		{ "has_point", B, { I }, {}, true },
		{ "get_point_connections", IDS, { I }, {}, false },
		{ "get_point_ids", IDS, {}, {}, false },
		{ "set_point_disabled", N, { I, B }, { true }, false },
		{ "is_point_disabled", B, { I }, {}, true },
		{ "set_neighbor_filter_enabled", N, { B }, {}, false },
		{ "is_neighbor_filter_enabled", B, {}, {}, true },
		{ "connect_points", N, { I, I, B }, { true }, false },
		{ "disconnect_points", N, { I, I, B }, { true }, false },
		{ "are_points_connected", B, { I, I, B }, { true }, true },
		{ "get_point_count", I, {}, {}, true },
		{ "get_point_capacity", I, {}, {}, true },
		{ "reserve_space", N, { I }, {}, false },
		{ "clear", N, {}, {}, false },
		{ "get_closest_point", I, { p_vector, B }, { false }, true },
		{ "get_closest_position_in_segment", p_vector, { p_vector }, {}, true },
		{ "get_point_path", p_path, { I, I, B }, { false }, false },
		{ "get_id_path", IDS, { I, I, B }, { false }, false },
	};
	if (p_filter_first) {
		// The two filter rows move in front of the two disabled-flag rows.
		std::rotate(rows.begin() + 10, rows.begin() + 12, rows.begin() + 14);
	}
	return rows;
}

TEST_F(AStarScriptTest, MethodTablesListEveryMethodInBindingOrder) {
	expect_method_table("AStar3D", graph_method_rows(Variant::VECTOR3, Variant::PACKED_VECTOR3_ARRAY, false));
	expect_method_table("AStar2D", graph_method_rows(Variant::VECTOR2, Variant::PACKED_VECTOR2_ARRAY, true));
	for (const char *name : { "AStar3D", "AStar2D" }) {
		EXPECT_EQ(ClassDB::get_parent_class(name), StringName("RefCounted"));
		EXPECT_TRUE(ClassDB::can_instantiate(name));
		// The hooks are found by name when called, never listed.
		for (const char *hook : { "_filter_neighbor", "_estimate_cost", "_compute_cost" }) {
			EXPECT_FALSE(ClassDB::has_method(name, hook)) << name << "::" << hook;
		}
		List<MethodInfo> signals;
		ClassDB::get_signal_list(name, &signals, true);
		EXPECT_TRUE(signals.is_empty());
		List<String> constants;
		ClassDB::get_integer_constant_list(name, &constants, true);
		EXPECT_TRUE(constants.is_empty());
	}
}

TEST_F(AStarScriptTest, FilterPropertyReadsBackThroughItsGetter) {
	for (const char *name : { "AStar3D", "AStar2D" }) {
		SCOPED_TRACE(name);
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info(name, "neighbor_filter_enabled", &info, true));
		EXPECT_EQ(info.type, Variant::BOOL);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(ClassDB::get_property_setter(name, "neighbor_filter_enabled"), StringName("set_neighbor_filter_enabled"));
		EXPECT_EQ(ClassDB::get_property_getter(name, "neighbor_filter_enabled"), StringName("is_neighbor_filter_enabled"));

		Ref<RefCounted> graph(Object::cast_to<RefCounted>(ClassDB::instantiate(name)));
		ASSERT_TRUE(graph.is_valid());
		EXPECT_EQ(call_ok(graph.ptr(), "is_neighbor_filter_enabled", {}), Variant(false));
		bool valid = false;
		graph->set("neighbor_filter_enabled", true, &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(call_ok(graph.ptr(), "is_neighbor_filter_enabled", {}), Variant(true));
		EXPECT_EQ(graph->get("neighbor_filter_enabled"), Variant(true));
	}
}

// A position in the plane z = 0, in the graph's own position type.
template <typename T>
auto planar(real_t p_x, real_t p_y) {
	if constexpr (std::is_same_v<T, AStar2D>) {
		return Vector2(p_x, p_y);
	} else {
		return Vector3(p_x, p_y, 0);
	}
}

// Points 0..3 on a line, 3 disabled: the partial path to 3 stops at 2.
template <typename T>
Ref<T> disabled_end_line() {
	Ref<T> graph(memnew(T));
	for (int i = 0; i < 4; i++) {
		graph->add_point(i, planar<T>(real_t(i), 0));
		if (i > 0) {
			graph->connect_points(i - 1, i);
		}
	}
	graph->set_point_disabled(3);
	return graph;
}

template <typename T>
void expect_two_argument_paths_without_partial(const char *p_class, Variant::Type p_points_type) {
	SCOPED_TRACE(p_class);
	Ref<T> graph = disabled_end_line<T>();
	const struct {
		const char *method;
		Variant::Type result;
	} forms[] = {
		{ "get_id_path", Variant::PACKED_INT64_ARRAY },
		{ "get_point_path", p_points_type },
	};
	for (const auto &form : forms) {
		SCOPED_TRACE(form.method);
		bool deprecated = false;
		MethodBind *old = find_compatibility_bind(p_class, form.method, form.result, { Variant::INT, Variant::INT }, &deprecated);
		ASSERT_NE(old, nullptr);
		EXPECT_TRUE(deprecated);
		EXPECT_EQ(old->get_argument_count(), 2);
		EXPECT_FALSE(old->is_const());
		// The current form is a different bind.
		EXPECT_NE(old, ClassDB::get_method(p_class, form.method));

		const Variant from = 0, to = 3;
		const Variant *args[] = { &from, &to };
		Callable::CallError ce;
		const Variant old_result = old->call(graph.ptr(), args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(old_result.get_type(), form.result);
		EXPECT_EQ(old_result, call_ok(graph.ptr(), form.method, { 0, 3, false }));
		EXPECT_FALSE(old_result.booleanize()); // empty
		// The partial form does reach point 2.
		EXPECT_TRUE(call_ok(graph.ptr(), form.method, { 0, 3, true }).booleanize());
	}
}

TEST_F(AStarScriptTest, TwoArgumentPathFormsNeverGivePartialPaths) {
	expect_two_argument_paths_without_partial<AStar3D>("AStar3D", Variant::PACKED_VECTOR3_ARRAY);
	expect_two_argument_paths_without_partial<AStar2D>("AStar2D", Variant::PACKED_VECTOR2_ARRAY);
}

TEST_F(AStarScriptTest, CallsConvertArgumentsAndResults) {
	Ref<AStar2D> planar(memnew(AStar2D));
	// A Vector2 argument takes the first two components of other vectors.
	const struct {
		Variant position;
		Vector2 stored;
	} positions[] = {
		{ Vector2(1.5, -2), Vector2(1.5, -2) },
		{ Vector2i(3, 4), Vector2(3, 4) },
		{ Vector3(5, 6, 7), Vector2(5, 6) },
		{ Vector4i(8, 9, 10, 11), Vector2(8, 9) },
		{ "1, 2", Vector2() },
	};
	int64_t id = 0;
	for (const auto &p : positions) {
		call_ok(planar.ptr(), "add_point", { id, p.position });
		EXPECT_EQ(call_ok(planar.ptr(), "get_point_position", { id }), Variant(p.stored)) << id;
		id++;
	}
	// Ids stay 64-bit; the weight scale is rounded to single precision.
	const int64_t big_id = (int64_t(1) << 40) + 7;
	Ref<AStar3D> graph(memnew(AStar3D));
	call_ok(graph.ptr(), "add_point", { big_id, Vector3(1, 2, 3), 0.1 });
	EXPECT_TRUE(graph->has_point(big_id));
	EXPECT_FALSE(graph->has_point(7));
	const Variant weight = call_ok(graph.ptr(), "get_point_weight_scale", { big_id });
	EXPECT_EQ(weight.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(weight), double(0.1f));
	EXPECT_NE(double(weight), 0.1);

	call_ok(graph.ptr(), "add_point", { 1, Vector3(4, 5, 6) });
	EXPECT_EQ(graph->get_point_weight_scale(1), 1.0f); // the default
	call_ok(graph.ptr(), "connect_points", { big_id, 1 });
	EXPECT_TRUE(graph->are_points_connected(1, big_id, false)); // both ways by default
	const Variant ids = call_ok(graph.ptr(), "get_point_ids", {});
	EXPECT_EQ(ids, Variant(PackedInt64Array{ big_id, 1 }));
	const Variant path = call_ok(graph.ptr(), "get_point_path", { big_id, 1 });
	EXPECT_EQ(path, Variant(PackedVector3Array{ Vector3(1, 2, 3), Vector3(4, 5, 6) }));
	EXPECT_EQ(call_ok(graph.ptr(), "get_closest_point", { Vector3(4, 5, 5) }), Variant(1));

	// Too few arguments are refused before anything runs.
	const CallResult short_call = call_method(graph.ptr(), "add_point", { 9 });
	EXPECT_EQ(short_call.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_FALSE(graph->has_point(9));
}

// --- Hooks ---------------------------------------------------------------------

// A, D, E, C along the x axis (three short steps) and B far off to the
// side (A-B-C: two long steps). Ids: A 0, B 1, C 2, D 3, E 4.
template <typename T>
Ref<T> two_routes() {
	Ref<T> graph(memnew(T));
	graph->add_point(0, planar<T>(0, 0));
	graph->add_point(1, planar<T>(5, 50));
	graph->add_point(2, planar<T>(10, 0));
	graph->add_point(3, planar<T>(3, 0));
	graph->add_point(4, planar<T>(7, 0));
	graph->connect_points(0, 1);
	graph->connect_points(1, 2);
	graph->connect_points(0, 3);
	graph->connect_points(3, 4);
	graph->connect_points(4, 2);
	return graph;
}

template <typename T>
void expect_script_costs_steer_the_path() {
	const PackedInt64Array shortest = { 0, 3, 4, 2 };
	const PackedInt64Array fewest_steps = { 0, 1, 2 };
	const struct {
		std::initializer_list<StubScriptInstance::Answer> answers;
		real_t weight_of_b;
		PackedInt64Array expected;
	} cases[] = {
		{ {}, 1, shortest },
		// Every step costs 1 (times the entered point's weight).
		{ { { "_compute_cost", 1 }, { "_estimate_cost", 0 } }, 1, fewest_steps },
		{ { { "_compute_cost", 1 }, { "_estimate_cost", 0 } }, 5, shortest },
		// Only the estimate: step costs stay the distances.
		{ { { "_estimate_cost", 0 } }, 1, shortest },
		// A failing script call falls through to the distance.
		{ { { "_compute_cost", 1, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT } }, 1, shortest },
	};
	for (const auto &c : cases) {
		Ref<T> graph = two_routes<T>();
		graph->set_point_weight_scale(1, c.weight_of_b);
		attach_script(graph.ptr(), c.answers);
		EXPECT_EQ(graph->get_id_path(0, 2), c.expected) << "weight " << c.weight_of_b << ", answers " << c.answers.size();
	}
}

TEST_F(AStarScriptTest, ScriptCostHooksSteerThePath) {
	expect_script_costs_steer_the_path<AStar3D>();
	expect_script_costs_steer_the_path<AStar2D>();
}

template <typename T>
void expect_hooks_called_with_ids_in_search_order() {
	Ref<T> graph = two_routes<T>();
	StubScriptInstance *script = attach_script(graph.ptr(), { { "_compute_cost", 1 }, { "_estimate_cost", 0 } });
	graph->get_id_path(0, 2);
	ASSERT_GE(script->calls.size(), 4);
	// The start point's two estimates come first, then A's two neighbours.
	const struct {
		const char *hook;
		Vector<Variant> args;
	} first[] = {
		{ "_estimate_cost", { 0, 2 } },
		{ "_estimate_cost", { 0, 2 } },
		{ "_compute_cost", { 0, 1 } },
		{ "_estimate_cost", { 1, 2 } },
	};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(script->calls[i], StringName(first[i].hook)) << i;
		EXPECT_EQ(script->call_args[i], first[i].args) << i;
		EXPECT_EQ(script->call_args[i][0].get_type(), Variant::INT);
	}
	// The filter is never offered while switched off.
	EXPECT_FALSE(script->calls.has(StringName("_filter_neighbor")));
}

TEST_F(AStarScriptTest, HooksReceiveIdsInSearchOrder) {
	expect_hooks_called_with_ids_in_search_order<AStar3D>();
	expect_hooks_called_with_ids_in_search_order<AStar2D>();
}

template <typename T>
void expect_filter_truth_values() {
	const struct {
		Variant answer;
		bool excluded;
	} cases[] = {
		{ 1, true },
		{ "no", true },
		{ Vector2(0, 1), true },
		{ 0, false },
		{ Variant(), false },
		{ "", false },
		{ false, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Variant(c.answer).stringify().utf8().get_data());
		Ref<T> graph = two_routes<T>();
		StubScriptInstance *script = attach_script(graph.ptr(), { { "_filter_neighbor", c.answer } });
		const PackedInt64Array reached = { 0, 3, 4, 2 };
		EXPECT_EQ(graph->get_id_path(0, 2), reached);
		EXPECT_FALSE(script->calls.has(StringName("_filter_neighbor")));

		graph->set_neighbor_filter_enabled(true);
		EXPECT_EQ(graph->get_id_path(0, 2), c.excluded ? PackedInt64Array() : reached);
		EXPECT_TRUE(script->calls.has(StringName("_filter_neighbor")));
		EXPECT_EQ(script->call_args[script->calls.find(StringName("_filter_neighbor"))], (Vector<Variant>{ 0, 1 }));
	}
}

TEST_F(AStarScriptTest, FilterAnswersCountByTheirTruthValue) {
	expect_filter_truth_values<AStar3D>();
	expect_filter_truth_values<AStar2D>();
}

TEST_F(AStarScriptTest, CostAnswersConvertToSinglePrecision) {
	// Points 0 and 1 are 5 apart, the built-in answer.
	const struct {
		Variant answer;
		Callable::CallError::Error error;
		real_t cost;
	} cases[] = {
		{ "2.5", Callable::CallError::CALL_OK, 2.5f },
		{ "", Callable::CallError::CALL_OK, 0 },
		{ Vector3(1, 2, 3), Callable::CallError::CALL_OK, 0 },
		{ true, Callable::CallError::CALL_OK, 1 },
		{ 7, Callable::CallError::CALL_OK, 7 },
		{ 0.1, Callable::CallError::CALL_OK, 0.1f },
		{ -3.0, Callable::CallError::CALL_OK, -3 },
		{ 2.5, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 5 },
		{ 2.5, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 5 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Variant(c.answer).stringify().utf8().get_data());
		Ref<AStar3DProbe> graph(memnew(AStar3DProbe));
		graph->add_point(0, Vector3(0, 0, 0));
		graph->add_point(1, Vector3(3, 4, 0));
		attach_script(graph.ptr(), { { "_estimate_cost", c.answer, c.error }, { "_compute_cost", c.answer, c.error } });
		EXPECT_EQ(graph->_estimate_cost(0, 1), c.cost);
		EXPECT_EQ(graph->_compute_cost(0, 1), c.cost);

		Ref<AStar2DProbe> planar(memnew(AStar2DProbe));
		planar->add_point(0, Vector2(0, 0));
		planar->add_point(1, Vector2(3, 4));
		attach_script(planar.ptr(), { { "_estimate_cost", c.answer, c.error }, { "_compute_cost", c.answer, c.error } });
		EXPECT_EQ(planar->_estimate_cost(0, 1), c.cost);
		EXPECT_EQ(planar->_compute_cost(0, 1), c.cost);
	}
}

// --- Native extension overrides -----------------------------------------------

struct CostExtension {
	static inline int lookups = 0;
	static inline int calls = 0;
	static inline StringName last_name;
	static inline uint32_t last_hash = 0;
	static inline bool provide_filter = false;

	// Every step costs the sum of the two ids.
	static void cost(void *, const void **p_args, void *r_ret) {
		calls++;
		*static_cast<double *>(r_ret) = double(*static_cast<const int64_t *>(p_args[0]) + *static_cast<const int64_t *>(p_args[1]));
	}
	static void zero(void *, const void **, void *r_ret) {
		calls++;
		*static_cast<double *>(r_ret) = 0;
	}
	// Excludes point 1.
	static void filter(void *, const void **p_args, void *r_ret) {
		calls++;
		*static_cast<uint8_t *>(r_ret) = *static_cast<const int64_t *>(p_args[1]) == 1 ? 1 : 0;
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		lookups++;
		last_name = *p_name;
		last_hash = p_hash;
		if (*p_name == StringName("_filter_neighbor")) {
			return provide_filter ? reinterpret_cast<void *>(&filter) : nullptr;
		}
		return *p_name == StringName("_compute_cost") ? reinterpret_cast<void *>(&cost) : reinterpret_cast<void *>(&zero);
	}
	static void reset() {
		lookups = 0;
		calls = 0;
		last_hash = 0;
		provide_filter = false;
		last_name = StringName();
	}
};

template <typename T>
void expect_extension_overrides_resolved_once() {
	CostExtension::reset();
	ObjectExtension extension;
	extension.get_virtual_by_hash = &CostExtension::by_hash;
	Ref<T> graph = two_routes<T>();
	graph->_set_extension(&extension, nullptr);

	// Estimate 0, cost = sum of ids: A-B-C costs 1 + 3 = 4, A-D-E-C 3 + 7 + 6 = 16.
	const PackedInt64Array via_b = { 0, 1, 2 };
	EXPECT_EQ(graph->get_id_path(0, 2), via_b);
	EXPECT_EQ(CostExtension::lookups, 2); // _estimate_cost and _compute_cost
	const int calls_after_first = CostExtension::calls;
	EXPECT_GT(calls_after_first, 0);
	EXPECT_EQ(graph->get_id_path(0, 2), via_b);
	EXPECT_EQ(CostExtension::lookups, 2);
	EXPECT_EQ(CostExtension::calls, 2 * calls_after_first);

	// The filter is resolved on its first use; point 1 is then excluded.
	CostExtension::provide_filter = true;
	graph->set_neighbor_filter_enabled(true);
	const PackedInt64Array around = { 0, 3, 4, 2 };
	EXPECT_EQ(graph->get_id_path(0, 2), around);
	EXPECT_EQ(CostExtension::lookups, 3);
	EXPECT_EQ(CostExtension::last_name, StringName("_filter_neighbor"));
	EXPECT_EQ(CostExtension::last_hash, VirtualHook<bool(int64_t, int64_t)>::method_info("_filter_neighbor", true, false).get_compatibility_hash());

	// A script answers before the extension.
	attach_script(graph.ptr(), { { "_filter_neighbor", false } });
	EXPECT_EQ(graph->get_id_path(0, 2), via_b);
	graph->_set_extension(nullptr, nullptr);
	CostExtension::reset();
}

TEST_F(AStarScriptTest, ExtensionOverridesAreResolvedOncePerObject) {
	expect_extension_overrides_resolved_once<AStar3D>();
	expect_extension_overrides_resolved_once<AStar2D>();
}

TEST_F(AStarScriptTest, HookSignatureCarriesConstAndVirtualFlags) {
	const MethodInfo info = VirtualHook<real_t(int64_t, int64_t)>::method_info("_compute_cost", true, false);
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
	EXPECT_EQ(info.return_val.type, Variant::FLOAT);
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(info.arguments[0].type, Variant::INT);
	EXPECT_EQ(info.arguments[1].type, Variant::INT);
}

} // namespace test_a_star_script
