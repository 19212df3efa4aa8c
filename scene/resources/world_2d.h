#pragma once

// World2D: the server objects a 2D scene lives in: one canvas, a physics
// space and a navigation map, the last two made on first request. Every
// viewport shows one world; the world keeps the set of those viewports for
// positional audio and does not own them.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"

class PhysicsDirectSpaceState2D;
class Viewport;

class World2D : public Resource {
	VNCLASS(World2D, Resource);

	RID canvas;
	mutable RID navigation_map;
	mutable RID space;
	HashMap<Viewport *, bool> viewports;

protected:
	static void _bind_methods();

public:
	RID get_canvas() const { return canvas; }
	RID get_navigation_map() const;
	RID get_space() const;
	PhysicsDirectSpaceState2D *get_direct_space_state();

	void attach_viewport(Viewport *p_viewport) { viewports.insert(p_viewport, true); }
	void detach_viewport(Viewport *p_viewport) { viewports.erase(p_viewport); }
	const HashMap<Viewport *, bool> &get_viewports() const { return viewports; }

	World2D();
	~World2D() override;
};
