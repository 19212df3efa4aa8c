#include "scene/main/window.h"

#include "core/object/class_db.h"

Window::Window() {}

void Window::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_embedded"), &Window::is_embedded);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);
	ClassDB::add_signal(get_class_static(), MethodInfo("close_requested"));
	ClassDB::add_signal(get_class_static(), MethodInfo("go_back_requested"));
}

bool Window::is_embedded() const {
	if (!is_inside_tree()) {
		return false;
	}
	for (Viewport *vp = get_parent_viewport(); vp; vp = vp->get_parent() ? vp->get_parent_viewport() : nullptr) {
		if (vp->is_embedding_subwindows()) {
			return true;
		}
		if (!vp->get_parent()) {
			break;
		}
	}
	return false;
}
