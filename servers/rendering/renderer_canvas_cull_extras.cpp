// Canvas item extras: draw order among siblings, material inheritance and
// the item update queue, instance shader parameters, visibility notifiers,
// interpolation setters, canvas groups and texture defaults.

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/material_storage.h"

void RendererCanvasCull::canvas_item_set_draw_index(RID p_item, int p_index) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->index = p_index;

	if (canvas_item_owner.owns(canvas_item->parent)) {
		Item *canvas_item_parent = canvas_item_owner.get_or_null(canvas_item->parent);
		canvas_item_parent->children_order_dirty = true;
		return;
	}
	Canvas *canvas = canvas_owner.get_or_null(canvas_item->parent);
	if (canvas) {
		canvas->children_order_dirty = true;
	}
}

void RendererCanvasCull::canvas_item_set_use_parent_material(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_parent_material = p_enable;
	_item_queue_update(canvas_item);
}

void RendererCanvasCull::canvas_item_set_instance_shader_parameter(RID p_item, const StringName &p_parameter, const Variant &p_value) {
	Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(item);
	ERR_FAIL_COND(p_value.get_type() == Variant::OBJECT);
	item->instance_shader_parameters[p_parameter] = p_value;
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter(RID p_item, const StringName &p_parameter) const {
	const Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(item, Variant());
	const Variant *value = item->instance_shader_parameters.getptr(p_parameter);
	return value ? *value : Variant();
}

// The instance parameters that the item's resolved material declares.
static void canvas_item_material_parameters(RID p_material, List<RendererMaterialStorage::InstanceShaderParam> *r_parameters) {
	if (p_material.is_valid() && RSG::material_storage) {
		RSG::material_storage->material_get_instance_shader_parameters(p_material, r_parameters);
	}
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter_default_value(RID p_item, const StringName &p_parameter) const {
	const Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(item, Variant());
	List<RendererMaterialStorage::InstanceShaderParam> parameters;
	canvas_item_material_parameters(item->effective_material, &parameters);
	for (const RendererMaterialStorage::InstanceShaderParam &parameter : parameters) {
		if (StringName(parameter.info.name) == p_parameter) {
			return parameter.default_value;
		}
	}
	return Variant();
}

void RendererCanvasCull::canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const {
	ERR_FAIL_NULL(p_parameters);
	// The list follows the current material: apply queued changes first.
	const_cast<RendererCanvasCull *>(this)->update_dirty_items();

	const Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(item);
	List<RendererMaterialStorage::InstanceShaderParam> parameters;
	canvas_item_material_parameters(item->effective_material, &parameters);
	Vector<String> names;
	for (const RendererMaterialStorage::InstanceShaderParam &parameter : parameters) {
		names.push_back(parameter.info.name);
	}
	if (names.size() > 1) {
		SortArray<String> sorter;
		sorter.sort(names.ptrw(), names.size());
	}
	for (const String &name : names) {
		for (const RendererMaterialStorage::InstanceShaderParam &parameter : parameters) {
			if (parameter.info.name == name) {
				p_parameters->push_back(parameter.info);
				break;
			}
		}
	}
}

void RendererCanvasCull::update_dirty_items() {
	while (update_list_head) {
		Item *item = update_list_head;
		if (item->update_dependencies) {
			// The effective material: the first ancestor that does not inherit.
			RID material = item->material;
			Item *in_hand = item;
			uint32_t steps = canvas_item_owner.get_rid_count();
			while (in_hand->use_parent_material && steps-- > 0) {
				Item *parent = canvas_item_owner.get_or_null(in_hand->parent);
				if (parent == nullptr) {
					break;
				}
				in_hand = parent;
				material = in_hand->material;
			}
			item->effective_material = material;
		}
		_item_unlink_update(item);
		item->update_dependencies = false;
	}
	if (RSG::utilities) {
		RSG::utilities->update_dirty_resources();
	}
}

void RendererCanvasCull::canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	if (p_enable) {
		if (!canvas_item->visibility_notifier) {
			canvas_item->visibility_notifier = visibility_notifier_allocator.new_allocation();
		}
		canvas_item->visibility_notifier->area = p_area;
		canvas_item->visibility_notifier->enter_callable = p_enter_callable;
		canvas_item->visibility_notifier->exit_callable = p_exit_callable;
	} else {
		_release_visibility_notifier(canvas_item);
	}
}

void RendererCanvasCull::_call_notifier(const Callable &p_callable) {
	if (!p_callable.is_valid()) {
		return;
	}
	if (deferred_notifier_calls) {
		p_callable.call_deferredp(nullptr, 0);
	} else {
		Variant ret;
		Callable::CallError ce;
		p_callable.callp(nullptr, 0, ret, ce);
	}
}

void RendererCanvasCull::update_visibility_notifiers() {
	const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_number() : 0;
	Item::VisibilityNotifierData *notifier = visible_notifier_head;
	while (notifier) {
		Item::VisibilityNotifierData *next = notifier->visible_next;
		if (notifier->just_visible) {
			notifier->just_visible = false;
			_call_notifier(notifier->enter_callable);
		} else if (notifier->visible_in_frame != frame) {
			if (notifier->visible_prev) {
				notifier->visible_prev->visible_next = notifier->visible_next;
			} else {
				visible_notifier_head = notifier->visible_next;
			}
			if (notifier->visible_next) {
				notifier->visible_next->visible_prev = notifier->visible_prev;
			}
			notifier->visible_prev = nullptr;
			notifier->visible_next = nullptr;
			notifier->visible_linked = false;
			_call_notifier(notifier->exit_callable);
		}
		notifier = next;
	}
}

void RendererCanvasCull::canvas_item_set_interpolated(RID p_item, bool p_interpolated) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_item_reset_physics_interpolation(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->xform_prev = canvas_item->xform_curr;
}

void RendererCanvasCull::canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->xform_prev = p_transform * canvas_item->xform_prev;
	canvas_item->xform_curr = p_transform * canvas_item->xform_curr;
}

void RendererCanvasCull::canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin, bool p_fit_empty, float p_fit_margin, bool p_blur_mipmaps) {
	Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(item);

	if (p_mode == RenderingServer::CANVAS_GROUP_MODE_DISABLED) {
		if (item->canvas_group != nullptr) {
			memdelete(item->canvas_group);
			item->canvas_group = nullptr;
		}
		return;
	}
	if (item->canvas_group == nullptr) {
		item->canvas_group = memnew(RendererCanvasRender::Item::CanvasGroup);
	}
	item->canvas_group->mode = p_mode;
	item->canvas_group->fit_empty = p_fit_empty;
	item->canvas_group->fit_margin = p_fit_margin;
	item->canvas_group->blur_mipmaps = p_blur_mipmaps;
	item->canvas_group->clear_margin = p_clear_margin;
}

void RendererCanvasCull::canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->texture_filter = p_filter;
}

void RendererCanvasCull::canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->texture_repeat = p_repeat;
}

Rect2 RendererCanvasCull::_debug_canvas_item_get_rect(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(canvas_item, Rect2());
	return canvas_item->get_rect();
}

void RendererCanvasCull::set_debug_redraw(bool p_enabled) {
	debug_redraw = p_enabled;
	if (RSG::canvas_render) {
		RSG::canvas_render->set_debug_redraw(p_enabled, debug_redraw_time, debug_redraw_color);
	}
}
