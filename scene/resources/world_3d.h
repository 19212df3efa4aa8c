#pragma once

// World3D: one 3D world's rendering scenario, physics space and navigation
// map, with the environments, camera attributes and compositor the scenario
// uses and the cameras currently inside it. It creates and frees the server
// objects; it never draws, steps or queries anything itself.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "scene/resources/server_resource.h"

class Camera3D;
class PhysicsDirectSpaceState3D;

class World3D : public Resource {
	VNCLASS(World3D, Resource);

	RID scenario;
	mutable RID space;
	mutable RID navigation_map;
	Ref<Environment> environment;
	Ref<Environment> fallback_environment;
	Ref<CameraAttributes> camera_attributes;
	Ref<Compositor> compositor;
	HashMap<Camera3D *, bool> cameras;

protected:
	static void _bind_methods();

public:
	RID get_space() const;
	RID get_navigation_map() const;
	RID get_scenario() const { return scenario; }

	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const { return environment; }
	void set_fallback_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_fallback_environment() const { return fallback_environment; }
	void set_camera_attributes(const Ref<CameraAttributes> &p_camera_attributes);
	Ref<CameraAttributes> get_camera_attributes() const { return camera_attributes; }
	void set_compositor(const Ref<Compositor> &p_compositor);
	Ref<Compositor> get_compositor() const { return compositor; }

	PhysicsDirectSpaceState3D *get_direct_space_state();

	void add_camera(Camera3D *p_camera) { cameras.insert(p_camera, true); }
	void remove_camera(Camera3D *p_camera) { cameras.erase(p_camera); }
	const HashMap<Camera3D *, bool> &get_cameras() const { return cameras; }

	World3D();
	~World3D() override;
};
