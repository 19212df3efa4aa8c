#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_rasterizer_dummy {

TEST(RasterizerDummyTest, FramesCountFromOneAndStepsAddUp) {
	RasterizerDummy rasterizer;
	EXPECT_EQ(rasterizer.get_frame_number(), 1u);
	EXPECT_EQ(rasterizer.get_frame_delta_time(), 0.0);
	EXPECT_EQ(rasterizer.get_total_time(), 0.0);
	rasterizer.begin_frame(0.5);
	rasterizer.begin_frame(0.25);
	EXPECT_EQ(rasterizer.get_frame_number(), 3u);
	EXPECT_EQ(rasterizer.get_frame_delta_time(), 0.25);
	EXPECT_EQ(rasterizer.get_total_time(), 0.75);
}

TEST(RasterizerDummyTest, OwnsTheStoragesAndTheirSingletons) {
	{
		RasterizerDummy rasterizer;
		EXPECT_EQ(RendererDummy::Utilities::get_singleton(), rasterizer.get_utilities());
		EXPECT_EQ(RendererDummy::LightStorage::get_singleton(), rasterizer.get_light_storage());
		EXPECT_EQ(RendererDummy::MaterialStorage::get_singleton(), rasterizer.get_material_storage());
		EXPECT_EQ(RendererDummy::MeshStorage::get_singleton(), rasterizer.get_mesh_storage());
		EXPECT_EQ(RendererDummy::TextureStorage::get_singleton(), rasterizer.get_texture_storage());
		// A mesh made through the renderer gets a geometry instance.
		RID mesh = rasterizer.get_mesh_storage()->mesh_allocate();
		rasterizer.get_mesh_storage()->mesh_initialize(mesh);
		RenderGeometryInstance *instance = rasterizer.get_scene()->geometry_instance_create(mesh);
		EXPECT_NE(instance, nullptr);
		rasterizer.get_scene()->geometry_instance_free(instance);
		EXPECT_TRUE(rasterizer.get_utilities()->free(mesh));
	}
	EXPECT_EQ(RendererDummy::Utilities::get_singleton(), nullptr);
	EXPECT_EQ(RendererDummy::LightStorage::get_singleton(), nullptr);
	EXPECT_EQ(RendererDummy::MaterialStorage::get_singleton(), nullptr);
	EXPECT_EQ(RendererDummy::MeshStorage::get_singleton(), nullptr);
	EXPECT_EQ(RendererDummy::TextureStorage::get_singleton(), nullptr);
}

} // namespace test_rasterizer_dummy

namespace test_dummy_particles_storage {

TEST(DummyParticlesStorageTest, HandsOutNothingAndAnswersNeutrally) {
	RendererDummy::ParticlesStorage storage;
	const RID any = RID::from_uint64(0x900000004);
	ErrorCapture capture;
	EXPECT_TRUE(storage.particles_allocate().is_null());
	storage.particles_initialize(any);
	EXPECT_FALSE(storage.particles_get_emitting(any));
	EXPECT_TRUE(storage.particles_get_process_material(any).is_null());
	EXPECT_FALSE(storage.particles_is_inactive(any));
	EXPECT_EQ(storage.particles_get_current_aabb(any), AABB());
	EXPECT_EQ(storage.particles_get_aabb(any), AABB());
	EXPECT_EQ(storage.particles_get_draw_passes(any), 0);
	EXPECT_TRUE(storage.particles_get_draw_pass_mesh(any, 2).is_null());
	EXPECT_TRUE(storage.particles_collision_allocate().is_null());
	EXPECT_EQ(storage.particles_collision_get_aabb(any), AABB());
	EXPECT_FALSE(storage.particles_collision_is_heightfield(any));
	EXPECT_EQ(storage.particles_collision_get_height_field_mask(any), 0u);
	EXPECT_EQ(storage.particles_collision_get_cull_mask(any), 0u);
	EXPECT_TRUE(storage.particles_collision_instance_create(any).is_null());
	storage.particles_free(any);
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace test_dummy_particles_storage
