// The canvas culling pass: one depth-first walk over a canvas's item tree
// that threads the drawn items into one list ordered by z layer.

#include "core/config/engine.h"
#include "core/string/ustring.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/rendering_server_globals.h"

#include <cstring>

namespace canvas_cull_pass {

struct ItemIndexSort {
	_FORCE_INLINE_ bool operator()(const RendererCanvasCull::Item *p_left, const RendererCanvasCull::Item *p_right) const {
		return p_left->index < p_right->index;
	}
};

// Equal Y (within the canvas code's float tolerance) keeps collection order.
struct ItemYSort {
	_FORCE_INLINE_ bool operator()(const RendererCanvasCull::Item *p_left, const RendererCanvasCull::Item *p_right) const {
		const real_t left_y = p_left->ysort_transform.origin.y;
		const real_t right_y = p_right->ysort_transform.origin.y;
		if (Math::is_equal_approx(left_y, right_y)) {
			return p_left->ysort_order < p_right->ysort_order;
		}
		return left_y < right_y;
	}
};

void sort_by_index(Vector<RendererCanvasCull::Item *> &r_items) {
	if (r_items.size() > 1) {
		SortArray<RendererCanvasCull::Item *, ItemIndexSort> sorter;
		sorter.sort(r_items.ptrw(), r_items.size());
	}
}

void capture_canvas_timestamp(const char *p_name) {
	if (RSG::utilities && RSG::utilities->capturing_timestamps()) {
		RSG::utilities->capture_timestamp(p_name);
	}
}

Vector2 snap_origin(const Vector2 &p_origin) {
	return Vector2(Math::floor(p_origin.x + 0.5f), Math::floor(p_origin.y + 0.5f));
}

Color canvas_modulate_mul(const Color &p_a, const Color &p_b) {
	return Color(p_a.r * p_b.r, p_a.g * p_b.g, p_a.b * p_b.b, p_a.a * p_b.a);
}

// 1 / v, with 0 for 0: a zero channel stays zero after the root's own
// modulate is applied again, where an infinity would turn it into NaN.
float reciprocal_or_zero(float p_value) {
	return p_value == 0.0f ? 0.0f : 1.0f / p_value;
}

constexpr int Z_MIN = RenderingServer::CANVAS_ITEM_Z_MIN;
constexpr int Z_MAX = RenderingServer::CANVAS_ITEM_Z_MAX;

// Y-sort lists up to this many entries live on the stack; longer ones on the heap.
constexpr int YSORT_STACK_ITEMS = 1024;

} // namespace canvas_cull_pass

using namespace canvas_cull_pass;

void RendererCanvasCull::render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, void *p_render_info) {
	ERR_FAIL_NULL(p_canvas);
	capture_canvas_timestamp("> Render Canvas");

	sdf_used = false;
	snapping_2d_transforms_to_pixel = p_snap_2d_transforms_to_pixel;

	if (p_canvas->children_order_dirty) {
		sort_by_index(p_canvas->child_items);
		p_canvas->children_order_dirty = false;
	}

	_render_canvas_item_tree(p_render_target, p_canvas->child_items.ptr(), int(p_canvas->child_items.size()), p_transform, p_clip_rect, p_canvas->modulate, p_lights, p_directional_lights, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, p_canvas_cull_mask, p_render_info);

	capture_canvas_timestamp("< Render Canvas");
}

void RendererCanvasCull::_render_canvas_item_tree(RID p_to_render_target, Item *const *p_items, int p_item_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, void *p_render_info) {
	capture_canvas_timestamp("Cull CanvasItem Tree");

	canvas_transform_current = p_transform;
	memset(z_list, 0, Z_RANGE * sizeof(Item *));
	memset(z_last_list, 0, Z_RANGE * sizeof(Item *));

	for (int i = 0; i < p_item_count; i++) {
		_cull_canvas_item(p_items[i], p_transform, p_clip_rect, Color(1, 1, 1, 1), 0, nullptr, nullptr, false, p_canvas_cull_mask, Point2(), 1, nullptr);
	}

	Item *list = nullptr;
	Item *list_end = nullptr;
	for (int i = 0; i < Z_RANGE; i++) {
		if (z_list[i] == nullptr) {
			continue;
		}
		if (list == nullptr) {
			list = z_list[i];
		} else {
			list_end->next = z_list[i];
		}
		list_end = z_last_list[i];
	}

	capture_canvas_timestamp("Render CanvasItems");

	bool sdf_flag = false;
	if (RSG::canvas_render) {
		RSG::canvas_render->canvas_render_items(p_to_render_target, list, p_modulate, p_lights, p_directional_lights, p_transform, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, sdf_flag, p_render_info);
	}
	if (sdf_flag) {
		sdf_used = true;
	}
}

Transform2D RendererCanvasCull::_item_local_transform(const Item *p_item) const {
	if (!(physics_interpolation_enabled && p_item->interpolated && p_item->on_interpolate_transform_list)) {
		return p_item->xform_curr;
	}
	const Engine *engine = Engine::get_singleton();
	const float fraction = engine ? float(engine->get_physics_interpolation_fraction()) : 1.0f;
	const Transform2D &prev = p_item->xform_prev;
	const Transform2D &curr = p_item->xform_curr;
	if ((prev.determinant() >= 0) == (curr.determinant() >= 0)) {
		return prev.interpolate_with(curr, fraction);
	}
	// A flip between ticks cannot be blended: keep the current basis.
	Transform2D result = curr;
	result.origin = prev.origin.lerp(curr.origin, fraction);
	return result;
}

int RendererCanvasCull::_count_ysort_children(Item *p_canvas_item) {
	int count = 0;
	for (Item *child : p_canvas_item->child_items) {
		if (!child->visible) {
			continue;
		}
		count++;
		if (child->sort_children_by_y) {
			if (child->ysort_subtree_count == -1) {
				child->ysort_subtree_count = _count_ysort_children(child);
			}
			count += child->ysort_subtree_count;
		}
	}
	return count;
}

void RendererCanvasCull::_collect_ysort_children(Item *p_canvas_item, Item *p_material_owner, const Color &p_modulate, Item **r_items, int &r_index, int &r_count, int p_z, uint32_t p_canvas_cull_mask) {
	for (Item *child : p_canvas_item->child_items) {
		if (!child->visible) {
			continue;
		}
		if (!(child->visibility_layer & p_canvas_cull_mask)) {
			r_count--;
			if (child->sort_children_by_y) {
				r_count -= child->ysort_subtree_count;
			}
			continue;
		}
		// The list was sized from the cached counts; never write past it.
		ERR_FAIL_COND(r_index >= r_count);

		Transform2D xform = _item_local_transform(child);
		if (snapping_2d_transforms_to_pixel) {
			xform.origin = snap_origin(xform.origin);
		}
		r_items[r_index] = child;
		child->ysort_transform = p_canvas_item->ysort_transform * xform;
		child->material_owner = child->use_parent_material ? p_material_owner : nullptr;
		child->ysort_modulate = p_modulate;
		child->ysort_order = r_index;
		child->ysort_parent_z = p_z;
		if (!child->repeat_source) {
			child->repeat_size = p_canvas_item->repeat_size;
			child->repeat_times = p_canvas_item->repeat_times;
			child->repeat_source_item = p_canvas_item->repeat_source_item;
		}
		r_index++;

		if (child->sort_children_by_y) {
			const int child_z = child->z_as_relative_to_parent ? CLAMP(p_z + child->z_index, Z_MIN, Z_MAX) : child->z_index;
			_collect_ysort_children(child, child->use_parent_material ? p_material_owner : child, canvas_modulate_mul(p_modulate, child->modulate), r_items, r_index, r_count, child_z, p_canvas_cull_mask);
		}
	}
}

void RendererCanvasCull::_cull_canvas_item(Item *p_canvas_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, Item *p_canvas_clip, Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Point2 &p_repeat_size, int p_repeat_times, Item *p_repeat_source_item) {
	Item *ci = p_canvas_item;

	if (!ci->visible || !(ci->visibility_layer & p_canvas_cull_mask)) {
		return;
	}

	if (ci->children_order_dirty) {
		sort_by_index(ci->child_items);
		ci->children_order_dirty = false;
	}

	ci->material_owner = ci->use_parent_material ? p_material_owner : nullptr;
	Item *material_owner = (p_material_owner && ci->use_parent_material) ? p_material_owner : ci;

	const Color modulate = canvas_modulate_mul(p_modulate, ci->modulate);
	if (modulate.a < 0.007f) {
		return;
	}

	Rect2 rect = ci->get_rect();
	if (ci->visibility_notifier && ci->visibility_notifier->area.size != Vector2()) {
		rect = rect.merge(ci->visibility_notifier->area);
	}

	Transform2D final_xform;
	if (p_is_already_y_sorted) {
		final_xform = p_parent_xform;
	} else {
		Transform2D local = _item_local_transform(ci);
		Transform2D parent_xform = p_parent_xform;
		if (snapping_2d_transforms_to_pixel) {
			local.origin = snap_origin(local.origin);
			parent_xform.origin = snap_origin(parent_xform.origin);
		}
		final_xform = parent_xform * local;
	}

	Point2 repeat_size = p_repeat_size;
	int repeat_times = p_repeat_times;
	Item *repeat_source_item = p_repeat_source_item;
	if (ci->repeat_source) {
		repeat_size = ci->repeat_size;
		repeat_times = ci->repeat_times;
		repeat_source_item = ci;
	} else {
		ci->repeat_size = repeat_size;
		ci->repeat_times = repeat_times;
		ci->repeat_source_item = repeat_source_item;
	}

	Rect2 global_rect = (ci->use_identity_transform ? canvas_transform_current : final_xform).xform(rect);
	if (repeat_source_item && (repeat_size.x || repeat_size.y)) {
		// Cover every repetition: from the first copy's corner across the grid.
		const Transform2D &source = repeat_source_item->final_transform;
		Rect2 corner = global_rect;
		corner.position -= source.basis_xform(repeat_size * real_t(repeat_times / 2));
		const Vector2 dx = source.basis_xform(Vector2(repeat_size.x * repeat_times, 0));
		const Vector2 dy = source.basis_xform(Vector2(0, repeat_size.y * repeat_times));
		global_rect = corner;
		corner.position += dx;
		global_rect = global_rect.merge(corner);
		corner.position += dy;
		global_rect = global_rect.merge(corner);
		corner.position -= dx;
		global_rect = global_rect.merge(corner);
	}
	global_rect.position += p_clip_rect.position;

	if (ci->clip) {
		ci->final_clip_rect = (p_canvas_clip ? p_canvas_clip->final_clip_rect : p_clip_rect).intersection(global_rect);
		if (ci->final_clip_rect.size.x < 0.5f || ci->final_clip_rect.size.y < 0.5f) {
			return;
		}
		ci->final_clip_rect.position.x = Math::round(ci->final_clip_rect.position.x);
		ci->final_clip_rect.position.y = Math::round(ci->final_clip_rect.position.y);
		ci->final_clip_rect.size.x = Math::round(ci->final_clip_rect.size.x);
		ci->final_clip_rect.size.y = Math::round(ci->final_clip_rect.size.y);
		p_canvas_clip = ci;
	}
	ci->final_clip_owner = p_canvas_clip;

	const int z = ci->z_as_relative_to_parent ? CLAMP(p_z + ci->z_index, Z_MIN, Z_MAX) : ci->z_index;
	const int zidx = z - Z_MIN;

	if (ci->sort_children_by_y && !p_is_already_y_sorted) {
		if (ci->ysort_subtree_count == -1) {
			ci->ysort_subtree_count = _count_ysort_children(ci);
		}
		int child_item_count = ci->ysort_subtree_count + 1;
		LocalVector<Item *> heap_items;
		Item *stack_items[YSORT_STACK_ITEMS];
		Item **child_items = stack_items;
		if (child_item_count > YSORT_STACK_ITEMS) {
			heap_items.reserve(uint32_t(child_item_count));
			child_items = heap_items.ptr();
		}

		ci->ysort_transform = Transform2D();
		ci->ysort_order = 0;
		ci->ysort_parent_z = p_z;
		ci->ysort_modulate = Color(reciprocal_or_zero(ci->modulate.r), reciprocal_or_zero(ci->modulate.g), reciprocal_or_zero(ci->modulate.b), reciprocal_or_zero(ci->modulate.a));
		child_items[0] = ci;

		int i = 1;
		_collect_ysort_children(ci, material_owner, Color(1, 1, 1, 1), child_items, i, child_item_count, z, p_canvas_cull_mask);
		if (child_item_count == 0) {
			return;
		}
		SortArray<Item *, ItemYSort, false> sorter;
		sorter.sort(child_items, i);

		for (int j = 0; j < i; j++) {
			Item *entry = child_items[j];
			_cull_canvas_item(entry, final_xform * entry->ysort_transform, p_clip_rect, canvas_modulate_mul(modulate, entry->ysort_modulate), entry->ysort_parent_z, static_cast<Item *>(ci->final_clip_owner), static_cast<Item *>(entry->material_owner), true, p_canvas_cull_mask, entry->repeat_size, entry->repeat_times, static_cast<Item *>(entry->repeat_source_item));
		}
		return;
	}

	const bool use_canvas_group = ci->canvas_group && (ci->canvas_group->fit_empty || ci->commands);
	const bool ysort_entry = ci->sort_children_by_y && p_is_already_y_sorted;
	Item *canvas_group_from = use_canvas_group ? z_last_list[zidx] : nullptr;

	if (!ysort_entry) {
		for (Item *child : ci->child_items) {
			if (child->draw_behind_parent || use_canvas_group) {
				_cull_canvas_item(child, final_xform, p_clip_rect, modulate, z, static_cast<Item *>(ci->final_clip_owner), material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item);
			}
		}
	}

	if (ci->copy_back_buffer) {
		ci->copy_back_buffer->screen_rect = final_xform.xform(ci->copy_back_buffer->rect).intersection(p_clip_rect);
	}

	if (use_canvas_group) {
		Item *first = canvas_group_from ? static_cast<Item *>(canvas_group_from->next) : z_list[zidx];
		if (first) {
			Rect2 rect_accum = first->global_rect_cache;
			for (RendererCanvasRender::Item *n = first->next; n; n = n->next) {
				rect_accum = rect_accum.merge(n->global_rect_cache);
			}
			const RendererCanvasRender::Item::Command *only = ci->commands;
			const bool fit_only = only == nullptr || (only->next == nullptr && only->type == RendererCanvasRender::Item::Command::TYPE_RECT && (static_cast<const RendererCanvasRender::Item::CommandRect *>(only)->flags & RendererCanvasRender::Item::RECT_CANVAS_GROUP_FIT));
			if (ci->canvas_group->fit_empty && fit_only) {
				// The group draws nothing of its own: it is fitted to what it holds.
				ci->clear();
				if (rect_accum == Rect2()) {
					rect_accum = Rect2(0, 0, 1, 1);
				}
				rect_accum = rect_accum.grow(ci->canvas_group->fit_margin);
				RendererCanvasRender::Item::CommandRect *crect = ci->alloc_command<RendererCanvasRender::Item::CommandRect>();
				crect->flags = RendererCanvasRender::Item::RECT_CANVAS_GROUP_FIT;
				crect->modulate = Color(1, 1, 1, 1);
				crect->rect = final_xform.affine_inverse().xform(rect_accum);
			} else {
				rect_accum = rect_accum.merge(Rect2(global_rect.position - p_clip_rect.position, global_rect.size));
			}
			global_rect = rect_accum.grow(ci->canvas_group->clear_margin);
			global_rect.position += p_clip_rect.position;
			first->canvas_group_owner = ci;
		}
	}

	bool transform_set = false;
	Item::VisibilityNotifierData *notifier = ci->visibility_notifier;
	if (((ci->commands || notifier) && global_rect.intersects(p_clip_rect, true)) || ci->copy_back_buffer) {
		if (ci->update_when_visible && redraw_request_func) {
			redraw_request_func();
		}
		if (ci->commands || ci->copy_back_buffer) {
			ci->final_transform = ci->use_identity_transform ? canvas_transform_current : final_xform;
			transform_set = true;
			ci->final_modulate = canvas_modulate_mul(modulate, ci->self_modulate);
			ci->global_rect_cache = global_rect;
			ci->global_rect_cache.position -= p_clip_rect.position;
			// A group that owned this item last frame may be gone by now.
			ci->canvas_group_owner = nullptr;
			ci->next = nullptr;
			if (z_last_list[zidx]) {
				z_last_list[zidx]->next = ci;
			} else {
				z_list[zidx] = ci;
			}
			z_last_list[zidx] = ci;
			ci->z_final = z;
		}
		if (notifier) {
			if (!notifier->visible_linked) {
				notifier->visible_prev = nullptr;
				notifier->visible_next = visible_notifier_head;
				if (visible_notifier_head) {
					visible_notifier_head->visible_prev = notifier;
				}
				visible_notifier_head = notifier;
				notifier->visible_linked = true;
				notifier->just_visible = true;
			}
			notifier->visible_in_frame = RSG::rasterizer ? RSG::rasterizer->get_frame_number() : 0;
		}
	}
	if (ci->repeat_source && !transform_set) {
		// Repeated descendants are placed relative to the source.
		ci->final_transform = final_xform;
	}

	if (!use_canvas_group && !ysort_entry) {
		for (Item *child : ci->child_items) {
			if (!child->draw_behind_parent) {
				_cull_canvas_item(child, final_xform, p_clip_rect, modulate, z, static_cast<Item *>(ci->final_clip_owner), material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item);
			}
		}
	}
}
