#include "core/object/class_db.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace test_physics_hook_hashes {

// Records the hash each hook is looked up by; answers no override.
struct HashLog {
	static inline std::map<std::string, uint32_t> hashes;
	static void *by_hash(void *p_class, const StringName *p_name, uint32_t p_hash) {
		hashes[std::string(static_cast<const char *>(p_class)) + " " + u8(String(*p_name))] = p_hash;
		return nullptr;
	}
};

// "<class> <hook>" -> hash, from the independent python3 implementation.
static std::map<std::string, uint32_t> oracle() {
	std::map<std::string, uint32_t> expected;
	FILE *pipe = popen("python3 data/physics/hook_hashes.py", "r");
	if (pipe == nullptr) {
		return expected;
	}
	char cls[128], hook[128];
	unsigned long hash = 0;
	while (fscanf(pipe, "%127s %127s %lu", cls, hook, &hash) == 3) {
		expected[std::string(cls) + " " + hook] = uint32_t(hash);
	}
	pclose(pipe);
	return expected;
}

// Calls every bound method of p_interface on p_object, with each argument
// of its declared type (objects made from their class when it can be).
static void call_every_bound_method(Object *p_object, const char *p_interface) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_interface, &methods, true);
	for (const MethodInfo &method : methods) {
		std::vector<Variant> args;
		for (const PropertyInfo &argument : method.arguments) {
			Variant value;
			Callable::CallError ce;
			if (argument.type == Variant::OBJECT) {
				Object *made = ClassDB::instantiate(argument.class_name);
				value = made;
				if (made && !made->is_ref_counted()) {
					memdelete(made); // only RefCounted holders are used by these calls
					value = Variant();
				}
			} else {
				Variant::construct(argument.type, value, nullptr, 0, ce);
			}
			args.push_back(value);
		}
		std::vector<const Variant *> pointers;
		for (const Variant &arg : args) {
			pointers.push_back(&arg);
		}
		Callable::CallError ce;
		p_object->callp(method.name, pointers.data(), int(pointers.size()), ce);
	}
}

class PhysicsHookHashTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
		ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
		ClassDB::register_class<PhysicsServer2DExtension>(true);
		ClassDB::register_class<PhysicsServer3DExtension>(true);
		ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true);
		ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true);
		ClassDB::register_class<PhysicsTestMotionParameters2D>();
		ClassDB::register_class<PhysicsTestMotionResult2D>();
		ClassDB::register_class<PhysicsTestMotionParameters3D>();
		ClassDB::register_class<PhysicsTestMotionResult3D>();
	}
};

template <typename T>
void drive(const char *p_class, const char *p_interface, int p_minimum_hooks) {
	ObjectExtension record;
	record.class_userdata = const_cast<char *>(p_class);
	record.get_virtual_by_hash = &HashLog::by_hash;
	T object;
	object._set_extension(&record, nullptr);
	const size_t before = HashLog::hashes.size();
	call_every_bound_method(&object, p_interface);
	if constexpr (std::is_base_of_v<PhysicsServer2D, T> || std::is_base_of_v<PhysicsServer3D, T>) {
		List<RID> exceptions;
		object.body_get_collision_exceptions(RID(), &exceptions);
		typename T::MotionParameters parameters;
		object.body_test_motion(RID(), parameters, nullptr);
		object.step(0.016f);
	}
	EXPECT_GE(int(HashLog::hashes.size() - before), p_minimum_hooks) << p_class;
	object._set_extension(nullptr, nullptr);
}

TEST_F(PhysicsHookHashTest, EveryHookDescriptionHashesAsThePythonOracle) {
	const std::map<std::string, uint32_t> expected = oracle();
	ASSERT_EQ(expected.size(), 442u) << "python3 oracle did not run";
	HashLog::hashes.clear();
	ErrorCapture capture; // missing-hook reports are expected here
	drive<PhysicsServer2DExtension>("PhysicsServer2DExtension", "PhysicsServer2D", 121);
	drive<PhysicsServer3DExtension>("PhysicsServer3DExtension", "PhysicsServer3D", 177);
	drive<PhysicsDirectBodyState2DExtension>("PhysicsDirectBodyState2DExtension", "PhysicsDirectBodyState2D", 48);
	drive<PhysicsDirectBodyState3DExtension>("PhysicsDirectBodyState3DExtension", "PhysicsDirectBodyState3D", 50);

	ObjectExtension record;
	record.get_virtual_by_hash = &HashLog::by_hash;
	PhysicsDirectSpaceState2DExtension space_2d;
	record.class_userdata = const_cast<char *>("PhysicsDirectSpaceState2DExtension");
	space_2d._set_extension(&record, nullptr);
	PhysicsDirectSpaceState2D::ShapeParameters shape_2d;
	real_t safe = 0, unsafe = 0;
	int count = 0;
	PhysicsDirectSpaceState2D::RayResult ray_2d;
	space_2d.intersect_ray(PhysicsDirectSpaceState2D::RayParameters(), ray_2d);
	space_2d.intersect_point(PhysicsDirectSpaceState2D::PointParameters(), nullptr, 0);
	space_2d.intersect_shape(shape_2d, nullptr, 0);
	space_2d.cast_motion(shape_2d, safe, unsafe);
	space_2d.collide_shape(shape_2d, nullptr, 0, count);
	space_2d.rest_info(shape_2d, nullptr);
	space_2d._set_extension(nullptr, nullptr);

	PhysicsDirectSpaceState3DExtension space_3d;
	ObjectExtension record_3d;
	record_3d.get_virtual_by_hash = &HashLog::by_hash;
	record_3d.class_userdata = const_cast<char *>("PhysicsDirectSpaceState3DExtension");
	space_3d._set_extension(&record_3d, nullptr);
	PhysicsDirectSpaceState3D::ShapeParameters shape_3d;
	PhysicsDirectSpaceState3D::RayResult ray_3d;
	space_3d.intersect_ray(PhysicsDirectSpaceState3D::RayParameters(), ray_3d);
	space_3d.intersect_point(PhysicsDirectSpaceState3D::PointParameters(), nullptr, 0);
	space_3d.intersect_shape(shape_3d, nullptr, 0);
	space_3d.cast_motion(shape_3d, safe, unsafe);
	space_3d.collide_shape(shape_3d, nullptr, 0, count);
	space_3d.rest_info(shape_3d, nullptr);
	space_3d._set_extension(nullptr, nullptr);

	int compared = 0;
	for (const auto &[hook, hash] : HashLog::hashes) {
		auto found = expected.find(hook);
		if (found == expected.end()) {
			ADD_FAILURE() << "no oracle entry for " << hook;
			continue;
		}
		EXPECT_EQ(hash, found->second) << hook;
		compared++;
	}
	EXPECT_GE(compared, 121 + 177 + 48 + 50 + 12);
}

} // namespace test_physics_hook_hashes
