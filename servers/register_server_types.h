#pragma once

// The server level's class registration. Start-up calls, on the main thread:
// register_server_classes once in its "Servers" stage (after the text server
// manager and the physics and navigation managers exist), then
// add_server_singletons once every server exists, and at clean-up (or when
// no display server can be made) unregister_server_classes.

class PhysicsServer2D;
class PhysicsServer3D;
class String;

void register_server_classes();
void unregister_server_classes();
void add_server_singletons();

// The OS's server-feature callback: false until a rendering server exists.
bool rendering_has_os_feature(const String &p_feature);

// New dummy servers for the managers' "Dummy" entries; the caller owns them.
PhysicsServer2D *make_dummy_physics_server_2d();
PhysicsServer3D *make_dummy_physics_server_3d();
