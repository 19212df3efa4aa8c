#include "servers/rendering/renderer_canvas_render.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;

RendererCompositor *RendererCompositor::create() {
	// No display server installed a driver: there is nothing to create.
	ERR_FAIL_NULL_V(_create_func, nullptr);
	return _create_func();
}

RendererCanvasRender::Item::CommandMesh::~CommandMesh() {
	if (mesh_instance.is_valid() && RSG::mesh_storage) {
		RSG::mesh_storage->mesh_instance_free(mesh_instance);
	}
}

void RendererCanvasRender::Item::Polygon::create(const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, int p_count) {
	ERR_FAIL_COND(polygon_id != 0);
	int count = p_count < 0 ? int(p_indices.size()) : p_count * 3;
	ERR_FAIL_COND(count > p_indices.size());
	{
		const int point_count = int(p_points.size());
		const Vector2 *points = p_points.ptr();
		rect_cache = Rect2();
		for (int i = 0; i < point_count; i++) {
			if (i == 0) {
				rect_cache.position = points[i];
			} else {
				rect_cache.expand_to(points[i]);
			}
		}
	}
	if (RSG::canvas_render) {
		polygon_id = RSG::canvas_render->request_polygon(p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, count);
	}
}

RendererCanvasRender::Item::Polygon::~Polygon() {
	if (polygon_id != 0 && RSG::canvas_render) {
		RSG::canvas_render->free_polygon(polygon_id);
	}
}

void *RendererCanvasRender::Item::_place_command(uint32_t p_size, uint32_t p_align) {
	// Commands are aligned inside a block; every record is far below its size.
	while (true) {
		if (current_block == blocks.size()) {
			CommandBlock block;
			block.memory = static_cast<uint8_t *>(Memory::alloc_static(COMMAND_BLOCK_SIZE));
			CRASH_COND_MSG(block.memory == nullptr, "Out of memory");
			blocks.push_back(block);
		}
		CommandBlock &block = blocks[current_block];
		const uint32_t start = (block.usage + p_align - 1) & ~(p_align - 1);
		if (start + p_size > COMMAND_BLOCK_SIZE) {
			current_block++;
			continue;
		}
		block.usage = start + p_size;
		return block.memory + start;
	}
}

void RendererCanvasRender::Item::clear() {
	Command *c = commands;
	while (c) {
		Command *n = c->next;
		if (c == commands) {
			memdelete(commands);
			commands = nullptr;
		} else {
			c->~Command();
		}
		c = n;
	}
	for (uint32_t i = 0; i <= current_block && i < blocks.size(); i++) {
		blocks[i].usage = 0;
	}
	current_block = 0;
	commands = nullptr;
	last_command = nullptr;
	rect_dirty = true;
	clip = false;
	light_masked = false;
	final_clip_owner = nullptr;
	material_owner = nullptr;
}

RendererCanvasRender::Item::~Item() {
	clear();
	for (CommandBlock &block : blocks) {
		Memory::free_static(block.memory);
	}
	if (copy_back_buffer) {
		memdelete(copy_back_buffer);
	}
}

static Rect2 xy_of(const AABB &p_aabb) {
	return Rect2(p_aabb.position.x, p_aabb.position.y, p_aabb.size.x, p_aabb.size.y);
}

Rect2 RendererCanvasRender::Item::get_rect() const {
	if (custom_rect) {
		return rect;
	}
	if (!rect_dirty && !update_when_visible && skeleton.is_null()) {
		return rect;
	}
	// An item that yields no rectangle has no extent, not the one it had
	// before its commands changed.
	rect = Rect2();
	bool found = false;
	const Transform2D *xform = nullptr;
	for (const Command *c = commands; c; c = c->next) {
		Rect2 r;
		switch (c->type) {
		case Command::TYPE_RECT:
			r = static_cast<const CommandRect *>(c)->rect;
			break;
		case Command::TYPE_NINEPATCH:
			r = static_cast<const CommandNinePatch *>(c)->rect;
			break;
		case Command::TYPE_POLYGON:
			r = static_cast<const CommandPolygon *>(c)->polygon.rect_cache;
			break;
		case Command::TYPE_PRIMITIVE: {
			const CommandPrimitive *primitive = static_cast<const CommandPrimitive *>(c);
			for (uint32_t i = 0; i < primitive->point_count && i < 4; i++) {
				if (i == 0) {
					r = Rect2(primitive->points[i], Vector2());
				} else {
					r.expand_to(primitive->points[i]);
				}
			}
		} break;
		case Command::TYPE_MESH: {
			const CommandMesh *m = static_cast<const CommandMesh *>(c);
			r = RSG::mesh_storage ? xy_of(RSG::mesh_storage->mesh_get_aabb(m->mesh, skeleton)) : Rect2();
		} break;
		case Command::TYPE_MULTIMESH: {
			const CommandMultiMesh *m = static_cast<const CommandMultiMesh *>(c);
			r = RSG::mesh_storage ? xy_of(RSG::mesh_storage->multimesh_get_aabb(m->multimesh)) : Rect2();
		} break;
		case Command::TYPE_PARTICLES: {
			const CommandParticles *p = static_cast<const CommandParticles *>(c);
			r = (p->particles.is_valid() && RSG::particles_storage) ? xy_of(RSG::particles_storage->particles_get_aabb(p->particles)) : Rect2();
		} break;
		case Command::TYPE_TRANSFORM:
			// Replaces the transform before it; transforms do not compose.
			xform = &static_cast<const CommandTransform *>(c)->xform;
			continue;
		default:
			continue;
		}
		if (xform) {
			r = xform->xform(r);
		}
		if (!found) {
			rect = r;
			found = true;
		} else {
			rect = rect.merge(r);
		}
	}
	rect_dirty = false;
	return rect;
}
