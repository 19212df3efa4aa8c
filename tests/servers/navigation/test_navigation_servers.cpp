#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/register_server_types.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_navigation_servers {

// What the tests need to know of each interface, so one body covers both.
struct Nav2D {
	using Server = NavigationServer2D;
	using Dummy = NavigationServer2DDummy;
	using Manager = NavigationServer2DManager;
	using Params = NavigationPathQueryParameters2D;
	using Result = NavigationPathQueryResult2D;
	using Vec = Vector2;
	static Vec vec(float p_x, float p_y) { return Vec(p_x, p_y); }
	static constexpr const char *dim = "2d";
	static constexpr const char *server_var = "navigation_server_2d";
	static Server *make_dummy() { return make_dummy_navigation_server_2d(); }
};
struct Nav3D {
	using Server = NavigationServer3D;
	using Dummy = NavigationServer3DDummy;
	using Manager = NavigationServer3DManager;
	using Params = NavigationPathQueryParameters3D;
	using Result = NavigationPathQueryResult3D;
	using Vec = Vector3;
	static Vec vec(float p_x, float p_y) { return Vec(p_x, p_y, -p_x); }
	static constexpr const char *dim = "3d";
	static constexpr const char *server_var = "navigation_server_3d";
	static Server *make_dummy() { return make_dummy_navigation_server_3d(); }
};

// Start-up as far as the servers stage: OS, engine, settings, registration.
class NavigationTestBase : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;

	// Through the bind of the interface class, as a script call reaches it.
	Variant call(const StringName &p_class, Object *p_object, const char *p_method, const std::vector<Variant> &p_args) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		if (bind == nullptr) {
			ADD_FAILURE() << "no bind " << p_method;
			return Variant();
		}
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		Callable::CallError ce;
		Variant ret = bind->call(p_object, args.data(), int(args.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

template <typename T>
class NavigationServerTest : public NavigationTestBase {
protected:
	typename T::Manager manager;
	void SetUp() override { register_server_classes(); }
};

using Dims = testing::Types<Nav2D, Nav3D>;
TYPED_TEST_SUITE(NavigationServerTest, Dims);

// Calls through the script binds, so a missing or mistyped bind shows too.
TYPED_TEST(NavigationServerTest, DummyAnswersNeutralValuesThroughTheScriptApi) {
	typename TypeParam::Server *server = TypeParam::make_dummy();
	const StringName cls = TypeParam::Server::get_class_static();
	const bool is_2d = String(TypeParam::dim) == "2d";
	const Variant zero_vector = is_2d ? Variant(Vector2()) : Variant(Vector3());
	const Variant no_path = is_2d ? Variant(PackedVector2Array()) : Variant(PackedVector3Array());
	const Variant identity = is_2d ? Variant(Transform2D()) : Variant(Transform3D());
	const Variant no_bounds = is_2d ? Variant(Rect2()) : Variant(AABB());
	const RID any = RID::from_uint64(12345); // names nothing; the dummy must not care
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const std::vector<Case> cases = {
	    {"map_create", {}, RID()},
	    {"region_create", {}, RID()},
	    {"source_geometry_parser_create", {}, RID()},
	    {"map_get_merge_rasterizer_cell_scale", {any}, 1.0},
	    {"map_get_cell_size", {any}, 0.0},
	    {"agent_get_max_speed", {any}, 0.0},
	    {"map_is_active", {any}, false},
	    {"agent_has_avoidance_callback", {any}, false},
	    {"map_get_iteration_id", {any}, 0},
	    {"region_get_owner_id", {any}, 0},
	    {"map_get_closest_point_owner", {any, zero_vector}, RID()},
	    {"map_get_closest_point", {any, zero_vector}, zero_vector},
	    {"link_get_end_position", {any}, zero_vector},
	    {"region_get_transform", {any}, identity},
	    {"region_get_bounds", {any}, no_bounds},
	    {"map_get_path", {any, zero_vector, zero_vector, true}, no_path}, // layers default to 1
	    {"simplify_path", {no_path, 1.0}, no_path},
	    {"get_process_info", {5}, 0},
	    {"get_debug_enabled", {}, false},
	};
	ErrorCapture capture;
	this->call(cls, server, "set_debug_enabled", {true});
	this->call(cls, server, "free_rid", {any});
	this->call(cls, server, "map_set_cell_size", {any, 3.0});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Variant got = this->call(cls, server, c.method, c.args);
		EXPECT_EQ(got.get_type(), c.expected.get_type());
		EXPECT_EQ(got, c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);
	if (!is_2d) {
		EXPECT_EQ(this->call(cls, server, "map_get_up", {any}), Variant(Vector3()));
	}
	memdelete(server);
}

TYPED_TEST(NavigationServerTest, ObjectListsAreNewEmptyArraysTypedToRid) {
	typename TypeParam::Server *server = TypeParam::make_dummy();
	TypedArray<RID> first = server->map_get_regions(server->map_create());
	EXPECT_TRUE(first.is_empty());
	EXPECT_EQ(first.get_typed_builtin(), uint32_t(Variant::RID));
	first.push_back(RID::from_uint64(7));
	EXPECT_TRUE(server->map_get_regions(RID()).is_empty()); // not shared with the first
	EXPECT_EQ(server->get_maps().get_typed_builtin(), uint32_t(Variant::RID));
	memdelete(server);
}

TYPED_TEST(NavigationServerTest, ScriptApiHasSignalsAndProcessInfoButNoFrameSteps) {
	const StringName cls = TypeParam::Server::get_class_static();
	EXPECT_TRUE(ClassDB::has_signal(cls, "map_changed"));
	EXPECT_TRUE(ClassDB::has_signal(cls, "navigation_debug_changed"));
	EXPECT_TRUE(ClassDB::has_signal(cls, "avoidance_debug_changed"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "INFO_OBSTACLE_COUNT", &valid), 9);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant_enum(cls, "INFO_ACTIVE_MAPS"), StringName("ProcessInfo"));
	for (const char *hidden : {"process", "physics_process", "init", "sync", "finish"}) {
		EXPECT_FALSE(ClassDB::has_method(cls, hidden)) << hidden;
	}
}

// The first server is the singleton and defines the settings; a second is
// refused, and its death must leave the first and its parsers in place.
class ParserServer2D : public NavigationServer2DDummy {
public:
	RID make_parser() { return _geometry_parser_create(); }
};

TEST_F(NavigationTestBase, ASecondServerIsRefusedAndItsDeathKeepsTheFirst) {
	ParserServer2D *first = memnew(ParserServer2D);
	first->make_parser();
	first->make_parser();
	ErrorCapture capture;
	ParserServer2D *second = memnew(ParserServer2D);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton != nullptr\" is true.");
	EXPECT_EQ(NavigationServer2D::get_singleton(), first);
	memdelete(second);
	EXPECT_EQ(NavigationServer2D::get_singleton(), first);
	EXPECT_EQ(NavigationServer2D::get_geometry_parser_count(), 2);
	memdelete(first);
	EXPECT_EQ(NavigationServer2D::get_singleton(), nullptr);
	EXPECT_EQ(NavigationServer2D::get_geometry_parser_count(), 0);
}

TEST_F(NavigationTestBase, TheFirstServerDefinesTheNavigationSettings) {
	NavigationServer2D *server_2d = make_dummy_navigation_server_2d();
	NavigationServer3D *server_3d = make_dummy_navigation_server_3d();
	struct Case {
		const char *key;
		Variant value;
		bool basic;
	};
	const Case cases[] = {
	    {"navigation/2d/default_cell_size", 1.0, true},
	    {"navigation/2d/use_edge_connections", true, false},
	    {"navigation/2d/merge_rasterizer_cell_scale", 1.0, false},
	    {"navigation/2d/default_edge_connection_margin", 1.0, true},
	    {"navigation/2d/default_link_connection_radius", 4.0, true},
	    {"navigation/3d/default_cell_size", 0.25, true},
	    {"navigation/3d/default_cell_height", 0.25, true},
	    {"navigation/3d/default_up", Vector3(0, 1, 0), false},
	    {"navigation/3d/merge_rasterizer_cell_scale", 1.0, false},
	    {"navigation/3d/use_edge_connections", true, false},
	    {"navigation/3d/default_edge_connection_margin", 0.25, true},
	    {"navigation/3d/default_link_connection_radius", 1.0, true},
	};
	List<PropertyInfo> list;
	settings.get_property_list(&list);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(settings.get_setting(c.key), c.value);
		bool listed = false;
		for (const PropertyInfo &info : list) {
			if (info.name == c.key) {
				listed = true;
				EXPECT_EQ((info.usage & ProjectSettings::USAGE_EDITOR_BASIC_SETTING) != 0, c.basic);
			}
		}
		EXPECT_TRUE(listed);
	}
	memdelete(server_3d);
	memdelete(server_2d);
}

// --- Managers ---

static int made = 0;
template <typename T>
static typename T::Server *make_named() {
	made++;
	return memnew(typename T::Dummy);
}

static int wrong_alive = 0;
class NotAServer : public Object {
	VNCLASS(NotAServer, Object);

public:
	NotAServer() { wrong_alive++; }
	~NotAServer() override { wrong_alive--; }
};
static Object *make_wrong() {
	return memnew(NotAServer);
}

template <typename T>
class NavigationManagerTest : public NavigationTestBase {
protected:
	void SetUp() override {
		made = 0;
		define_setting(setting(), "DEFAULT"); // as server registration does
		T::Manager::initialize_server_manager();
	}
	void TearDown() override {
		if (T::Manager::get_server() != nullptr) {
			T::Manager::finalize_server();
		}
		if (T::Manager::get_singleton() != nullptr) {
			T::Manager::finalize_server_manager();
		}
	}
	String setting() const { return String("navigation/") + T::dim + "/navigation_engine"; }
};
TYPED_TEST_SUITE(NavigationManagerTest, Dims);

TYPED_TEST(NavigationManagerTest, TheSettingChoosesTheServer) {
	struct Case {
		const char *value;
		bool register_default; // "Built" registered as the default with priority 0
		bool verbose;
		int expected_made; // servers made by "Built"
		bool expect_warning;
	};
	const Case cases[] = {
	    {"DEFAULT", true, false, 1, false},
	    {"Unknown", true, false, 1, false},
	    {"Dummy", true, true, 0, false}, // by name: no fallback warning
	    {"DEFAULT", false, false, 0, false},
	    {"DEFAULT", false, true, 0, true},
	};
	using Manager = typename TypeParam::Manager;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.value << " default=" << c.register_default << " verbose=" << c.verbose);
		if (Manager::get_singleton() == nullptr) {
			Manager::initialize_server_manager();
		}
		made = 0;
		Manager *manager = Manager::get_singleton();
		manager->register_server("Dummy", callable_mp_static(&TypeParam::make_dummy));
		manager->register_server("Built", callable_mp_static(&make_named<TypeParam>));
		if (c.register_default) {
			manager->set_default_server("Built", 0);
		}
		this->settings.set_setting(this->setting(), c.value);
		this->os.set_verbose_stdout(c.verbose);
		ErrorCapture capture;
		Manager::initialize_server();
		this->os.set_verbose_stdout(false);
		ASSERT_NE(Manager::get_server(), nullptr);
		EXPECT_EQ(Manager::get_server(), TypeParam::Server::get_singleton());
		EXPECT_EQ(made, c.expected_made);
		EXPECT_NE(Object::cast_to<typename TypeParam::Dummy>(Manager::get_server()), nullptr);
		if (c.expect_warning) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, u8(String("Failed to initialize NavigationServer") + (String(TypeParam::dim) == "2d" ? "2D" : "3D") + ". Fall back to dummy server."));
			EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
		Manager::finalize_server();
		EXPECT_EQ(TypeParam::Server::get_singleton(), nullptr);
		Manager::finalize_server_manager();
	}
}

TYPED_TEST(NavigationManagerTest, PrioritiesAndChoicesList) {
	using Manager = typename TypeParam::Manager;
	Manager *manager = Manager::get_singleton();
	manager->register_server("A", callable_mp_static(&make_named<TypeParam>));
	manager->register_server("B", callable_mp_static(&TypeParam::make_dummy));
	manager->set_default_server("A", -1); // never a default
	EXPECT_EQ(manager->new_default_server(), nullptr);
	manager->set_default_server("B", 1);
	manager->set_default_server("A", 1); // a tie keeps B
	typename TypeParam::Server *server = manager->new_default_server();
	EXPECT_EQ(made, 0);
	memdelete(server);
	manager->set_default_server("A", 2);
	server = manager->new_default_server();
	EXPECT_EQ(made, 1);
	memdelete(server);
	manager->register_server("C", callable_mp_static(&TypeParam::make_dummy));
	List<PropertyInfo> list;
	this->settings.get_property_list(&list);
	String hint;
	for (const PropertyInfo &info : list) {
		if (info.name == this->setting()) {
			hint = info.hint_string;
		}
	}
	EXPECT_EQ(hint, "DEFAULT,C,B,A");
	EXPECT_EQ(manager->get_server_name(2), "C");
}

TYPED_TEST(NavigationManagerTest, AnObjectOfAnotherClassIsDeletedNotLeaked) {
	using Manager = typename TypeParam::Manager;
	Manager *manager = Manager::get_singleton();
	manager->register_server("Wrong", callable_mp_static(&make_wrong));
	manager->set_default_server("Wrong", 5);
	wrong_alive = 0;
	EXPECT_EQ(manager->new_server("Wrong"), nullptr);
	EXPECT_EQ(manager->new_default_server(), nullptr);
	EXPECT_EQ(wrong_alive, 0);
}

TYPED_TEST(NavigationManagerTest, MisuseIsReported) {
	using Manager = typename TypeParam::Manager;
	const String var = TypeParam::server_var;
	struct Case {
		const char *what;
		void (*run)();
		String error;
	};
	const Case cases[] = {
	    {"name -1", [] { EXPECT_EQ(Manager::get_singleton()->get_server_name(-1), ""); }, "Index p_id = -1 is out of bounds (get_servers_count() = 0)."},
	    {"finalize nothing", [] { Manager::finalize_server(); }, "Parameter \"" + var + "\" is null."},
	    {"second manager", [] { Manager::initialize_server_manager(); }, "Condition \"singleton != nullptr\" is true."},
	    {"second server", [] { Manager::initialize_server(); Manager::initialize_server(); }, "Condition \"" + var + " != nullptr\" is true."},
	    {"missing default", [] { Manager::get_singleton()->set_default_server("Missing", 1); }, "Condition \"id == -1\" is true."},
	    {"finalize manager twice", [] { Manager::finalize_server(); Manager::finalize_server_manager(); Manager::finalize_server_manager(); }, "Parameter \"singleton\" is null."},
	};
	const String file = String("servers/navigation_") + TypeParam::dim + "/navigation_server_" + TypeParam::dim + ".cpp";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		c.run();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, u8(c.error));
		if (String(c.what) != "missing default") {
			EXPECT_EQ(capture.reports[0].file, u8(file));
		}
	}
	EXPECT_EQ(Manager::get_singleton(), nullptr);
}

// --- Path query holders ---

TYPED_TEST(NavigationServerTest, QueryParametersRoundTripThroughTheirProperties) {
	using Params = typename TypeParam::Params;
	Ref<Params> params = Ref<Params>::instantiate();
	const Variant any_vector = TypeParam::vec(1, 2);
	struct Case {
		const char *property;
		Variant initial;
		Variant set;
		Variant read_back;
	};
	const std::vector<Case> cases = {
	    {"navigation_layers", 1, 6, 6},
	    {"metadata_flags", 7, 2, 2},
	    {"path_search_max_polygons", 4096, -5, -5}, // kept: no limit
	    {"pathfinding_algorithm", 0, 3, 3},         // unknown values are kept
	    {"path_postprocessing", 0, 7, 7},
	    {"simplify_path", false, true, true},
	    {"map", RID(), RID::from_uint64(99), RID::from_uint64(99)},
	    {"start_position", typename TypeParam::Vec(), any_vector, any_vector},
	    {"target_position", typename TypeParam::Vec(), any_vector, any_vector},
	    {"simplify_epsilon", 0.0, 0.25, 0.25},
	    {"simplify_epsilon", 0.25, -1.0, 0.0}, // below zero means none
	    {"path_return_max_length", 0.0, -2.0, 0.0},
	    {"path_return_max_radius", 0.0, 1.5, 1.5},
	    {"path_search_max_distance", 0.0, -0.5, 0.0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.property);
		bool valid = false;
		EXPECT_EQ(params->get(c.property, &valid), c.initial);
		EXPECT_TRUE(valid);
		params->set(c.property, c.set, &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(params->get(c.property), c.read_back);
	}
	params->set_path_return_max_length(-0.0f);
	EXPECT_TRUE(std::signbit(params->get_path_return_max_length())); // -0.0 passes unchanged
}

TYPED_TEST(NavigationServerTest, QueryRegionListsKeepOrderAndDuplicates) {
	using Params = typename TypeParam::Params;
	Ref<Params> params = Ref<Params>::instantiate();
	TypedArray<RID> regions;
	for (uint64_t id : {3u, 8u, 3u, 5u}) {
		regions.push_back(RID::from_uint64(id));
	}
	params->set_included_regions(regions);
	TypedArray<RID> back = params->get_included_regions();
	EXPECT_EQ(back, regions);
	EXPECT_EQ(back.get_typed_builtin(), uint32_t(Variant::RID));
	back.push_back(RID::from_uint64(1)); // a new array each time
	EXPECT_EQ(params->get_included_regions().size(), 4);
	EXPECT_TRUE(params->get_excluded_regions().is_empty());
	params->set_included_regions(TypedArray<RID>());
	EXPECT_TRUE(params->get_included_region_list().is_empty());
}

TYPED_TEST(NavigationServerTest, QueryResultsShareTheirRidArrayAndResetKeepsLength) {
	using Result = typename TypeParam::Result;
	using Vec = typename TypeParam::Vec;
	Ref<Result> result = Ref<Result>::instantiate();
	EXPECT_EQ(result->get_path_rids().get_typed_builtin(), uint32_t(Variant::RID));
	EXPECT_EQ(result->get_path_length(), 0.0f);
	TypedArray<RID> held = result->get_path_rids();
	LocalVector<Vec> points;
	points.push_back(Vec());
	points.push_back(TypeParam::vec(1, 0));
	points.push_back(TypeParam::vec(1, 1));
	LocalVector<int32_t> types;
	types.push_back(Result::PATH_SEGMENT_TYPE_LINK);
	LocalVector<RID> rids;
	rids.push_back(RID::from_uint64(4));
	rids.push_back(RID::from_uint64(6));
	LocalVector<int64_t> owners;
	result->fill_from_query(points, types, rids, owners);
	EXPECT_EQ(result->get_path().size(), 3);
	EXPECT_EQ(result->get_path()[2], TypeParam::vec(1, 1));
	EXPECT_EQ(result->get_path_types().size(), 1);
	EXPECT_TRUE(result->get_path_owner_ids().is_empty());
	ASSERT_EQ(held.size(), 2); // the handle taken before sees the refill
	EXPECT_EQ(RID(held[1]), RID::from_uint64(6));

	Vector<Vec> copy = result->get_path();
	copy.write[0] = TypeParam::vec(9, 9);
	EXPECT_EQ(result->get_path()[0], Vec()); // copy on write

	result->set_path_length(12.5f);
	TypedArray<RID> callers;
	callers.push_back(RID::from_uint64(2));
	result->set_path_rids(callers);
	result->reset();
	EXPECT_EQ(result->get_path_length(), 12.5f);
	EXPECT_TRUE(result->get_path().is_empty());
	EXPECT_TRUE(result->get_path_types().is_empty());
	EXPECT_TRUE(callers.is_empty()); // the caller's array itself was emptied
}

static int callback_calls = 0;
static void count_callback() {
	callback_calls++;
}

TYPED_TEST(NavigationServerTest, TheDummyLeavesTheQueryResultAndNeverCallsBack) {
	typename TypeParam::Server *server = TypeParam::make_dummy();
	Ref<typename TypeParam::Params> params = Ref<typename TypeParam::Params>::instantiate();
	Ref<typename TypeParam::Result> result = Ref<typename TypeParam::Result>::instantiate();
	result->set_path_length(3.0f);
	callback_calls = 0;
	const Callable callback = callable_mp_static(&count_callback);
	server->query_path(params, result, callback);
	EXPECT_EQ(callback_calls, 0);
	EXPECT_EQ(result->get_path_length(), 3.0f);
	memdelete(server);
}

} // namespace test_navigation_servers
