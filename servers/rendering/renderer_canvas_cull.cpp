#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/project_settings.h"
#include "core/object/property_info.h"
#include "core/os/memory.h"
#include "core/string/vformat.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/texture_storage.h"

RendererCanvasCull *RendererCanvasCull::singleton = nullptr;

// Chunks of about 64 KiB, and enough of them for the pool's ceiling.
template <typename T>
static uint32_t canvas_pool_chunk_elements() {
	const uint32_t elements = uint32_t(65536 / sizeof(T));
	return elements > 0 ? elements : 1;
}

template <typename T>
static uint32_t canvas_pool_chunk_limit(uint32_t p_ceiling) {
	const uint32_t elements = canvas_pool_chunk_elements<T>();
	return (p_ceiling + elements - 1) / elements;
}

#define CANVAS_POOL(m_type, m_ceiling) canvas_pool_chunk_elements<m_type>(), canvas_pool_chunk_limit<m_type>(m_ceiling)

RendererCanvasCull::RendererCanvasCull()
    : canvas_light_occluder_polygon_owner(CANVAS_POOL(LightOccluderPolygon, RECORD_LIMIT)),
      canvas_light_occluder_owner(CANVAS_POOL(RendererCanvasRender::LightOccluderInstance, RECORD_LIMIT)),
      canvas_owner(CANVAS_POOL(Canvas, RECORD_LIMIT)),
      canvas_item_owner(CANVAS_POOL(Item, ITEM_LIMIT)),
      canvas_light_owner(CANVAS_POOL(RendererCanvasRender::Light, RECORD_LIMIT)) {
	z_list = static_cast<Item **>(Memory::alloc_static(sizeof(Item *) * Z_RANGE));
	z_last_list = static_cast<Item **>(Memory::alloc_static(sizeof(Item *) * Z_RANGE));
	CRASH_COND_MSG(z_list == nullptr || z_last_list == nullptr, "Out of memory");
	for (int i = 0; i < Z_RANGE; i++) {
		z_list[i] = nullptr;
		z_last_list[i] = nullptr;
	}

	if (ProjectSettings::get_singleton()) {
		debug_redraw_time = define_setting(PropertyInfo(Variant::FLOAT, "debug/canvas_items/debug_redraw_time", PROPERTY_HINT_RANGE, "0.1,2,0.001,or_greater"), 1.0);
		debug_redraw_color = define_setting("debug/canvas_items/debug_redraw_color", Color(1.0, 0.2, 0.2, 0.5));
	}

	singleton = this;
}

RendererCanvasCull::~RendererCanvasCull() {
	Memory::free_static(z_list);
	Memory::free_static(z_last_list);
	// The pools report what is left when they go.
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- Small helpers -----------------------------------------------------------

int RendererCanvasCull::Canvas::find_item(Item *p_item) const {
	const int count = int(child_items.size());
	Item *const *items = child_items.ptr();
	for (int i = 0; i < count; i++) {
		if (items[i] == p_item) {
			return i;
		}
	}
	return -1;
}

void RendererCanvasCull::Canvas::erase_item(Item *p_item) {
	const int idx = find_item(p_item);
	if (idx >= 0) {
		child_items.remove_at(idx);
	}
}

RendererCanvasCull::Item::~Item() {
	// A queued item must not be visited by the next flush.
	if (update_linked && singleton) {
		singleton->_item_unlink_update(this);
	}
	instance_shader_parameters.clear();
	child_items.clear();
	// The commands and blocks go with the base.
}

void RendererCanvasCull::InterpolationLists::swap() {
	Vector<RID> *old_previous = previous;
	previous = current;
	current = old_previous;
	current->clear();
}

static void erase_first_unordered(Vector<RID> &r_list, RID p_rid) {
	const int idx = int(r_list.find(p_rid));
	if (idx < 0) {
		return;
	}
	const int last = int(r_list.size()) - 1;
	if (idx != last) {
		r_list.set(idx, r_list[last]);
	}
	r_list.remove_at(last);
}

void RendererCanvasCull::_unqueue_interpolated(InterpolationLists &r_lists, RID p_rid) {
	erase_first_unordered(*r_lists.current, p_rid);
	erase_first_unordered(*r_lists.previous, p_rid);
}

void RendererCanvasCull::_mark_ysort_dirty(Item *p_item) {
	p_item->ysort_subtree_count = -1;
	// The walk follows parent links; a cycle cannot form (set_parent refuses
	// one), yet the bound keeps a corrupted chain from looping forever.
	uint32_t steps = canvas_item_owner.get_rid_count();
	Item *item = p_item;
	while (steps-- > 0) {
		if (!canvas_item_owner.owns(item->parent)) {
			return;
		}
		item = canvas_item_owner.get_or_null(item->parent);
		if (item == nullptr || !item->sort_children_by_y) {
			return;
		}
		item->ysort_subtree_count = -1;
	}
}

void RendererCanvasCull::_item_queue_update(Item *p_item) {
	p_item->update_dependencies = true;
	if (p_item->update_linked) {
		return;
	}
	p_item->update_prev = nullptr;
	p_item->update_next = update_list_head;
	if (update_list_head) {
		update_list_head->update_prev = p_item;
	}
	update_list_head = p_item;
	p_item->update_linked = true;
}

void RendererCanvasCull::_item_unlink_update(Item *p_item) {
	if (!p_item->update_linked) {
		return;
	}
	if (p_item->update_prev) {
		p_item->update_prev->update_next = p_item->update_next;
	} else {
		update_list_head = p_item->update_next;
	}
	if (p_item->update_next) {
		p_item->update_next->update_prev = p_item->update_prev;
	}
	p_item->update_prev = nullptr;
	p_item->update_next = nullptr;
	p_item->update_linked = false;
}

// --- Canvases ----------------------------------------------------------------

RID RendererCanvasCull::canvas_allocate() {
	return canvas_owner.allocate_rid();
}

void RendererCanvasCull::canvas_initialize(RID p_rid) {
	canvas_owner.initialize_rid(p_rid);
}

RID RendererCanvasCull::canvas_create() {
	RID rid = canvas_allocate();
	if (rid.is_valid()) {
		canvas_initialize(rid);
	}
	return rid;
}

void RendererCanvasCull::canvas_set_item_mirroring(RID p_canvas, RID p_item, const Point2 &p_mirroring) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	int idx = canvas->find_item(canvas_item);
	ERR_FAIL_COND(idx == -1);

	bool is_repeat_source = (p_mirroring.x || p_mirroring.y);
	canvas_item->repeat_source = is_repeat_source;
	canvas_item->repeat_source_item = is_repeat_source ? canvas_item : nullptr;
	canvas_item->repeat_size = p_mirroring;
	canvas_item->repeat_times = 1;
}

void RendererCanvasCull::canvas_set_item_repeat(RID p_item, const Point2 &p_repeat_size, int p_repeat_times) {
	ERR_FAIL_COND(p_repeat_times < 0);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	bool is_repeat_source = (p_repeat_size.x || p_repeat_size.y) && p_repeat_times;
	canvas_item->repeat_source = is_repeat_source;
	canvas_item->repeat_source_item = is_repeat_source ? canvas_item : nullptr;
	canvas_item->repeat_size = p_repeat_size;
	canvas_item->repeat_times = p_repeat_times;
}

void RendererCanvasCull::canvas_set_modulate(RID p_canvas, const Color &p_color) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->modulate = p_color;
}

void RendererCanvasCull::canvas_set_disable_scale(bool p_disable) {
	disable_scale = p_disable;
}

void RendererCanvasCull::canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->parent = p_parent;
	canvas->parent_scale = p_scale;
}

// --- Canvas textures -----------------------------------------------------------

RID RendererCanvasCull::canvas_texture_allocate() {
	ERR_FAIL_NULL_V(RSG::texture_storage, RID());
	return RSG::texture_storage->canvas_texture_allocate();
}

void RendererCanvasCull::canvas_texture_initialize(RID p_rid) {
	ERR_FAIL_NULL(RSG::texture_storage);
	RSG::texture_storage->canvas_texture_initialize(p_rid);
}

void RendererCanvasCull::canvas_texture_set_channel(RID p_canvas_texture, RenderingServer::CanvasTextureChannel p_channel, RID p_texture) {
	ERR_FAIL_NULL(RSG::texture_storage);
	RSG::texture_storage->canvas_texture_set_channel(p_canvas_texture, p_channel, p_texture);
}

void RendererCanvasCull::canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess) {
	ERR_FAIL_NULL(RSG::texture_storage);
	RSG::texture_storage->canvas_texture_set_shading_parameters(p_canvas_texture, p_base_color, p_shininess);
}

void RendererCanvasCull::canvas_texture_set_texture_filter(RID p_canvas_texture, RenderingServer::CanvasItemTextureFilter p_filter) {
	ERR_FAIL_NULL(RSG::texture_storage);
	RSG::texture_storage->canvas_texture_set_texture_filter(p_canvas_texture, p_filter);
}

void RendererCanvasCull::canvas_texture_set_texture_repeat(RID p_canvas_texture, RenderingServer::CanvasItemTextureRepeat p_repeat) {
	ERR_FAIL_NULL(RSG::texture_storage);
	RSG::texture_storage->canvas_texture_set_texture_repeat(p_canvas_texture, p_repeat);
}

// --- Canvas items ----------------------------------------------------------------

RID RendererCanvasCull::canvas_item_allocate() {
	return canvas_item_owner.allocate_rid();
}

void RendererCanvasCull::canvas_item_initialize(RID p_rid) {
	canvas_item_owner.initialize_rid(p_rid);
	Item *instance = canvas_item_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(instance);
	instance->self = p_rid;
}

RID RendererCanvasCull::canvas_item_create() {
	RID rid = canvas_item_allocate();
	if (rid.is_valid()) {
		canvas_item_initialize(rid);
	}
	return rid;
}

void RendererCanvasCull::canvas_item_set_parent(RID p_item, RID p_parent) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	if (canvas_item->parent.is_valid()) {
		if (canvas_owner.owns(canvas_item->parent)) {
			Canvas *canvas = canvas_owner.get_or_null(canvas_item->parent);
			canvas->erase_item(canvas_item);
		} else if (canvas_item_owner.owns(canvas_item->parent)) {
			Item *item_owner = canvas_item_owner.get_or_null(canvas_item->parent);
			const int idx = int(item_owner->child_items.find(canvas_item));
			if (idx >= 0) {
				item_owner->child_items.remove_at(idx);
			}
			if (item_owner->sort_children_by_y) {
				_mark_ysort_dirty(item_owner);
			}
		}
		canvas_item->parent = RID();
	}

	if (p_parent.is_null()) {
		return;
	}
	if (canvas_owner.owns(p_parent)) {
		Canvas *canvas = canvas_owner.get_or_null(p_parent);
		canvas->child_items.push_back(canvas_item);
		canvas->children_order_dirty = true;
	} else if (canvas_item_owner.owns(p_parent)) {
		Item *item_owner = canvas_item_owner.get_or_null(p_parent);
		// An item under itself or under one of its descendants would make the
		// tree a cycle, which every walk of the tree would follow forever.
		uint32_t steps = canvas_item_owner.get_rid_count();
		for (Item *up = item_owner; up != nullptr && steps-- > 0; up = canvas_item_owner.get_or_null(up->parent)) {
			ERR_FAIL_COND_MSG(up == canvas_item, "An item cannot be a child of itself or of its descendants.");
			if (!canvas_item_owner.owns(up->parent)) {
				break;
			}
		}
		item_owner->child_items.push_back(canvas_item);
		item_owner->children_order_dirty = true;
		if (item_owner->sort_children_by_y) {
			_mark_ysort_dirty(item_owner);
		}
	} else {
		ERR_FAIL_MSG("Invalid parent.");
	}
	canvas_item->parent = p_parent;
}

void RendererCanvasCull::canvas_item_set_visible(RID p_item, bool p_visible) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visible = p_visible;
	_mark_ysort_dirty(canvas_item);
}

void RendererCanvasCull::canvas_item_set_light_mask(RID p_item, int p_mask) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->light_mask = uint32_t(p_mask);
}

void RendererCanvasCull::canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visibility_layer = p_layer;
}

uint32_t RendererCanvasCull::canvas_item_get_visibility_layer(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(canvas_item, 0);
	return canvas_item->visibility_layer;
}

void RendererCanvasCull::canvas_item_set_transform(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (physics_interpolation_enabled && canvas_item->interpolated && !canvas_item->on_interpolate_transform_list) {
		item_interpolation.current->push_back(p_item);
		canvas_item->on_interpolate_transform_list = true;
	}
	canvas_item->xform_curr = p_transform;
}

void RendererCanvasCull::canvas_item_set_clip(RID p_item, bool p_clip) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clip = p_clip;
}

void RendererCanvasCull::canvas_item_set_distance_field_mode(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->distance_field = p_enable;
}

void RendererCanvasCull::canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->custom_rect = p_custom_rect;
	canvas_item->rect = p_rect;
}

void RendererCanvasCull::canvas_item_set_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_self_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->self_modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_draw_behind_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->draw_behind_parent = p_enable;
}

void RendererCanvasCull::canvas_item_set_use_identity_transform(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_identity_transform = p_enable;
}

void RendererCanvasCull::canvas_item_set_update_when_visible(RID p_item, bool p_update) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->update_when_visible = p_update;
}

void RendererCanvasCull::canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->sort_children_by_y = p_enable;
	_mark_ysort_dirty(canvas_item);
}

void RendererCanvasCull::canvas_item_set_z_index(RID p_item, int p_z) {
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_index = p_z;
}

void RendererCanvasCull::canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_as_relative_to_parent = p_enable;
}

void RendererCanvasCull::canvas_item_attach_skeleton(RID p_item, RID p_skeleton) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (canvas_item->skeleton == p_skeleton) {
		return;
	}
	canvas_item->skeleton = p_skeleton;

	for (RendererCanvasRender::Item::Command *c = canvas_item->commands; c; c = c->next) {
		if (c->type != RendererCanvasRender::Item::Command::TYPE_MESH) {
			continue;
		}
		RendererCanvasRender::Item::CommandMesh *cm = static_cast<RendererCanvasRender::Item::CommandMesh *>(c);
		if (RSG::mesh_storage == nullptr) {
			continue;
		}
		if (canvas_item->skeleton.is_valid()) {
			if (cm->mesh_instance.is_null()) {
				cm->mesh_instance = RSG::mesh_storage->mesh_instance_create(cm->mesh);
			}
			RSG::mesh_storage->mesh_instance_set_skeleton(cm->mesh_instance, canvas_item->skeleton);
		} else if (cm->mesh_instance.is_valid()) {
			RSG::mesh_storage->mesh_instance_free(cm->mesh_instance);
			cm->mesh_instance = RID();
		}
	}
}

void RendererCanvasCull::canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_enable) {
		if (canvas_item->copy_back_buffer == nullptr) {
			canvas_item->copy_back_buffer = memnew(RendererCanvasRender::Item::CopyBackBuffer);
		}
		canvas_item->copy_back_buffer->rect = p_rect;
		canvas_item->copy_back_buffer->full = p_rect == Rect2();
	} else if (canvas_item->copy_back_buffer) {
		memdelete(canvas_item->copy_back_buffer);
		canvas_item->copy_back_buffer = nullptr;
	}
}

void RendererCanvasCull::canvas_item_clear(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clear();
}

void RendererCanvasCull::canvas_item_set_material(RID p_item, RID p_material) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->material = p_material;
	_item_queue_update(canvas_item);
}

// --- Physics interpolation ---------------------------------------------------------

template <typename T>
void RendererCanvasCull::_interpolation_tick(InterpolationLists &r_lists, RID_Owner<T, true> &r_owner) {
	for (const RID &rid : *r_lists.previous) {
		T *record = r_owner.get_or_null(rid);
		if (record && !record->on_interpolate_transform_list) {
			record->xform_prev = record->xform_curr;
		}
	}
	for (const RID &rid : *r_lists.current) {
		T *record = r_owner.get_or_null(rid);
		if (record) {
			record->xform_prev = record->xform_curr;
			record->on_interpolate_transform_list = false;
		}
	}
	r_lists.swap();
}

void RendererCanvasCull::update_interpolation_tick() {
	_interpolation_tick(item_interpolation, canvas_item_owner);
	_interpolation_tick(light_interpolation, canvas_light_owner);
	_interpolation_tick(occluder_interpolation, canvas_light_occluder_owner);
}

// --- Freeing -----------------------------------------------------------------------

bool RendererCanvasCull::free(RID p_rid) {
	if (canvas_owner.owns(p_rid)) {
		return _free_canvas(p_rid);
	}
	if (canvas_item_owner.owns(p_rid)) {
		return _free_item(p_rid);
	}
	if (canvas_light_owner.owns(p_rid)) {
		return _free_light(p_rid);
	}
	if (canvas_light_occluder_owner.owns(p_rid)) {
		return _free_occluder(p_rid);
	}
	if (canvas_light_occluder_polygon_owner.owns(p_rid)) {
		return _free_occluder_polygon(p_rid);
	}
	return false;
}

bool RendererCanvasCull::_free_canvas(RID p_rid) {
	Canvas *canvas = canvas_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_V(canvas, false);

	// The viewports that show the canvas drop it through the viewport
	// server's hook.
	while (!canvas->viewports.is_empty()) {
		const RID viewport = canvas->viewports.begin()->key;
		if (viewport_remove_canvas_func && !viewport_remove_canvas_func(viewport, p_rid)) {
			return true;
		}
		canvas->viewports.erase(viewport);
	}

	for (Item *item : canvas->child_items) {
		item->parent = RID();
	}
	for (KeyValue<RendererCanvasRender::Light *, bool> &E : canvas->lights) {
		E.key->canvas = RID();
	}
	for (KeyValue<RendererCanvasRender::Light *, bool> &E : canvas->directional_lights) {
		E.key->canvas = RID();
	}
	for (KeyValue<RendererCanvasRender::LightOccluderInstance *, bool> &E : canvas->occluders) {
		E.key->canvas = RID();
	}
	canvas_owner.free(p_rid);
	return true;
}

void RendererCanvasCull::_release_visibility_notifier(Item *p_item) {
	Item::VisibilityNotifierData *notifier = p_item->visibility_notifier;
	if (notifier == nullptr) {
		return;
	}
	if (notifier->visible_linked) {
		if (notifier->visible_prev) {
			notifier->visible_prev->visible_next = notifier->visible_next;
		} else {
			visible_notifier_head = notifier->visible_next;
		}
		if (notifier->visible_next) {
			notifier->visible_next->visible_prev = notifier->visible_prev;
		}
	}
	visibility_notifier_allocator.delete_allocation(notifier);
	p_item->visibility_notifier = nullptr;
}

bool RendererCanvasCull::_free_item(RID p_rid) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_V(canvas_item, true);

	canvas_item->on_interpolate_transform_list = false;
	if (physics_interpolation_enabled) {
		_unqueue_interpolated(item_interpolation, p_rid);
	}

	if (canvas_item->parent.is_valid()) {
		if (canvas_owner.owns(canvas_item->parent)) {
			Canvas *canvas = canvas_owner.get_or_null(canvas_item->parent);
			canvas->erase_item(canvas_item);
		} else if (canvas_item_owner.owns(canvas_item->parent)) {
			Item *item_owner = canvas_item_owner.get_or_null(canvas_item->parent);
			const int idx = int(item_owner->child_items.find(canvas_item));
			if (idx >= 0) {
				item_owner->child_items.remove_at(idx);
			}
			if (item_owner->sort_children_by_y) {
				_mark_ysort_dirty(item_owner);
			}
		}
	}

	for (Item *child : canvas_item->child_items) {
		child->parent = RID();
	}

	_release_visibility_notifier(canvas_item);

	canvas_item_set_material(canvas_item->self, RID());
	update_dirty_items();

	if (canvas_item->canvas_group) {
		memdelete(canvas_item->canvas_group);
		canvas_item->canvas_group = nullptr;
	}

	canvas_item_owner.free(p_rid);
	return true;
}

template <typename T>
void RendererCanvasCull::_free_rids(RID_Owner<T, true> &r_owner, const char *p_type) {
	LocalVector<RID> owned = r_owner.get_owned_list();
	if (owned.size()) {
		if (owned.size() == 1) {
			WARN_PRINT(vformat("1 RID of type \"%s\" was leaked.", p_type));
		} else {
			WARN_PRINT(vformat("%d RIDs of type \"%s\" were leaked.", owned.size(), p_type));
		}
		for (const RID &rid : owned) {
			free(rid);
		}
	}
}

void RendererCanvasCull::finalize() {
	_free_rids(canvas_owner, "Canvas");
	_free_rids(canvas_item_owner, "CanvasItem");
	_free_rids(canvas_light_owner, "CanvasLight");
	_free_rids(canvas_light_occluder_owner, "CanvasLightOccluder");
	_free_rids(canvas_light_occluder_polygon_owner, "CanvasLightOccluderPolygon");
}
