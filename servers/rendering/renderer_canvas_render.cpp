#include "servers/rendering/renderer_canvas_render.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

RendererMeshStorage *RSG::mesh_storage = nullptr;
RendererParticlesStorage *RSG::particles_storage = nullptr;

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

void RendererCanvasRender::Item::push_command(Command *p_command) {
	if (last_command) {
		last_command->next = p_command;
	} else {
		commands = p_command;
	}
	last_command = p_command;
	rect_dirty = true;
}

void RendererCanvasRender::Item::clear_commands() {
	while (commands) {
		Command *next = commands->next;
		memdelete(commands);
		commands = next;
	}
	last_command = nullptr;
	rect_dirty = true;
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
			r = static_cast<const CommandPolygon *>(c)->bounds;
			break;
		case Command::TYPE_PRIMITIVE: {
			const Vector<Vector2> &points = static_cast<const CommandPrimitive *>(c)->points;
			for (int i = 0; i < points.size(); i++) {
				if (i == 0) {
					r = Rect2(points[i], Vector2());
				} else {
					r.expand_to(points[i]);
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
			r = (p->particles.is_valid() && RSG::particles_storage) ? xy_of(RSG::particles_storage->particles_get_current_aabb(p->particles)) : Rect2();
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
