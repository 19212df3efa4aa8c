#pragma once

// The four owners of the rendering server's objects. An RID carries no mark
// of the owner that issued it, so each owner answers whether it held an RID:
// free returns true when it held the RID and freed the object, false (with
// no change and no report) for an RID that is not its own.

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"
#include "servers/rendering/rendering_method.h"

// The active renderer's utilities: the objects of the renderer's storages
// (textures, materials, meshes, lights, particles) and visibility notifiers.
class RendererUtilities {
public:
	// Set by the server; a renderer records timestamps only while it is on.
	bool timestamp_capture = false;

	virtual bool free(RID p_rid) = 0;

	// Frame hooks and queries. A renderer that measures or tracks nothing
	// (the dummy) keeps these answers.
	virtual void update_dirty_resources() {}
	virtual void update_memory_info() {}
	virtual bool capturing_timestamps() const { return timestamp_capture; }
	virtual void capture_timestamps_begin() {}
	virtual void capture_timestamp(const String &p_name) { (void)p_name; }
	virtual uint32_t get_captured_timestamps_count() const { return 0; }
	virtual uint64_t get_captured_timestamps_frame() const { return 0; }
	// Microseconds.
	virtual uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const {
		(void)p_index;
		return 0;
	}
	virtual uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const {
		(void)p_index;
		return 0;
	}
	virtual String get_captured_timestamp_name(uint32_t p_index) const {
		(void)p_index;
		return String();
	}
	virtual bool has_os_feature(const String &p_feature) const {
		(void)p_feature;
		return false;
	}
	virtual Size2i get_maximum_viewport_size() const { return Size2i(); }
	virtual uint64_t get_rendering_info(int p_info) {
		(void)p_info;
		return 0;
	}
	virtual String get_video_adapter_name() const { return String(); }
	virtual String get_video_adapter_vendor() const { return String(); }
	virtual String get_video_adapter_api_version() const { return String(); }
	virtual void set_debug_generate_wireframes(bool p_generate) { (void)p_generate; }

	// The kind of scene object a base RID names.
	virtual RenderingServer::InstanceType get_base_type(RID p_rid) const {
		(void)p_rid;
		return RenderingServer::INSTANCE_NONE;
	}
	virtual ~RendererUtilities() = default;
};

// Canvases, canvas items, canvas lights, light occluders, occluder polygons.
#include "servers/rendering/renderer_canvas_cull.h"

// Viewports: RendererViewport (renderer_viewport.h). The scene culler:
// RenderingMethod (rendering_method.h).
