#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_physics_server_manager {

// The 2D and 3D managers follow one set of rules; each test runs on both.
template <int D>
struct Dim;
template <>
struct Dim<2> {
	typedef PhysicsServer2DManager Manager;
	typedef PhysicsServer2D Server;
	typedef PhysicsServer2DDummy Dummy;
	static constexpr const char *setting = "physics/2d/physics_engine";
};
template <>
struct Dim<3> {
	typedef PhysicsServer3DManager Manager;
	typedef PhysicsServer3D Server;
	typedef PhysicsServer3DDummy Dummy;
	static constexpr const char *setting = "physics/3d/physics_engine";
};

static int created = 0;
static ObjectID last_stray;

template <int D>
Object *make_dummy() {
	created++;
	return memnew(typename Dim<D>::Dummy);
}

// A creator that answers an object of the wrong class.
static Object *make_stray() {
	created++;
	Object *stray = memnew(Object);
	last_stray = stray->get_instance_id();
	return stray;
}

static Object *make_nothing() {
	created++;
	return nullptr;
}

template <typename T>
class PhysicsServerManagerTest : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;
	typename T::Manager manager;

	void SetUp() override {
		created = 0;
		// As the server registration defines it before any server registers.
		define_setting(PropertyInfo(Variant::STRING, T::setting, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}

	String hint() {
		List<PropertyInfo> list;
		settings.get_property_list(&list);
		for (const PropertyInfo &info : list) {
			if (info.name == T::setting) {
				return info.hint_string;
			}
		}
		return String();
	}

	// Deletes what the manager made; a live server is not the test's concern.
	void dispose(typename T::Server *p_server) {
		if (p_server) {
			memdelete(p_server);
		}
	}
};

typedef testing::Types<Dim<2>, Dim<3>> Dims;
TYPED_TEST_SUITE(PhysicsServerManagerTest, Dims);

TYPED_TEST(PhysicsServerManagerTest, ChoicesListTheLastRegisteredFirst) {
	constexpr int D = std::is_same_v<TypeParam, Dim<2>> ? 2 : 3;
	this->manager.register_server("Dummy", callable_mp_static(&make_dummy<D>));
	this->manager.register_server("VantorPhysics", callable_mp_static(&make_dummy<D>));
	EXPECT_EQ(u8(this->hint()), "DEFAULT,VantorPhysics,Dummy");
	EXPECT_EQ(this->manager.get_servers_count(), 2);
	EXPECT_EQ(u8(this->manager.get_server_name(1)), "VantorPhysics");
}

TYPED_TEST(PhysicsServerManagerTest, RegisteringANameTwiceReportsOnceAndKeepsOneEntry) {
	constexpr int D = std::is_same_v<TypeParam, Dim<2>> ? 2 : 3;
	ErrorCapture capture;
	this->manager.register_server("A", callable_mp_static(&make_dummy<D>));
	this->manager.register_server("A", callable_mp_static(&make_dummy<D>));
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"find_server_id(p_name) != -1\" is true."});
	EXPECT_EQ(this->manager.get_servers_count(), 1);
	EXPECT_EQ(u8(this->hint()), "DEFAULT,A");
}

// Priorities: the stored one starts at -1, a tie keeps the earlier default.
TYPED_TEST(PhysicsServerManagerTest, DefaultFollowsStrictlyHigherPriority) {
	constexpr int D = std::is_same_v<TypeParam, Dim<2>> ? 2 : 3;
	struct Step {
		const char *name;
		int priority;
		int expected_default; // index, -1 for none
	};
	const Step steps[] = {
	    {"A", -1, -1}, // never beats the initial -1
	    {"A", 5, 0},
	    {"B", 5, 0}, // a tie keeps A
	    {"B", 6, 1},
	    {"A", 0, 1},
	};
	this->manager.register_server("A", callable_mp_static(&make_dummy<D>));
	this->manager.register_server("B", callable_mp_static(&make_dummy<D>));
	for (const Step &step : steps) {
		SCOPED_TRACE(std::string(step.name) + " at " + std::to_string(step.priority));
		this->manager.set_default_server(step.name, step.priority);
		created = 0;
		typename TypeParam::Server *server = this->manager.new_default_server();
		EXPECT_EQ(server != nullptr, step.expected_default != -1);
		EXPECT_EQ(created, step.expected_default != -1 ? 1 : 0);
		this->dispose(server);
	}
	ErrorCapture capture;
	this->manager.set_default_server("C", 100);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"id == -1\" is true."});
}

TYPED_TEST(PhysicsServerManagerTest, NamesAreExactAndDefaultIsNotAName) {
	constexpr int D = std::is_same_v<TypeParam, Dim<2>> ? 2 : 3;
	this->manager.register_server("Dummy", callable_mp_static(&make_dummy<D>));
	this->manager.set_default_server("Dummy", 0);
	ErrorCapture capture;
	struct Case {
		const char *name;
		bool found;
	};
	const Case cases[] = {{"Dummy", true}, {"dummy", false}, {"DEFAULT", false}, {"", false}, {"Dummy ", false}};
	for (const Case &c : cases) {
		typename TypeParam::Server *server = this->manager.new_server(c.name);
		EXPECT_EQ(server != nullptr, c.found) << c.name;
		if (server) {
			EXPECT_NE(Object::cast_to<typename TypeParam::Dummy>(server), nullptr);
		}
		this->dispose(server);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TYPED_TEST(PhysicsServerManagerTest, CreatorsAnsweringNothingUsableGiveNull) {
	this->manager.register_server("Stray", callable_mp_static(&make_stray));
	this->manager.register_server("Nothing", callable_mp_static(&make_nothing));
	ErrorCapture capture;
	EXPECT_EQ(this->manager.new_server("Stray"), nullptr);
	// The object of the wrong class is not leaked.
	EXPECT_EQ(ObjectDB::get_instance(last_stray), nullptr);
	EXPECT_EQ(this->manager.new_server("Nothing"), nullptr);
	EXPECT_EQ(created, 2);
	EXPECT_EQ(capture.count(), 0u);
}

TYPED_TEST(PhysicsServerManagerTest, FailingCreatorCallIsReported) {
	// A callable whose object is gone cannot be called.
	Object *gone = memnew(Object);
	const Callable callable(gone, "free");
	memdelete(gone);
	this->manager.register_server("Broken", callable);
	ErrorCapture capture;
	EXPECT_EQ(this->manager.new_server("Broken"), nullptr);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr"});
}

TYPED_TEST(PhysicsServerManagerTest, OnlyTheLiveManagerClearsTheSingleton) {
	EXPECT_EQ(TypeParam::Manager::get_singleton(), &this->manager);
	typename TypeParam::Manager *second = memnew(typename TypeParam::Manager);
	EXPECT_EQ(TypeParam::Manager::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(TypeParam::Manager::get_singleton(), nullptr);
}

// --- Settings defined by constructing a server ---

class PhysicsServerSettingsTest : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;

	PropertyInfo info(const String &p_key) {
		List<PropertyInfo> list;
		settings.get_property_list(&list);
		for (const PropertyInfo &entry : list) {
			if (entry.name == p_key) {
				return entry;
			}
		}
		ADD_FAILURE() << "no setting " << u8(p_key);
		return PropertyInfo();
	}
};

TEST_F(PhysicsServerSettingsTest, ConstructingAServerDefinesItsSettings) {
	settings.set_setting("physics/2d/default_gravity", 400.0); // as a project would
	PhysicsServer2DDummy server_2d;
	PhysicsServer3DDummy server_3d;
	struct Case {
		const char *key;
		Variant value;
		Variant::Type type;
		const char *hint;
		bool basic;
	};
	const Case cases[] = {
	    {"physics/2d/default_gravity", 400.0, Variant::FLOAT, "-4096,4096,0.001,or_less,or_greater,suffix:px/s\u00b2", true},
	    {"physics/2d/default_gravity_vector", Vector2(0, 1), Variant::VECTOR2, "-10,10,0.001,or_less,or_greater", true},
	    {"physics/2d/default_angular_damp", 1.0, Variant::FLOAT, "-1,100,0.001,or_greater", false},
	    {"physics/2d/sleep_threshold_angular", 0.13962634015954636, Variant::FLOAT, "0,90,0.1,radians_as_degrees", false},
	    {"physics/2d/time_before_sleep", 0.5, Variant::FLOAT, "0,5,0.01,or_greater,suffix:s", false},
	    {"physics/2d/solver/solver_iterations", int64_t(16), Variant::INT, "1,32,1,or_greater", false},
	    {"physics/2d/solver/default_constraint_bias", 0.2, Variant::FLOAT, "0,1,0.01", false},
	    {"physics/3d/default_gravity", 9.8, Variant::FLOAT, "-32,32,0.001,or_less,or_greater,suffix:m/s\u00b2", true},
	    {"physics/3d/default_gravity_vector", Vector3(0, -1, 0), Variant::VECTOR3, "-10,10,0.001,or_less,or_greater", true},
	    {"physics/3d/default_angular_damp", 0.1, Variant::FLOAT, "0,100,0.001,or_greater", false},
	    {"physics/3d/solver/contact_recycle_radius", 0.01, Variant::FLOAT, "0,0.1,0.001,or_greater", false},
	    {"physics/3d/solver/solver_iterations", int64_t(16), Variant::INT, "1,32,1,or_greater", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		const Variant value = settings.get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.type);
		EXPECT_EQ(value, c.value);
		const PropertyInfo property = info(c.key);
		EXPECT_EQ(property.hint, PROPERTY_HINT_RANGE);
		EXPECT_EQ(property.hint_string, String::utf8(c.hint));
		EXPECT_EQ((property.usage & ProjectSettings::USAGE_EDITOR_BASIC_SETTING) != 0, c.basic);
	}
	EXPECT_FALSE(settings.has_setting("physics/3d/solver/default_constraint_bias"));
}

} // namespace test_physics_server_manager
