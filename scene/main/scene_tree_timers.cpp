// One-shot timers, the delete queue and the loaded-scene changes of the
// scene tree.

#include "core/config/engine.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/node_errors.h"
#include "scene/main/scene_tree.h"

void SceneTreeTimer::release_connections() {
	List<MethodInfo> signals;
	get_signal_list(&signals);
	for (const MethodInfo &signal : signals) {
		Vector<Connection> connections;
		get_signal_connection_list(signal.name, &connections);
		for (const Connection &c : connections) {
			disconnect(signal.name, c.callable);
		}
	}
}

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");
	ClassDB::add_signal(get_class_static(), MethodInfo("timeout"));
}

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	MutexLock lock(tree_mutex);
	Ref<SceneTreeTimer> timer = Ref<SceneTreeTimer>::instantiate();
	timer->set_time_left(p_delay_sec);
	timer->set_process_always(p_process_always);
	timer->set_process_in_physics(p_process_in_physics);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	timers.push_back(timer);
	return timer;
}

void SceneTree::process_timers(bool p_physics, double p_step) {
	MutexLock lock(tree_mutex);
	// Visit exactly the timers listed now: handlers may add timers (they
	// wait for the next step) and fired timers leave the list, so a
	// remembered end element could be gone before the walk reaches it.
	int remaining = timers.size();
	List<Ref<SceneTreeTimer>>::Element *E = timers.front();
	while (remaining-- > 0 && E) {
		List<Ref<SceneTreeTimer>>::Element *next = E->next();
		const Ref<SceneTreeTimer> timer = E->get();
		if ((paused && !timer->is_process_always()) || timer->is_process_in_physics() != p_physics) {
			E = next;
			continue;
		}
		double step = p_step;
		if (timer->is_ignoring_time_scale() && Engine::get_singleton()) {
			step = Engine::get_singleton()->get_process_step();
		}
		double time_left = MAX(timer->get_time_left(), 0.0) - step;
		timer->set_time_left(time_left);
		if (time_left <= 0.0) {
			// Read the successor again: a handler may have changed the list.
			timer->emit_signal(SNAME("timeout"));
			next = E->next();
			timers.erase(E);
		}
		E = next;
	}
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL_REQUIRED(p_object, "rp_object");
	MutexLock lock(tree_mutex);
	p_object->_set_queued_for_deletion(true);
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(tree_mutex);
	while (!delete_queue.is_empty()) {
		const ObjectID id = delete_queue.front()->get();
		if (Object *obj = ObjectDB::get_instance(id)) {
			memdelete(obj);
		}
		delete_queue.erase(delete_queue.front());
	}
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	const Ref<Resource> res = ResourceLoader::load(p_path);
	if (res.is_null() || !res->is_class("PackedScene")) {
		return ERR_CANT_OPEN;
	}
	const Variant edit_state = 0;
	const Variant *args[1] = {&edit_state};
	Callable::CallError ce;
	Node *new_scene = Object::cast_to<Node>(res->callp(SNAME("instantiate"), args, 1, ce).operator Object *());
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);
	return change_scene_to_node(new_scene);
}
