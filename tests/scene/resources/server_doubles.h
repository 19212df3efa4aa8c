#pragma once

// Servers for resource tests: a rendering server with no operations and
// physics servers that hand out real handles and log the calls they get.

#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering/rendering_server.h"

#include <string>
#include <vector>

class QuietRenderingServer : public RenderingServer {
	VNCLASS(QuietRenderingServer, RenderingServer);

public:
	bool has_os_feature(const String &) const override { return false; }
};

template <typename Base>
class LoggingPhysicsServer : public Base {
public:
	std::vector<std::string> *log = nullptr;
	uint64_t next = 1000;

	RID space_create() override {
		log->push_back("space_create");
		return RID::from_uint64(next++);
	}
	void space_set_active(RID p_space, bool p_active) override {
		log->push_back("space_set_active " + std::to_string(p_space.get_id()) + (p_active ? " on" : " off"));
	}
	void free_rid(RID p_rid) override { log->push_back("free " + std::to_string(p_rid.get_id())); }
};

class LoggingPhysicsServer2D : public LoggingPhysicsServer<PhysicsServer2DDummy> {};
class LoggingPhysicsServer3D : public LoggingPhysicsServer<PhysicsServer3DDummy> {};

// Every server a world talks to, alive for the holder's lifetime; each can
// be removed early to see how a world dies without it.
struct WorldServers {
	std::vector<std::string> log;
	RenderingServer *rendering = memnew(QuietRenderingServer);
	LoggingPhysicsServer2D *physics_2d = memnew(LoggingPhysicsServer2D);
	LoggingPhysicsServer3D *physics_3d = memnew(LoggingPhysicsServer3D);
	NavigationServer2D *navigation_2d = memnew(NavigationServer2DDummy);
	NavigationServer3D *navigation_3d = memnew(NavigationServer3DDummy);

	WorldServers() {
		physics_2d->log = &log;
		physics_3d->log = &log;
	}
	template <typename T>
	static void drop(T *&r_server) {
		if (r_server) {
			memdelete(r_server);
			r_server = nullptr;
		}
	}
	~WorldServers() {
		drop(rendering);
		drop(physics_2d);
		drop(physics_3d);
		drop(navigation_2d);
		drop(navigation_3d);
	}
};
