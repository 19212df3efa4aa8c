#pragma once

// The canvas renderer: the back end's half of 2D drawing. The canvas server
// hands it the culled items (each with its draw commands and per-frame
// results), lights and occluders; every back end implements the operations.

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class RendererCanvasRender {
public:
	typedef uint64_t PolygonID;

	struct Light {
		bool enabled : 1;
		bool on_interpolate_transform_list : 1;
		bool interpolated : 1;
		Color color = Color(1, 1, 1, 1);
		Transform2D xform_curr;
		Transform2D xform_prev;
		float height = 0.0f;
		float energy = 1.0f;
		float scale = 1.0f;
		int z_min = -1024;
		int z_max = 1024;
		int layer_min = 0;
		int layer_max = 0;
		uint32_t item_mask = 1;
		uint32_t item_shadow_mask = 1;
		float directional_distance = 10000.0f;
		RenderingServer::CanvasLightMode mode = RenderingServer::CANVAS_LIGHT_MODE_POINT;
		RenderingServer::CanvasLightBlendMode blend_mode = RenderingServer::CANVAS_LIGHT_BLEND_MODE_ADD;
		RID texture;
		Vector2 texture_offset;
		RID canvas;
		bool use_shadow = false;
		int shadow_buffer_size = 2048;
		RenderingServer::CanvasLightShadowFilter shadow_filter = RenderingServer::CANVAS_LIGHT_FILTER_NONE;
		Color shadow_color = Color(0, 0, 0, 0);
		float shadow_smooth = 0.0f;

		// Per-frame working state of the viewport composition.
		Rect2 rect_cache;
		Transform2D xform_cache;
		float radius_cache; // pixels; written before every read
		Transform2D light_shader_xform;
		Light *shadows_next_ptr = nullptr;
		Light *filter_next_ptr = nullptr;
		Light *next_ptr = nullptr;
		Light *directional_next_ptr = nullptr;

		RID light_internal;
		uint64_t version = 0;
		int32_t render_index_cache = -1;

		Light()
		    : enabled(true), on_interpolate_transform_list(false), interpolated(true) {}
	};

	struct LightOccluderInstance {
		bool enabled : 1;
		bool on_interpolate_transform_list : 1;
		bool interpolated : 1;
		RID canvas;
		RID polygon;
		RID polygon_buffer;
		Rect2 aabb_cache;
		Transform2D xform_curr;
		Transform2D xform_prev;
		Transform2D xform_cache;
		int light_mask = 1;
		bool sdf_collision = false;
		RenderingServer::CanvasOccluderPolygonCullMode cull_cache = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		LightOccluderInstance *next = nullptr;

		LightOccluderInstance()
		    : enabled(true), on_interpolate_transform_list(false), interpolated(false) {}
	};

	struct Item {
		struct Command {
			enum Type {
				TYPE_RECT,
				TYPE_NINEPATCH,
				TYPE_POLYGON,
				TYPE_PRIMITIVE,
				TYPE_MESH,
				TYPE_MULTIMESH,
				TYPE_PARTICLES,
				TYPE_TRANSFORM,
				TYPE_CLIP_IGNORE,
				TYPE_ANIMATION_SLICE,
			};

			Command *next = nullptr;
			Type type;

			explicit Command(Type p_type)
			    : type(p_type) {}
			virtual ~Command() = default;
		};

		enum RectFlags : uint16_t {
			RECT_REGION = 0x001,
			RECT_TILE = 0x002,
			RECT_FLIP_H = 0x004,
			RECT_FLIP_V = 0x008,
			RECT_TRANSPOSE = 0x010,
			RECT_CLIP_UV = 0x020,
			RECT_CANVAS_GROUP_FIT = 0x040,
			RECT_MSDF = 0x080,
			RECT_LCD = 0x100,
		};

		struct CommandRect : Command {
			Rect2 rect;
			Color modulate = Color(0, 0, 0, 1);
			Rect2 source;
			uint16_t flags = 0;
			float outline = 0.0f;
			float px_range = 1.0f;
			RID texture;
			CommandRect()
			    : Command(TYPE_RECT) {}
		};

		struct CommandNinePatch : Command {
			Rect2 rect;
			Rect2 source;
			float margin[4] = {}; // left, top, right, bottom
			bool draw_center = true;
			Color color = Color(0, 0, 0, 1);
			RenderingServer::NinePatchAxisMode axis_x = RenderingServer::NINE_PATCH_STRETCH;
			RenderingServer::NinePatchAxisMode axis_y = RenderingServer::NINE_PATCH_STRETCH;
			RID texture;
			CommandNinePatch()
			    : Command(TYPE_NINEPATCH) {}
		};

		// A polygon uploaded once to the renderer; drawn by its handle.
		struct Polygon {
			PolygonID polygon_id = 0;
			Rect2 rect_cache;
			// Uploads the arrays; a triangle count of -1 takes every index.
			void create(const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1);
			~Polygon();
		};

		struct CommandPolygon : Command {
			RenderingServer::PrimitiveType primitive = RenderingServer::PRIMITIVE_TRIANGLES;
			Polygon polygon;
			RID texture;
			CommandPolygon()
			    : Command(TYPE_POLYGON) {}
		};

		struct CommandPrimitive : Command {
			uint32_t point_count = 0;
			Vector2 points[4];
			Vector2 uvs[4];
			Color colors[4] = {Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1)};
			RID texture;
			CommandPrimitive()
			    : Command(TYPE_PRIMITIVE) {}
		};

		struct CommandMesh : Command {
			RID mesh;
			Transform2D transform;
			Color modulate = Color(0, 0, 0, 1);
			RID mesh_instance;
			RID texture;
			CommandMesh()
			    : Command(TYPE_MESH) {}
			// The mesh instance belongs to the mesh storage.
			~CommandMesh() override;
		};

		struct CommandMultiMesh : Command {
			RID multimesh;
			RID texture;
			CommandMultiMesh()
			    : Command(TYPE_MULTIMESH) {}
		};

		struct CommandParticles : Command {
			RID particles;
			RID texture;
			CommandParticles()
			    : Command(TYPE_PARTICLES) {}
		};

		struct CommandTransform : Command {
			Transform2D xform;
			CommandTransform()
			    : Command(TYPE_TRANSFORM) {}
		};

		struct CommandClipIgnore : Command {
			bool ignore = false;
			CommandClipIgnore()
			    : Command(TYPE_CLIP_IGNORE) {}
		};

		struct CommandAnimationSlice : Command {
			double animation_length = 0;
			double slice_begin = 0;
			double slice_end = 0;
			double offset = 0;
			CommandAnimationSlice()
			    : Command(TYPE_ANIMATION_SLICE) {}
		};

		struct CanvasGroup {
			RenderingServer::CanvasGroupMode mode = RenderingServer::CANVAS_GROUP_MODE_CLIP_AND_DRAW;
			bool fit_empty = false;
			float fit_margin = 0.0f; // pixels
			bool blur_mipmaps = false;
			float clear_margin = 0.0f; // pixels
		};

		struct CopyBackBuffer {
			Rect2 rect;
			Rect2 screen_rect;
			bool full = false;
		};

		// Commands after the first are placed in blocks of this many bytes,
		// kept across clears so redrawing the same content allocates nothing.
		static constexpr uint32_t COMMAND_BLOCK_SIZE = 4096;
		struct CommandBlock {
			uint32_t usage = 0;
			uint8_t *memory = nullptr;
		};

		Transform2D xform_curr;
		Transform2D xform_prev;
		bool clip : 1;
		bool visible : 1;
		bool draw_behind_parent : 1;
		bool update_when_visible : 1;
		bool on_interpolate_transform_list : 1;
		bool interpolated : 1;
		bool use_identity_transform : 1;
		CanvasGroup *canvas_group = nullptr;
		uint32_t light_mask = 1;
		int z_final = 0;
		bool custom_rect = false;
		mutable bool rect_dirty = true;
		mutable Rect2 rect;
		RID material;
		RID skeleton;
		int32_t instance_uniform_location = -1;
		Item *next = nullptr;
		CopyBackBuffer *copy_back_buffer = nullptr;
		Color final_modulate = Color(1, 1, 1, 1);
		Transform2D final_transform;
		Rect2 final_clip_rect;
		Item *final_clip_owner = nullptr;
		Item *material_owner = nullptr;
		Item *canvas_group_owner = nullptr;
		bool distance_field = false;
		bool repeat_source = false;
		Vector2 repeat_size;
		int repeat_times = 1;
		Item *repeat_source_item = nullptr;
		Rect2 global_rect_cache;
		Command *commands = nullptr;
		Command *last_command = nullptr;
		LocalVector<CommandBlock> blocks;
		uint32_t current_block = 0;
		RenderingServer::CanvasItemTextureFilter texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT;
		RenderingServer::CanvasItemTextureRepeat texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT;

		// Working fields of the canvas renderer; the canvas server only zeroes them.
		bool light_masked = false;
		bool sdf_flag = false;

		// A new command of type T at the end of the list (never null unless
		// memory ran out).
		template <typename T>
		T *alloc_command() {
			T *command;
			if (commands == nullptr) {
				command = memnew(T);
				commands = command;
			} else {
				command = new (_place_command(sizeof(T), alignof(T))) T;
				last_command->next = command;
			}
			last_command = command;
			rect_dirty = true;
			return command;
		}
		void clear();
		const Command *get_commands() const { return commands; }

		// The bounds of the commands, cached until they change.
		Rect2 get_rect() const;

		Item()
		    : clip(false), visible(true), draw_behind_parent(false), update_when_visible(false), on_interpolate_transform_list(false), interpolated(true), use_identity_transform(false) {}
		Item(const Item &) = delete;
		Item &operator=(const Item &) = delete;
		virtual ~Item();

	private:
		void *_place_command(uint32_t p_size, uint32_t p_align);
	};

	// Draws the culled list (following each item's next) into the render target.
	virtual void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, void *p_render_info = nullptr) = 0;

	virtual PolygonID request_polygon(const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1) = 0;
	virtual void free_polygon(PolygonID p_polygon) = 0;

	virtual RID light_create() = 0;
	virtual void light_set_texture(RID p_rid, RID p_texture) = 0;
	virtual void light_set_use_shadow(RID p_rid, bool p_enable) = 0;
	virtual void light_update_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_near, float p_far, LightOccluderInstance *p_occluders, const Rect2 &p_light_rect) = 0;
	virtual void light_update_directional_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_cull_distance, const Rect2 &p_clip_rect, LightOccluderInstance *p_occluders) = 0;
	virtual void render_sdf(RID p_render_target, LightOccluderInstance *p_occluders) = 0;

	virtual RID occluder_polygon_create() = 0;
	virtual void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) = 0;
	virtual void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) = 0;
	virtual void set_shadow_texture_size(int p_size) = 0;

	virtual bool free(RID p_rid) = 0;
	virtual void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) = 0;

	virtual ~RendererCanvasRender() = default;
};
