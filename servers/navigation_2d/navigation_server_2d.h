#pragma once

// The 2D navigation server interface and the manager that creates the
// server a project names. The interface's operations arrive with the
// navigation servers; the dummy answers them neutrally.

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "servers/server_creator_list.h"

class NavigationServer2D : public Object {
	VNCLASS(NavigationServer2D, Object);

	static NavigationServer2D *singleton;

public:
	static NavigationServer2D *get_singleton() { return singleton; }

	NavigationServer2D();
	~NavigationServer2D() override;
};

// Does nothing; chosen by "Dummy" or when no navigation server can be made.
class NavigationServer2DDummy : public NavigationServer2D {
	VNCLASS(NavigationServer2DDummy, NavigationServer2D);
};

// A new dummy server; the caller owns it.
NavigationServer2D *make_dummy_navigation_server_2d();

class NavigationServer2DManager : public Object {
	VNCLASS(NavigationServer2DManager, Object);

	static NavigationServer2DManager *singleton;
	ServerCreatorList servers;

protected:
	static void _bind_methods();

public:
	static const String setting_property_name;

	static NavigationServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority = 0);
	int find_server_id(const String &p_name) const { return servers.find_server_id(p_name); }
	int get_servers_count() const { return servers.get_servers_count(); }
	String get_server_name(int p_id) const { return servers.get_server_name(p_id); }
	NavigationServer2D *new_default_server();
	NavigationServer2D *new_server(const String &p_name);

	NavigationServer2DManager();
	~NavigationServer2DManager() override;
};
