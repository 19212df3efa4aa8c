#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/rendering/storage/compositor_storage.h"
#include "servers/rendering/storage/environment_storage.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_renderer_scene_storages {

TEST(CameraAttributesStorageTest, NewRecordsHoldTheDefaultsAndBadHandlesReport) {
	RendererCameraAttributes storage;
	RID attributes = storage.camera_attributes_allocate();
	storage.camera_attributes_initialize(attributes);

	const struct {
		const char *name;
		float (RendererCameraAttributes::*getter)(RID) const;
		float fresh;
		float invalid;
	} cases[] = {
	    {"far distance", &RendererCameraAttributes::camera_attributes_get_dof_far_distance, 10.0f, 0.0f},
	    {"far transition", &RendererCameraAttributes::camera_attributes_get_dof_far_transition, 5.0f, 0.0f},
	    {"near distance", &RendererCameraAttributes::camera_attributes_get_dof_near_distance, 2.0f, 0.0f},
	    {"near transition", &RendererCameraAttributes::camera_attributes_get_dof_near_transition, 1.0f, 0.0f},
	    {"blur amount", &RendererCameraAttributes::camera_attributes_get_dof_blur_amount, 0.1f, 0.0f},
	    {"normalization", &RendererCameraAttributes::camera_attributes_get_exposure_normalization_factor, 1.0f, 1.0f},
	    {"min sensitivity", &RendererCameraAttributes::camera_attributes_get_auto_exposure_min_sensitivity, 50.0f, 0.0f},
	    {"max sensitivity", &RendererCameraAttributes::camera_attributes_get_auto_exposure_max_sensitivity, 800.0f, 0.0f},
	    {"adjust speed", &RendererCameraAttributes::camera_attributes_get_auto_exposure_adjust_speed, 1.0f, 0.0f},
	    {"scale", &RendererCameraAttributes::camera_attributes_get_auto_exposure_scale, 1.0f, 0.0f},
	};
	const RID bad = RID::from_uint64(0x12345678ull << 32);
	for (const auto &c : cases) {
		EXPECT_FLOAT_EQ((storage.*c.getter)(attributes), c.fresh) << c.name;
		ErrorCapture capture;
		EXPECT_FLOAT_EQ((storage.*c.getter)(bad), c.invalid) << c.name;
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Parameter \"cam_attributes\" is null."}) << c.name;
	}
	EXPECT_FALSE(storage.camera_attributes_uses_dof(attributes));
	EXPECT_FALSE(storage.camera_attributes_uses_dof(bad));

	storage.camera_attributes_set_exposure(attributes, 2.0f, 0.5f);
	EXPECT_FLOAT_EQ(storage.camera_attributes_get_exposure_normalization_factor(attributes), 1.0f);
	storage.camera_attributes_set_dof_blur(attributes, false, 1, 1, true, 1, 1, 0.0f);
	EXPECT_FALSE(storage.camera_attributes_uses_dof(attributes)); // no amount
	storage.camera_attributes_set_dof_blur(attributes, false, 1, 1, true, 1, 1, 0.2f);
	EXPECT_TRUE(storage.camera_attributes_uses_dof(attributes));
	storage.camera_attributes_free(attributes);
}

TEST(CameraAttributesStorageTest, AutoExposureVersionChangesOnlyWhenSwitchedOn) {
	RendererCameraAttributes storage;
	RID a = storage.camera_attributes_allocate();
	storage.camera_attributes_initialize(a);
	RID b = storage.camera_attributes_allocate();
	storage.camera_attributes_initialize(b);

	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(a), 0u);
	storage.camera_attributes_set_auto_exposure(a, true, 10, 20, 1, 1);
	const uint64_t first = storage.camera_attributes_get_auto_exposure_version(a);
	EXPECT_GT(first, 0u);
	storage.camera_attributes_set_auto_exposure(a, true, 30, 40, 1, 1); // stays on
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(a), first);
	EXPECT_FLOAT_EQ(storage.camera_attributes_get_auto_exposure_min_sensitivity(a), 30.0f);
	storage.camera_attributes_set_auto_exposure(b, true, 10, 20, 1, 1); // shared counter
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(b), first + 1);
	storage.camera_attributes_set_auto_exposure(a, false, 10, 20, 1, 1);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(a), first);
	EXPECT_FALSE(storage.camera_attributes_uses_auto_exposure(a));
	storage.camera_attributes_set_auto_exposure(a, true, 10, 20, 1, 1);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(a), first + 2);
	EXPECT_TRUE(storage.camera_attributes_uses_auto_exposure(a));
	storage.camera_attributes_free(a);
	storage.camera_attributes_free(b);
}

TEST(EnvironmentStorageTest, SettersReachTheRecordAndBadHandlesReport) {
	RendererEnvironmentStorage storage;
	RID env = storage.environment_allocate();
	EXPECT_TRUE(storage.is_environment(env));
	storage.environment_initialize(env);
	EXPECT_EQ(storage.environment_get_background(env), RenderingServer::ENV_BG_CLEAR_COLOR);
	storage.environment_set_background(env, RenderingServer::ENV_BG_SKY);
	storage.environment_set_bg_color(env, Color(1, 0, 0));
	storage.environment_set_bg_energy(env, 2.0f, 3.0f);
	storage.environment_set_canvas_max_layer(env, 7);
	EXPECT_EQ(storage.environment_get_background(env), RenderingServer::ENV_BG_SKY);
	EXPECT_EQ(storage.environment_get_bg_color(env), Color(1, 0, 0));
	EXPECT_FLOAT_EQ(storage.environment_get_bg_energy_multiplier(env), 2.0f);
	EXPECT_FLOAT_EQ(storage.environment_get_bg_intensity(env), 3.0f);
	EXPECT_EQ(storage.environment_get_canvas_max_layer(env), 7);

	ErrorCapture capture;
	storage.environment_set_background(env, RenderingServer::ENV_BG_MAX);
	EXPECT_EQ(storage.environment_get_background(env), RenderingServer::ENV_BG_SKY);
	storage.environment_free(env);
	EXPECT_FALSE(storage.is_environment(env));
	storage.environment_set_canvas_max_layer(env, 1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Parameter \"env\" is null.");
}

TEST(CompositorStorageTest, EffectListsKeepOnlyLiveEffects) {
	RendererCompositorStorage storage;
	RID effect = storage.compositor_effect_allocate();
	storage.compositor_effect_initialize(effect);
	RID other = storage.compositor_effect_allocate();
	storage.compositor_effect_initialize(other);
	RID compositor = storage.compositor_allocate();
	storage.compositor_initialize(compositor);

	Vector<RID> effects;
	effects.push_back(effect);
	effects.push_back(compositor); // not an effect
	effects.push_back(other);
	{
		ErrorCapture capture;
		storage.compositor_set_compositor_effects(compositor, effects);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Compositor effect list holds a RID that is not a compositor effect.");
	}
	EXPECT_EQ(storage.compositor_get_compositor_effects(compositor).size(), 2);
	storage.compositor_effect_free(effect);
	const Vector<RID> left = storage.compositor_get_compositor_effects(compositor);
	ASSERT_EQ(left.size(), 1);
	EXPECT_EQ(left[0], other);
	storage.compositor_effect_free(other);
	storage.compositor_free(compositor);
}

} // namespace test_renderer_scene_storages
