#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering/rendering_server.h"
#include "servers/text/text_server.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_register_server_types {

class FeatureRenderingServer : public RenderingServer {
	VNCLASS(FeatureRenderingServer, RenderingServer);

public:
	bool has_os_feature(const String &p_feature) const override { return p_feature == "s3tc"; }
};

// What start-up has made by the "Servers" stage: OS, engine, settings and
// the text, physics and navigation managers.
class ServerRegistrationTest : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;
	TextServerManager text_servers;
	PhysicsServer2DManager physics_2d;
	PhysicsServer3DManager physics_3d;
	NavigationServer2DManager navigation_2d;
	NavigationServer3DManager navigation_3d;

	PropertyInfo setting_info(const String &p_key) {
		List<PropertyInfo> list;
		settings.get_property_list(&list);
		for (const PropertyInfo &info : list) {
			if (info.name == p_key) {
				return info;
			}
		}
		ADD_FAILURE() << "no setting " << u8(p_key);
		return PropertyInfo();
	}
};

TEST_F(ServerRegistrationTest, EngineChoiceSettingsListDefaultAndDummy) {
	settings.set_setting("physics/3d/physics_engine", "Dummy"); // as a project would
	register_server_classes();
	struct Case {
		const char *key;
		const char *value;
	};
	const Case cases[] = {
	    {"navigation/2d/navigation_engine", "DEFAULT"},
	    {"physics/2d/physics_engine", "DEFAULT"},
	    {"navigation/3d/navigation_engine", "DEFAULT"},
	    {"physics/3d/physics_engine", "Dummy"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(settings.get_setting(c.key), Variant(c.value));
		const PropertyInfo info = setting_info(c.key);
		EXPECT_EQ(info.type, Variant::STRING);
		EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
		EXPECT_EQ(u8(info.hint_string), "DEFAULT,Dummy");
		EXPECT_NE(info.usage & ProjectSettings::USAGE_RESTART_IF_CHANGED, 0u);
		EXPECT_NE(info.usage & ProjectSettings::USAGE_EDITOR_BASIC_SETTING, 0u);
	}
	// A later server is listed first among the choices.
	physics_2d.register_server("Fast", callable_mp_static(&make_dummy_physics_server_2d));
	EXPECT_EQ(u8(setting_info("physics/2d/physics_engine").hint_string), "DEFAULT,Fast,Dummy");
}

TEST_F(ServerRegistrationTest, DummyIsChosenByNameAndNeverByDefault) {
	register_server_classes();
	EXPECT_EQ(physics_2d.new_default_server(), nullptr);
	EXPECT_EQ(physics_3d.new_default_server(), nullptr);
	EXPECT_EQ(navigation_2d.new_default_server(), nullptr);
	EXPECT_EQ(physics_2d.new_server("DEFAULT"), nullptr);
	PhysicsServer2D *server_2d = physics_2d.new_server("Dummy");
	ASSERT_NE(server_2d, nullptr);
	EXPECT_NE(Object::cast_to<PhysicsServer2DDummy>(server_2d), nullptr);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), server_2d);
	memdelete(server_2d);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	PhysicsServer3D *server_3d = physics_3d.new_server("Dummy");
	EXPECT_NE(Object::cast_to<PhysicsServer3DDummy>(server_3d), nullptr);
	memdelete(server_3d);
	NavigationServer3D *navigation = navigation_3d.new_server("Dummy");
	EXPECT_NE(Object::cast_to<NavigationServer3DDummy>(navigation), nullptr);
	memdelete(navigation);
}

static int other_servers_made = 0;
static PhysicsServer2D *make_other_server() {
	other_servers_made++;
	return memnew(PhysicsServer2DDummy);
}

TEST_F(ServerRegistrationTest, TheHighestPriorityServerIsTheDefault) {
	register_server_classes();
	physics_2d.register_server("Other", callable_mp_static(&make_other_server));
	physics_2d.set_default_server("Other", 2);
	physics_2d.set_default_server("Dummy", 1); // lower: ignored
	ErrorCapture capture;
	physics_2d.set_default_server("Missing", 9);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"id == -1\" is true.");
	PhysicsServer2D *server = physics_2d.new_default_server();
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(other_servers_made, 1);
	memdelete(server);
	EXPECT_EQ(physics_2d.get_server_name(1), "Other");
}

TEST_F(ServerRegistrationTest, ASecondServerOfTheSameNameIsRefused) {
	register_server_classes();
	ErrorCapture capture;
	physics_3d.register_server("Dummy", callable_mp_static(&make_dummy_physics_server_3d));
	navigation_2d.register_server("Dummy", callable_mp_static(&make_dummy_navigation_server_2d));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"find_server_id(p_name) != -1\" is true.");
	EXPECT_EQ(capture.reports[0].function, "register_server");
	EXPECT_EQ(capture.reports[0].file, "servers/physics_3d/physics_server_3d.cpp");
	EXPECT_EQ(capture.reports[1].file, "servers/navigation_2d/navigation_server_2d.cpp");
	EXPECT_EQ(physics_3d.get_servers_count(), 1);
	EXPECT_EQ(u8(setting_info("physics/3d/physics_engine").hint_string), "DEFAULT,Dummy");
}

TEST_F(ServerRegistrationTest, ClassesAndNativeStructuresAreRecorded) {
	register_server_classes();
	struct Case {
		const char *name;
		const char *parent;
		bool instantiable;
	};
	const Case cases[] = {
	    {"TextServerManager", "Object", true},
	    {"TextServer", "RefCounted", false},
	    {"TextServerExtension", "TextServer", true},
	    {"TextServerDummy", "TextServerExtension", true},
	    {"DisplayServer", "Object", false},
	    {"RenderingServer", "Object", false},
	    {"AudioServer", "Object", true},
	    {"AudioEffectHighShelfFilter", "AudioEffectFilter", true},
	    {"AudioBusLayout", "Resource", true},
	    {"PhysicsServer2DManager", "Object", true},
	    {"PhysicsServer2D", "Object", false},
	    {"PhysicsDirectBodyState2D", "Object", false},
	    {"PhysicsServer3D", "Object", false},
	    {"PhysicsDirectSpaceState3D", "Object", false},
	    {"NavigationServer2DManager", "Object", true},
	    {"NavigationServer3D", "Object", false},
	    {"AudioStreamRandomizer", "AudioStream", true},
	    {"XRInterface", "RefCounted", false},
	    {"XRTracker", "RefCounted", false},
	    {"XRPositionalTracker", "XRTracker", true},
	    {"XRPose", "RefCounted", true},
	    {"XRServer", "Object", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(ClassDB::class_exists(c.name));
		EXPECT_EQ(ClassDB::get_parent_class(c.name), StringName(c.parent));
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.instantiable);
	}
	struct Struct {
		const char *name;
		uint64_t size;
	};
	const Struct structs[] = {
	    {"PhysicsServer2DExtensionRayResult", 48},
	    {"PhysicsServer2DExtensionShapeResult", 32},
	    {"PhysicsServer2DExtensionShapeRestInfo", 48},
	    {"PhysicsServer2DExtensionMotionResult", 80},
	    {"PhysicsServer3DExtensionRayResult", 56},
	    {"PhysicsServer3DExtensionShapeResult", 32},
	    {"PhysicsServer3DExtensionShapeRestInfo", 56},
	    {"PhysicsServer3DExtensionMotionCollision", 80},
	    {"PhysicsServer3DExtensionMotionResult", 2608},
	    {"Glyph", sizeof(Glyph)},
	};
	for (const Struct &s : structs) {
		SCOPED_TRACE(s.name);
		EXPECT_EQ(ClassDB::get_native_struct_size(s.name), s.size);
	}
	EXPECT_NE(u8(ClassDB::get_native_struct_code("PhysicsServer3DExtensionMotionResult")).find("PhysicsServer3DExtensionMotionCollision collisions[32]"), std::string::npos);
	// A dummy made by name is all three text server classes at once.
	Object *dummy = ClassDB::instantiate("TextServerDummy");
	ASSERT_NE(dummy, nullptr);
	EXPECT_TRUE(dummy->is_class("TextServerExtension"));
	EXPECT_TRUE(dummy->is_class("TextServer"));
	Ref<TextServer> hold(Object::cast_to<TextServer>(dummy));
	EXPECT_EQ(u8(hold->get_name()), "Dummy");
}

TEST_F(ServerRegistrationTest, ManagersAreEngineSingletonsUnderTheirOwnNames) {
	register_server_classes();
	struct Case {
		const char *name;
		Object *object;
	};
	const Case cases[] = {
	    {"TextServerManager", &text_servers},
	    {"NavigationServer2DManager", &navigation_2d},
	    {"PhysicsServer2DManager", &physics_2d},
	    {"NavigationServer3DManager", &navigation_3d},
	    {"PhysicsServer3DManager", &physics_3d},
	};
	List<Engine::Singleton> singletons;
	engine.get_singletons(&singletons);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(engine.get_singleton_object(c.name), c.object);
		bool found = false;
		for (const Engine::Singleton &s : singletons) {
			if (s.name == StringName(c.name)) {
				found = true;
				EXPECT_EQ(s.class_name, StringName(c.name));
			}
		}
		EXPECT_TRUE(found);
	}
}

TEST_F(ServerRegistrationTest, ServerFeaturesComeFromTheRenderingServerOnceItExists) {
	register_server_classes();
	EXPECT_FALSE(os.has_feature("s3tc"));
	{
		FeatureRenderingServer rendering;
		EXPECT_TRUE(os.has_feature("s3tc"));
		EXPECT_FALSE(os.has_feature("etc2"));
	}
	EXPECT_FALSE(os.has_feature("s3tc"));
}

TEST_F(ServerRegistrationTest, ServerSingletonsNameTheLiveServersOnce) {
	register_server_classes();
	PhysicsServer3D *physics = physics_3d.new_server("Dummy");
	add_server_singletons();
	EXPECT_EQ(engine.get_singleton_object("PhysicsServer3D"), physics);
	EXPECT_TRUE(engine.has_singleton("DisplayServer"));
	ErrorCapture capture;
	add_server_singletons();
	const char *names[] = {"AudioServer", "DisplayServer", "RenderingServer", "NavigationServer2D", "NavigationServer3D", "PhysicsServer2D", "PhysicsServer3D", "XRServer"};
	ASSERT_EQ(capture.count(), std::size(names));
	for (size_t i = 0; i < std::size(names); i++) {
		EXPECT_EQ(capture.reports[i].message, std::string("Can't register singleton '") + names[i] + "' because it already exists.");
	}
	EXPECT_EQ(engine.get_singleton_object("PhysicsServer3D"), physics);
	memdelete(physics);
}

} // namespace test_register_server_types
