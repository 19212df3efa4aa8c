#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_dummy_mesh_storage {

using RendererDummy::MeshStorage;

TEST(DummyMeshStorageTest, MultimeshesKeepTheirLastBuffer) {
	MeshStorage storage;
	RID multimesh = storage.multimesh_allocate();
	storage.multimesh_initialize(multimesh);
	Vector<float> buffer;
	for (int i = 0; i < 24; i++) {
		buffer.push_back(float(i) * 0.5f);
	}
	storage.multimesh_set_buffer(multimesh, buffer);
	EXPECT_EQ(to_std(storage.multimesh_get_buffer(multimesh)), to_std(buffer));
	storage.multimesh_set_buffer(multimesh, Vector<float>());
	EXPECT_TRUE(storage.multimesh_get_buffer(multimesh).is_empty());
	RID mesh = storage.mesh_allocate();
	storage.mesh_initialize(mesh);
	ErrorCapture capture;
	storage.multimesh_set_buffer(mesh, buffer); // a mesh is no multimesh
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"multimesh\" is null.");
	storage.multimesh_free(multimesh);
	storage.mesh_free(mesh);
	storage.mesh_free(mesh);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Parameter \"mesh\" is null.");
}

TEST(DummyMeshStorageTest, UtilitiesClassifyAndFreeMeshesAndMultimeshes) {
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage light_storage;
	MeshStorage storage;
	RID mesh = storage.mesh_allocate();
	storage.mesh_initialize(mesh);
	RID multimesh = storage.multimesh_allocate();
	storage.multimesh_initialize(multimesh);
	EXPECT_EQ(utilities.get_base_type(mesh), RenderingServer::INSTANCE_MESH);
	EXPECT_EQ(utilities.get_base_type(multimesh), RenderingServer::INSTANCE_MULTIMESH);
	EXPECT_TRUE(utilities.free(mesh));
	EXPECT_FALSE(utilities.free(mesh));
	EXPECT_TRUE(utilities.free(multimesh));
	EXPECT_FALSE(storage.owns_multimesh(multimesh));
}

TEST(DummySceneRendererTest, GeometryInstancesOnlyForGeometryAndFreedOnce) {
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage light_storage;
	MeshStorage storage;
	RasterizerSceneDummy scene;
	RID mesh = storage.mesh_allocate();
	storage.mesh_initialize(mesh);
	RID lightmap = light_storage.lightmap_allocate();
	light_storage.lightmap_initialize(lightmap);

	RenderGeometryInstance *instance = scene.geometry_instance_create(mesh);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(instance->get_transform(), Transform3D());
	EXPECT_EQ(instance->get_aabb(), AABB());
	for (RID base : {RID(), lightmap}) {
		ErrorCapture capture;
		EXPECT_EQ(scene.geometry_instance_create(base), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK)\" is true. Returning: nullptr");
	}
	// Freed records are reused.
	scene.geometry_instance_free(instance);
	RenderGeometryInstance *again = scene.geometry_instance_create(mesh);
	EXPECT_EQ(again, instance);

	// Null, a foreign instance and a second free are refused and leave the
	// pool whole: two creations still give two distinct records.
	RasterizerSceneDummy::GeometryInstanceDummy foreign;
	struct Case {
		const char *name;
		RenderGeometryInstance *instance;
		const char *error;
	};
	scene.geometry_instance_free(again);
	const Case cases[] = {
	    {"null", nullptr, "Parameter \"ginstance\" is null."},
	    {"foreign", &foreign, "Condition \"!live_instances.has(ginstance)\" is true."},
	    {"already freed", again, "Condition \"!live_instances.has(ginstance)\" is true."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		scene.geometry_instance_free(c.instance);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
	}
	RenderGeometryInstance *first = scene.geometry_instance_create(mesh);
	RenderGeometryInstance *second = scene.geometry_instance_create(mesh);
	EXPECT_NE(first, second);
	EXPECT_NE(second, &foreign);
	EXPECT_EQ(scene.get_live_instance_count(), 2u);
	scene.geometry_instance_free(first);
	scene.geometry_instance_free(second);
	light_storage.lightmap_free(lightmap);
	storage.mesh_free(mesh);
}

} // namespace test_dummy_mesh_storage
