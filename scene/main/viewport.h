#pragma once

// Viewport: the node that owns one render target of the rendering server
// and the per-viewport input state. Every input event that reaches the
// scene enters through push_input, which runs the stages in a fixed order
// (nodes' _input, the GUI, shortcuts, unhandled keys, unhandled input,
// physics picking) until a receiver marks the event handled.

#include "core/math/transform_2d.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"
#include "scene/resources/world_2d.h"

class Control;
class World3D;

class Viewport : public Node {
	VNCLASS(Viewport, Node);

public:
	enum MSAA {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};
	enum ScreenSpaceAA {
		SCREEN_SPACE_AA_DISABLED,
		SCREEN_SPACE_AA_FXAA,
		SCREEN_SPACE_AA_SMAA,
		SCREEN_SPACE_AA_MAX,
	};
	enum DebugDraw {
		DEBUG_DRAW_DISABLED,
		DEBUG_DRAW_UNSHADED,
		DEBUG_DRAW_LIGHTING,
		DEBUG_DRAW_OVERDRAW,
		DEBUG_DRAW_WIREFRAME,
	};
	enum DefaultCanvasItemTextureFilter {
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};
	enum DefaultCanvasItemTextureRepeat {
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};
	enum PositionalShadowAtlasQuadrantSubdiv {
		SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
		SHADOW_ATLAS_QUADRANT_SUBDIV_256,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};
	enum RenderInfo {
		RENDER_INFO_OBJECTS_IN_FRAME,
		RENDER_INFO_PRIMITIVES_IN_FRAME,
		RENDER_INFO_DRAW_CALLS_IN_FRAME,
		RENDER_INFO_MAX,
	};
	enum RenderInfoType {
		RENDER_INFO_TYPE_VISIBLE,
		RENDER_INFO_TYPE_SHADOW,
		RENDER_INFO_TYPE_CANVAS,
		RENDER_INFO_TYPE_MAX,
	};

	// The GUI state of one viewport. Controls are held by object id: a
	// control freed while the viewport still points at it is then simply
	// not found.
	struct GUI {
		ObjectID mouse_focus;
		ObjectID mouse_over;
		ObjectID key_focus;
		ObjectID pending_pointer_grab;
		BitField<int> mouse_focus_mask;
		Vector2 pointer_position;
		bool pointer_inside = false;
		bool dragging = false;
		Variant drag_data;
		ObjectID drag_preview_id;
		ObjectID tooltip_control;
		double tooltip_timer = -1.0;
		bool roots_order_dirty = false;
		bool forced_mouse_focus = false;
		bool mouse_in_viewport = false;
		bool drag_successful = false;
		float drag_threshold = 10.0f;
		Vector2 drag_accum;
		bool drag_attempted = false;
	};

private:
	RID viewport;
	RID current_canvas;
	bool disable_input = false;
	bool handle_input_locally = true;
	bool input_handled_mark = false;
	bool physics_object_picking = false;
	bool embedding_subwindows = false;
	uint64_t input_event_count = 0;
	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform;
	Size2i size = Size2i(512, 512);
	// Made on first use: the canvas that root canvas items draw into.
	mutable Ref<World2D> world_2d;
	Size2 size_2d_override; // pixels; (0, 0) when the 2D contents use the render size
	bool size_allocated = false;
	LocalVector<Ref<InputEvent>> picking_event_queue;

	StringName input_group;
	StringName shortcut_input_group;
	StringName unhandled_input_group;
	StringName unhandled_key_input_group;

	GUI gui;

	Viewport *_input_root();
	Ref<InputEvent> _localize_event(const Ref<InputEvent> &p_event) const;
	void _push_unhandled_input_internal(const Ref<InputEvent> &p_event);

protected:
	static void _bind_methods();
	void _notification(int p_what);

	// The GUI stages; a viewport without controls has nothing to route.
	virtual void _gui_input_event(const Ref<InputEvent> &p_event);
	virtual void _gui_cleanup_internal_state(const Ref<InputEvent> &p_event);
	virtual bool _sub_windows_forward_input(const Ref<InputEvent> &p_event);

public:
	virtual Transform2D get_final_transform() const;
	virtual void _track_mouse_over(const Vector2 &p_pos);
	virtual void _mouse_left_viewport();
	virtual bool _can_receive_input() const { return true; }
	virtual int64_t get_window_id() const { return -1; }
	virtual bool _is_embedded() const { return false; }
	virtual bool _is_sub_viewport() const { return false; }

	RID get_viewport_rid() const { return viewport; }

	void push_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	void push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	void push_text_input(const String &p_text);
	void set_input_as_handled();
	bool is_input_handled() const;
	void set_handle_input_locally(bool p_enable) { handle_input_locally = p_enable; }
	bool is_handling_input_locally() const { return handle_input_locally; }
	void set_disable_input(bool p_disable);
	bool is_input_disabled() const { return disable_input; }
	void notify_mouse_entered();
	void notify_mouse_exited();
	uint64_t get_processed_events_count() const { return input_event_count; }

	void set_physics_object_picking(bool p_enable);
	bool get_physics_object_picking() const { return physics_object_picking; }
	int get_picking_queue_size() const { return int(picking_event_queue.size()); }

	void set_embedding_subwindows(bool p_embed) { embedding_subwindows = p_embed; }
	bool is_embedding_subwindows() const { return embedding_subwindows; }

	void set_canvas_transform(const Transform2D &p_transform) { canvas_transform = p_transform; }
	Transform2D get_canvas_transform() const { return canvas_transform; }
	void set_global_canvas_transform(const Transform2D &p_transform) { global_canvas_transform = p_transform; }
	Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
	void _set_stretch_transform(const Transform2D &p_transform) { stretch_transform = p_transform; }
	Size2i _get_size() const { return size; }
	void _set_size(const Size2i &p_size) { size = p_size; }
	void _set_size(const Size2i &p_size, const Size2 &p_size_2d_override, bool p_allocated) {
		size = p_size;
		size_2d_override = p_size_2d_override;
		size_allocated = p_allocated;
	}
	Size2 get_size_2d_override() const { return size_2d_override; }
	Ref<World2D> find_world_2d() const;
	bool is_size_allocated() const { return size_allocated; }
	Transform2D get_stretch_transform() const { return stretch_transform; }
	Vector2 get_mouse_position() const { return gui.pointer_position; }

	const StringName &get_input_group() const { return input_group; }
	const StringName &get_shortcut_input_group() const { return shortcut_input_group; }
	const StringName &get_unhandled_input_group() const { return unhandled_input_group; }
	const StringName &get_unhandled_key_input_group() const { return unhandled_key_input_group; }

	GUI &_get_gui() { return gui; }
	Viewport *get_parent_viewport() const;

	Viewport();
	~Viewport() override;
};
