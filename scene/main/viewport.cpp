#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "scene/main/node_errors.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

Viewport::Viewport() {
	const String id = String::itos(int64_t(uint64_t(get_instance_id())));
	input_group = StringName("_vp_input" + id);
	shortcut_input_group = StringName("_vp_shortcut_input" + id);
	unhandled_input_group = StringName("_vp_unhandled_input" + id);
	unhandled_key_input_group = StringName("_vp_unhandled_key_input" + id);
}

Ref<World2D> Viewport::find_world_2d() const {
	if (world_2d.is_null()) {
		world_2d = Ref<World2D>::instantiate();
	}
	return world_2d;
}

Viewport::~Viewport() {
	picking_event_queue.clear();
}

void Viewport::_notification(int p_what) {
	switch (p_what) {
	case NOTIFICATION_VP_MOUSE_ENTER: {
		gui.pointer_inside = true;
	} break;
	case NOTIFICATION_VP_MOUSE_EXIT: {
		gui.pointer_inside = false;
	} break;
	case NOTIFICATION_EXIT_TREE: {
		picking_event_queue.clear();
	} break;
	}
}

Viewport *Viewport::get_parent_viewport() const {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Node *parent = get_parent();
	return parent ? parent->get_viewport() : nullptr;
}

Viewport *Viewport::_input_root() {
	Viewport *vp = this;
	while (!vp->handle_input_locally || vp != this) {
		if (Object::cast_to<Window>(vp)) {
			break;
		}
		Node *parent = vp->get_parent();
		if (!parent || !parent->get_viewport()) {
			break;
		}
		vp = parent->get_viewport();
		if (vp->handle_input_locally) {
			// A locally handling viewport keeps its own flag: it is the root.
			break;
		}
	}
	return vp;
}

Transform2D Viewport::get_final_transform() const {
	return stretch_transform * global_canvas_transform;
}

Ref<InputEvent> Viewport::_localize_event(const Ref<InputEvent> &p_event) const {
	const Transform2D xform = get_final_transform().affine_inverse();
	Ref<InputEvent> event = p_event->xformed_by(xform, Vector2());
	InputEventMouse *mouse = Object::cast_to<InputEventMouse>(event.ptr());
	if (mouse) {
		mouse->set_global_position(mouse->get_position());
	}
	return event;
}

void Viewport::_track_mouse_over(const Vector2 &p_pos) {
	gui.pointer_position = p_pos;
}

void Viewport::_mouse_left_viewport() {
	if (!is_inside_tree() || disable_input) {
		return;
	}
	gui.mouse_over = ObjectID();
	notification(NOTIFICATION_VP_MOUSE_EXIT);
}

void Viewport::_gui_input_event(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}

bool Viewport::_sub_windows_forward_input(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
	return false;
}

void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_NULL_REQUIRED(p_event.ptr(), "rp_event");
	if (disable_input) {
		return;
	}
	input_handled_mark = false;
	if (!handle_input_locally) {
		_input_root()->input_handled_mark = false;
	}
	Ref<InputEvent> event = p_local_coords ? p_event : _localize_event(p_event);

	const InputEventMouse *mouse = Object::cast_to<InputEventMouse>(event.ptr());
	// Without native windows under the mouse (no display-server windows yet)
	// every viewport tracks the position itself.
	if (mouse && !_is_embedded()) {
		_track_mouse_over(mouse->get_position());
	}

	if (embedding_subwindows && _sub_windows_forward_input(event)) {
		set_input_as_handled();
		return;
	}
	if (!_can_receive_input()) {
		return;
	}
	if (!is_input_handled()) {
		get_tree()->_call_input_pause(input_group, 0, event, this);
	}
	if (is_input_handled()) {
		_gui_cleanup_internal_state(event);
	} else {
		_gui_input_event(event);
	}
	if (!is_input_handled()) {
		_push_unhandled_input_internal(event);
	}
	input_event_count++;
}

void Viewport::_push_unhandled_input_internal(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(!is_inside_tree());
	SceneTree *tree = get_tree();
	if (Object::cast_to<InputEventKey>(p_event.ptr()) || Object::cast_to<InputEventShortcut>(p_event.ptr()) || Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		tree->_call_input_pause(shortcut_input_group, 1, p_event, this);
	}
	if (!is_input_handled() && Object::cast_to<InputEventKey>(p_event.ptr())) {
		tree->_call_input_pause(unhandled_key_input_group, 3, p_event, this);
	}
	if (!is_input_handled()) {
		tree->_call_input_pause(unhandled_input_group, 2, p_event, this);
	}
	if (physics_object_picking && !is_input_handled()) {
		const Input *input = Input::get_singleton();
		const bool captured = input && input->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED;
		if (!captured && (Object::cast_to<InputEventMouse>(p_event.ptr()) || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) || Object::cast_to<InputEventScreenTouch>(p_event.ptr()))) {
			picking_event_queue.push_back(p_event);
			set_input_as_handled();
		}
	}
}

void Viewport::push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	WARN_PRINT_ONCE("This method has been deprecated and will be removed in the future. The \"push_unhandled_input()\" method is deprecated, use \"push_input()\" instead.");
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_NULL_REQUIRED(p_event.ptr(), "rp_event");
	input_handled_mark = false;
	if (disable_input || !_can_receive_input()) {
		return;
	}
	_push_unhandled_input_internal(p_local_coords ? p_event : _localize_event(p_event));
}

void Viewport::set_input_as_handled() {
	if (!handle_input_locally) {
		ERR_FAIL_COND(!is_inside_tree());
		Viewport *root = _input_root();
		if (root != this) {
			root->set_input_as_handled();
			return;
		}
	}
	input_handled_mark = true;
}

bool Viewport::is_input_handled() const {
	if (!handle_input_locally) {
		ERR_FAIL_COND_V(!is_inside_tree(), false);
		Viewport *root = const_cast<Viewport *>(this)->_input_root();
		if (root != this) {
			return root->is_input_handled();
		}
	}
	return input_handled_mark;
}

void Viewport::set_disable_input(bool p_disable) {
	if (p_disable == disable_input) {
		return;
	}
	if (p_disable) {
		gui.mouse_focus = ObjectID();
		_mouse_left_viewport();
		gui.tooltip_control = ObjectID();
	}
	disable_input = p_disable;
}

void Viewport::notify_mouse_entered() {
	if (gui.pointer_inside) {
		WARN_PRINT_ED("The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
		return;
	}
	notification(NOTIFICATION_VP_MOUSE_ENTER);
}

void Viewport::notify_mouse_exited() {
	if (!gui.pointer_inside) {
		WARN_PRINT_ED("The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
		return;
	}
	_mouse_left_viewport();
}

void Viewport::push_text_input(const String &p_text) {
	Object *focus = ObjectDB::get_instance(gui.key_focus);
	if (focus && focus->has_method(SNAME("_set_text"))) {
		const Variant text = p_text;
		const Variant flag = false;
		const Variant *args[2] = {&text, &flag};
		Callable::CallError ce;
		focus->callp(SNAME("_set_text"), args, 2, ce);
	}
}

void Viewport::set_physics_object_picking(bool p_enable) {
	physics_object_picking = p_enable;
	if (!physics_object_picking) {
		picking_event_queue.clear();
	}
}
