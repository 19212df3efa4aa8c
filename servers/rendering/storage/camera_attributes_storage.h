#pragma once

// Camera attributes: exposure, automatic exposure and depth-of-field blur of
// a camera, behind RIDs, shared by every renderer back end.

#include "core/templates/rid_owner.h"
#include "servers/rendering/rendering_server.h"

class RendererCameraAttributes {
	struct CameraAttributes {
		float exposure_multiplier = 1.0f;
		float exposure_normalization = 1.0f;
		bool use_auto_exposure = false;
		float auto_exposure_min_sensitivity = 50.0f;
		float auto_exposure_max_sensitivity = 800.0f;
		float auto_exposure_adjust_speed = 1.0f;
		float auto_exposure_scale = 1.0f;
		uint64_t auto_exposure_version = 0;
		bool dof_blur_far_enabled = false;
		float dof_blur_far_distance = 10.0f;
		float dof_blur_far_transition = 5.0f;
		bool dof_blur_near_enabled = false;
		float dof_blur_near_distance = 2.0f;
		float dof_blur_near_transition = 1.0f;
		float dof_blur_amount = 0.1f;
	};

	// Numbers the activations of auto exposure across all records.
	static uint64_t auto_exposure_counter;

	RenderingServer::DOFBlurQuality dof_blur_quality = RenderingServer::DOF_BLUR_QUALITY_MEDIUM;
	RenderingServer::DOFBokehShape dof_blur_bokeh_shape = RenderingServer::DOF_BOKEH_HEXAGON;
	bool dof_blur_use_jitter = false;

	mutable RID_Owner<CameraAttributes, true> camera_attributes_owner;

public:
	RID camera_attributes_allocate();
	void camera_attributes_initialize(RID p_rid);
	void camera_attributes_free(RID p_rid);
	bool owns_camera_attributes(RID p_rid) const { return camera_attributes_owner.owns(p_rid); }

	// Renderer-wide depth-of-field settings.
	void camera_attributes_set_dof_blur_quality(RenderingServer::DOFBlurQuality p_quality, bool p_use_jitter);
	RenderingServer::DOFBlurQuality camera_attributes_get_dof_blur_quality() const { return dof_blur_quality; }
	bool camera_attributes_get_dof_blur_use_jitter() const { return dof_blur_use_jitter; }
	void camera_attributes_set_dof_blur_bokeh_shape(RenderingServer::DOFBokehShape p_shape);
	RenderingServer::DOFBokehShape camera_attributes_get_dof_blur_bokeh_shape() const { return dof_blur_bokeh_shape; }

	void camera_attributes_set_dof_blur(RID p_camera_attributes, bool p_far_enable, float p_far_distance, float p_far_transition, bool p_near_enable, float p_near_distance, float p_near_transition, float p_amount);
	bool camera_attributes_get_dof_far_enabled(RID p_camera_attributes) const;
	float camera_attributes_get_dof_far_distance(RID p_camera_attributes) const;
	float camera_attributes_get_dof_far_transition(RID p_camera_attributes) const;
	bool camera_attributes_get_dof_near_enabled(RID p_camera_attributes) const;
	float camera_attributes_get_dof_near_distance(RID p_camera_attributes) const;
	float camera_attributes_get_dof_near_transition(RID p_camera_attributes) const;
	float camera_attributes_get_dof_blur_amount(RID p_camera_attributes) const;

	void camera_attributes_set_exposure(RID p_camera_attributes, float p_multiplier, float p_exposure_normalization);
	float camera_attributes_get_exposure_normalization_factor(RID p_camera_attributes) const;

	void camera_attributes_set_auto_exposure(RID p_camera_attributes, bool p_enable, float p_min_sensitivity, float p_max_sensitivity, float p_speed, float p_scale);
	float camera_attributes_get_auto_exposure_min_sensitivity(RID p_camera_attributes) const;
	float camera_attributes_get_auto_exposure_max_sensitivity(RID p_camera_attributes) const;
	float camera_attributes_get_auto_exposure_adjust_speed(RID p_camera_attributes) const;
	float camera_attributes_get_auto_exposure_scale(RID p_camera_attributes) const;
	uint64_t camera_attributes_get_auto_exposure_version(RID p_camera_attributes) const;

	// Renderer queries; no report for a handle that names no record.
	bool camera_attributes_uses_auto_exposure(RID p_camera_attributes) const;
	bool camera_attributes_uses_dof(RID p_camera_attributes) const;

	RendererCameraAttributes();
};
