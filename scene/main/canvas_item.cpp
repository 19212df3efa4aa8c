#include "scene/main/canvas_item.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/string/vformat.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"

CanvasItem *CanvasItem::current_item_drawn = nullptr;

namespace {
RenderingServer *rs() {
	return RenderingServer::get_singleton();
}
} // namespace

CanvasItem::CanvasItem() {
	if (rs()) {
		canvas_item = rs()->canvas_item_create();
	}
}

CanvasItem::~CanvasItem() {
	if (canvas_item.is_valid()) {
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		RenderingServer::get_singleton()->free_rid(canvas_item);
	}
}

CanvasItem *CanvasItem::_parent_item() const {
	if (top_level) {
		return nullptr;
	}
	return Object::cast_to<CanvasItem>(get_parent());
}

// --- Tree and canvas -----------------------------------------------------------------------

void CanvasItem::_enter_tree() {
	ERR_FAIL_COND(!is_inside_tree());
	Node *parent = get_parent();
	if (parent) {
		if (CanvasItem *pi = Object::cast_to<CanvasItem>(parent)) {
			parent_visible = pi->is_visible_in_tree();
			index_in_parent = uint32_t(pi->canvas_children.size());
			pi->canvas_children.push_back(this);
		} else {
			if (index_in_parent != INDEX_UNSET) {
				index_in_parent = INDEX_UNSET;
				ERR_PRINT("CanvasItem ENTER_TREE detected without EXIT_TREE, recovering.");
			}
			Node *n = parent;
			Viewport *viewport = nullptr;
			while (n) {
				viewport = Object::cast_to<Viewport>(n);
				if (viewport) {
					break;
				}
				n = n->get_parent();
			}
			ERR_FAIL_NULL(viewport);
			if (Window *w = Object::cast_to<Window>(viewport)) {
				window = w;
				w->connect(SNAME("visibility_changed"), callable_mp(this, &CanvasItem::_on_window_visibility_changed));
				parent_visible = w->is_visible();
			} else {
				parent_visible = true;
			}
		}
	}
	global_transform_dirty = true;
	_enter_canvas();
	if (rs()) {
		rs()->canvas_item_set_visible(canvas_item, is_visible_in_tree());
	}
	if (is_visible_in_tree()) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
	}
	_update_texture_filter(false);
	_update_texture_repeat(false);
	if (!transform_notify_blocked && !in_transform_list) {
		in_transform_list = true;
		get_tree()->xform_change_notify(this);
	}
}

void CanvasItem::_enter_canvas() {
	if (CanvasItem *pi = _parent_item()) {
		canvas_layer = pi->canvas_layer;
		if (rs()) {
			rs()->canvas_item_set_parent(canvas_item, pi->canvas_item);
			rs()->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
		}
	} else {
		RID canvas;
		if (Viewport *vp = get_viewport()) {
			Ref<World2D> world = vp->find_world_2d();
			canvas = world->get_canvas();
		}
		if (rs()) {
			rs()->canvas_item_set_parent(canvas_item, canvas);
			rs()->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
		}
		root_canvas_group = StringName("_root_canvas" + String::num_uint64(canvas.get_id()));
		add_to_group(root_canvas_group);
	}
	queue_redraw();
	notification(NOTIFICATION_ENTER_CANVAS);
}

void CanvasItem::_exit_canvas() {
	notification(NOTIFICATION_EXIT_CANVAS, true);
	if (rs()) {
		rs()->canvas_item_set_parent(canvas_item, RID());
	}
	canvas_layer = nullptr;
	if (root_canvas_group != StringName()) {
		remove_from_group(root_canvas_group);
		root_canvas_group = StringName();
	}
}

void CanvasItem::_exit_tree() {
	if (in_transform_list) {
		get_tree()->xform_change_cancel(this);
		in_transform_list = false;
	}
	_exit_canvas();
	if (CanvasItem *pi = Object::cast_to<CanvasItem>(get_parent())) {
		if (index_in_parent == INDEX_UNSET) {
			ERR_PRINT("CanvasItem index_in_parent unset at EXIT_TREE.");
		} else {
			// Constant time: the last child takes the gap.
			CanvasItem *last = pi->canvas_children[pi->canvas_children.size() - 1];
			pi->canvas_children.write[index_in_parent] = last;
			last->index_in_parent = index_in_parent;
			pi->canvas_children.resize(pi->canvas_children.size() - 1);
		}
	}
	index_in_parent = INDEX_UNSET;
	if (window) {
		window->disconnect(SNAME("visibility_changed"), callable_mp(this, &CanvasItem::_on_window_visibility_changed));
		window = nullptr;
	}
	global_transform_dirty = true;
	parent_visible = false;
}

void CanvasItem::_notification(int p_what) {
	switch (p_what) {
	case NOTIFICATION_ENTER_TREE:
		_enter_tree();
		break;
	case NOTIFICATION_EXIT_TREE:
		_exit_tree();
		break;
	case NOTIFICATION_WORLD_2D_CHANGED:
		_exit_canvas();
		_enter_canvas();
		break;
	case NOTIFICATION_PARENTED:
		_notify_transform();
		if (is_inside_tree() && !transform_notify_blocked && local_transform_notify) {
			notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
		}
		break;
	case NOTIFICATION_VISIBILITY_CHANGED:
		emit_signal(SNAME("visibility_changed"));
		break;
	case NOTIFICATION_TRANSFORM_CHANGED:
		in_transform_list = false;
		break;
	default:
		break;
	}
}

// --- Visibility --------------------------------------------------------------------------------

void CanvasItem::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	if (!parent_visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	_propagate_visibility_changed(p_visible);
}

void CanvasItem::_parent_visibility_changed(bool p_visible) {
	parent_visible = p_visible;
	if (visible) {
		_propagate_visibility_changed(p_visible);
	}
}

void CanvasItem::_on_window_visibility_changed() {
	parent_visible = window->is_visible();
	if (visible) {
		_propagate_visibility_changed(parent_visible);
	}
}

void CanvasItem::_propagate_visibility_changed(bool p_visible) {
	if (rs()) {
		rs()->canvas_item_set_visible(canvas_item, p_visible);
	}
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	if (p_visible) {
		queue_redraw();
	} else {
		emit_signal(SNAME("hidden"));
	}
	for (int i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true))) {
			child->_parent_visibility_changed(p_visible);
		}
	}
}

// --- Redraw --------------------------------------------------------------------------------------

void CanvasItem::queue_redraw() {
	if (!is_inside_tree() || redraw_pending) {
		return;
	}
	redraw_pending = true;
	MessageQueue::get_current_queue()->push_callable(callable_mp(this, &CanvasItem::_perform_redraw));
}

void CanvasItem::_perform_redraw() {
	if (!is_inside_tree()) {
		redraw_pending = false;
		return;
	}
	if (commands_stale) {
		if (rs()) {
			rs()->canvas_item_clear(canvas_item);
		}
		commands_stale = false;
	}
	if (is_visible_in_tree()) {
		drawing = true;
		current_item_drawn = this;
		notification(NOTIFICATION_DRAW);
		emit_signal(SNAME("draw"));
		_vnvirtual__draw_call();
		current_item_drawn = nullptr;
		drawing = false;
		commands_stale = true;
	}
	// Cleared only now: a request made during the pass is dropped.
	redraw_pending = false;
}

void CanvasItem::item_rect_changed(bool p_size_changed) {
	if (p_size_changed) {
		queue_redraw();
	}
	emit_signal(SNAME("item_rect_changed"));
}

// --- Transforms ----------------------------------------------------------------------------------

Transform2D CanvasItem::get_global_transform() const {
	if (global_transform_dirty) {
		const CanvasItem *pi = _parent_item();
		global_transform_cache = pi ? pi->get_global_transform() * get_transform() : get_transform();
		global_transform_dirty = false;
	}
	return global_transform_cache;
}

Transform2D CanvasItem::get_global_transform_no_validate() const {
	if (global_transform_dirty) {
		const CanvasItem *pi = _parent_item();
		global_transform_cache = pi ? pi->get_global_transform_no_validate() * get_transform() : get_transform();
	}
	return global_transform_cache;
}

void CanvasItem::_queue_transform_notification() {
	in_transform_list = true;
	get_tree()->xform_change_notify(this);
}

void CanvasItem::_notify_transform(CanvasItem *p_origin, CanvasItem *p_node) {
	if (p_node->global_transform_dirty) {
		return;
	}
	p_node->global_transform_dirty = true;
	if (p_node->transform_notify && !p_node->in_transform_list && !p_node->transform_notify_blocked && p_node->is_inside_tree()) {
		if (p_origin->is_accessible_from_caller_thread()) {
			p_node->_queue_transform_notification();
		} else {
			// A thread that may not touch the node leaves the list alone.
			callable_mp(p_node, &CanvasItem::_deferred_transform_notify).call_deferred();
		}
	}
	for (int i = 0; i < p_node->canvas_children.size(); i++) {
		CanvasItem *child = p_node->canvas_children[i];
		if (!child->top_level) {
			_notify_transform(p_origin, child);
		}
	}
}

void CanvasItem::_deferred_transform_notify() {
	if (is_inside_tree() && transform_notify && !in_transform_list) {
		_queue_transform_notification();
	}
}

void CanvasItem::force_update_transform() {
	ERR_FAIL_COND(!is_inside_tree());
	if (!in_transform_list) {
		return;
	}
	get_tree()->xform_change_cancel(this);
	in_transform_list = false;
	notification(NOTIFICATION_TRANSFORM_CHANGED);
}

void CanvasItem::set_notify_transform(bool p_enable) {
	if (transform_notify == p_enable) {
		return;
	}
	transform_notify = p_enable;
	if (p_enable && is_inside_tree()) {
		// Resolve a dirty cache so later changes are noticed.
		(void)get_global_transform();
	}
}

void CanvasItem::set_as_top_level(bool p_top_level) {
	if (top_level == p_top_level) {
		return;
	}
	if (!is_inside_tree()) {
		top_level = p_top_level;
		return;
	}
	_exit_canvas();
	top_level = p_top_level;
	_enter_canvas();
	_notify_transform();
}

// --- Texture settings ----------------------------------------------------------------------------

void CanvasItem::apply_texture_filter(int p_filter) {
	if (rs()) {
		rs()->canvas_item_set_default_texture_filter(canvas_item, RenderingServer::CanvasItemTextureFilter(p_filter));
	}
	queue_redraw();
}

void CanvasItem::apply_texture_repeat(int p_repeat) {
	if (rs()) {
		rs()->canvas_item_set_default_texture_repeat(canvas_item, RenderingServer::CanvasItemTextureRepeat(p_repeat));
	}
	queue_redraw();
}

void CanvasItem::_update_texture_filter(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	const CanvasItem *pi = _parent_item();
	resolved_texture_filter = texture_filter != TEXTURE_FILTER_PARENT_NODE ? int(texture_filter) : (pi ? pi->resolved_texture_filter : 0);
	apply_texture_filter(resolved_texture_filter);
	if (p_propagate) {
		for (int i = 0; i < canvas_children.size(); i++) {
			CanvasItem *child = canvas_children[i];
			if (!child->top_level && child->texture_filter == TEXTURE_FILTER_PARENT_NODE) {
				child->_update_texture_filter(true);
			}
		}
	}
}

void CanvasItem::_update_texture_repeat(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	const CanvasItem *pi = _parent_item();
	resolved_texture_repeat = texture_repeat != TEXTURE_REPEAT_PARENT_NODE ? int(texture_repeat) : (pi ? pi->resolved_texture_repeat : 0);
	apply_texture_repeat(resolved_texture_repeat);
	if (p_propagate) {
		for (int i = 0; i < canvas_children.size(); i++) {
			CanvasItem *child = canvas_children[i];
			if (!child->top_level && child->texture_repeat == TEXTURE_REPEAT_PARENT_NODE) {
				child->_update_texture_repeat(true);
			}
		}
	}
}

void CanvasItem::set_texture_filter(TextureFilter p_filter) {
	ERR_FAIL_COND(p_filter < 0 || p_filter >= TEXTURE_FILTER_MAX);
	if (texture_filter == p_filter) {
		return;
	}
	texture_filter = p_filter;
	_update_texture_filter(true);
}

void CanvasItem::set_texture_repeat(TextureRepeat p_repeat) {
	ERR_FAIL_COND(p_repeat < 0 || p_repeat >= TEXTURE_REPEAT_MAX);
	if (texture_repeat == p_repeat) {
		return;
	}
	texture_repeat = p_repeat;
	_update_texture_repeat(true);
}
