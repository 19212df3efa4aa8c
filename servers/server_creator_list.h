#pragma once

// The named server creators a server manager holds (physics and navigation):
// a project setting chooses one by name, "DEFAULT" chooses the registered
// server with the highest default priority.

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

class Object;

class ServerCreatorList {
	struct Entry {
		String name;
		Callable create_callback;
	};

	Vector<Entry> servers; // registration order
	int default_server_id = -1;
	int default_server_priority = -1;

public:
	int find_server_id(const String &p_name) const;
	int get_servers_count() const { return servers.size(); }
	String get_server_name(int p_id) const;
	const Callable &get_server_creator(int p_id) const;

	// Appends the server, then rewrites p_setting's choices ("DEFAULT" and
	// every name so far) and marks it restart-if-changed and basic. The
	// caller has refused a duplicate name.
	void add(const String &p_setting, const String &p_name, const Callable &p_creator);

	// The highest priority wins; an equal one keeps the earlier server.
	void set_default_server(const String &p_name, int p_priority);
	int get_default_server_id() const { return default_server_id; }

	// Searches from the last registered to the first; -1 when none matches.
	int find_latest_server_id(const String &p_name) const;

	// Calls the creator of p_id with no arguments; the caller owns the result.
	Object *create(int p_id) const;
	// The latest server registered under p_name, or null when none is.
	Object *create_named(const String &p_name) const;
	// The default server, or null when no server was made the default.
	Object *create_default() const;

	void clear();
};
