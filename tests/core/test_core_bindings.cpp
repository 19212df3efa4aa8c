#include "core/config/engine.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/register_core_types.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_core_bindings {

// What scripts and extensions call on the small core classes by name.
TEST(CoreBindingsTest, CoreClassesBindTheirScriptMethods) {
	Engine engine;
	register_core_types();
	const struct {
		const char *class_name;
		const char *method;
		int arguments;
		bool is_const;
	} bindings[] = {
	    {"WeakRef", "get_ref", 0, true},
	    {"OptimizedTranslation", "generate", 1, false},
	    {"TriangleMesh", "create_from_faces", 1, false},
	    {"TriangleMesh", "get_faces", 0, true},
	    {"TriangleMesh", "intersect_segment", 2, true},
	    {"TriangleMesh", "intersect_ray", 2, true},
	    {"PackedDataContainerRef", "size", 0, true},
	    {"PackedDataContainerRef", "_iter_init", 1, false},
	    {"PackedDataContainerRef", "_iter_get", 1, false},
	    {"PackedDataContainerRef", "_iter_next", 1, false},
	    {"ImageFormatLoaderExtension", "add_format_loader", 0, false},
	    {"ImageFormatLoaderExtension", "remove_format_loader", 0, false},
	};
	for (const auto &b : bindings) {
		SCOPED_TRACE((String(b.class_name) + "." + b.method).utf8().get_data());
		MethodBind *method = ClassDB::get_method(b.class_name, b.method);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_instance_class(), StringName(b.class_name));
		EXPECT_EQ(method->get_argument_count(), b.arguments);
		EXPECT_EQ(method->get_default_argument_count(), 0);
		EXPECT_EQ(method->is_const(), b.is_const);
	}
	unregister_core_types();
}

TEST(CoreBindingsTest, TriangleMeshAnswersScriptCalls) {
	Engine engine;
	register_core_types();
	Ref<TriangleMesh> mesh(Object::cast_to<TriangleMesh>(ClassDB::instantiate("TriangleMesh")));
	ASSERT_TRUE(mesh.is_valid());
	const PackedVector3Array faces = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
	Callable::CallError ce;
	const Variant faces_arg = faces;
	const Variant *create_args[] = {&faces_arg};
	EXPECT_EQ(mesh->callp("create_from_faces", create_args, 1, ce), Variant(true));
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(mesh->callp("get_faces", nullptr, 0, ce), faces_arg);

	const struct {
		Vector3 from, dir;
		bool hit;
	} rays[] = {
	    {Vector3(0.2, 1, 0.2), Vector3(0, -1, 0), true},
	    {Vector3(0.9, 1, 0.9), Vector3(0, -1, 0), false},
	    {Vector3(0.2, 1, 0.2), Vector3(0, 1, 0), false},
	};
	for (const auto &r : rays) {
		const Variant from = r.from, dir = r.dir;
		const Variant *ray_args[] = {&from, &dir};
		const Dictionary result = mesh->callp("intersect_ray", ray_args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(!result.is_empty(), r.hit) << String(Variant(r.from)).utf8().get_data();
		if (r.hit) {
			EXPECT_TRUE(Vector3(result["position"]).is_equal_approx(Vector3(0.2, 0, 0.2)));
		}
	}
	mesh.unref();
	unregister_core_types();
}

} // namespace test_core_bindings
