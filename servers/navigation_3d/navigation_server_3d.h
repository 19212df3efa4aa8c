#pragma once

// The 3D navigation server interface and the manager that creates the
// server a project names. The interface's operations arrive with the
// navigation servers; the dummy answers them neutrally.

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "servers/server_creator_list.h"

class NavigationServer3D : public Object {
	VNCLASS(NavigationServer3D, Object);

	static NavigationServer3D *singleton;

public:
	static NavigationServer3D *get_singleton() { return singleton; }

	NavigationServer3D();
	~NavigationServer3D() override;
};

// Does nothing; chosen by "Dummy" or when no navigation server can be made.
class NavigationServer3DDummy : public NavigationServer3D {
	VNCLASS(NavigationServer3DDummy, NavigationServer3D);
};

// A new dummy server; the caller owns it.
NavigationServer3D *make_dummy_navigation_server_3d();

class NavigationServer3DManager : public Object {
	VNCLASS(NavigationServer3DManager, Object);

	static NavigationServer3DManager *singleton;
	ServerCreatorList servers;

protected:
	static void _bind_methods();

public:
	static const String setting_property_name;

	static NavigationServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority = 0);
	int find_server_id(const String &p_name) const { return servers.find_server_id(p_name); }
	int get_servers_count() const { return servers.get_servers_count(); }
	String get_server_name(int p_id) const { return servers.get_server_name(p_id); }
	NavigationServer3D *new_default_server();
	NavigationServer3D *new_server(const String &p_name);

	NavigationServer3DManager();
	~NavigationServer3DManager() override;
};
