#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "tests/scene/scene_test_utils.h"

namespace {

// Records which input stage reached it; may mark the event handled in one.
class StageNode : public Node {
	VNCLASS(StageNode, Node);

public:
	std::vector<std::string> *log = nullptr;
	std::string handle_in;

protected:
	static void _bind_methods() {}

	void seen(const char *p_stage, const Ref<InputEvent> &p_event) {
		VN_UNUSED(p_event);
		log->push_back(u8(String(get_name())) + ":" + p_stage);
		if (handle_in == p_stage) {
			get_viewport()->set_input_as_handled();
		}
	}
	void input(const Ref<InputEvent> &p_event) override { seen("input", p_event); }
	void shortcut_input(const Ref<InputEvent> &p_event) override { seen("shortcut", p_event); }
	void unhandled_input(const Ref<InputEvent> &p_event) override { seen("unhandled", p_event); }
	void unhandled_key_input(const Ref<InputEvent> &p_event) override { seen("unhandled_key", p_event); }
};

class ViewportInputTest : public SceneTreeFixture {
protected:
	StageNode *first = nullptr;
	StageNode *second = nullptr;

	void SetUp() override {
		SceneTreeFixture::SetUp();
		ClassDB::register_class<StageNode>();
		// The root picks physics objects by default, which would take mouse
		// events after the unhandled stage.
		root()->set_physics_object_picking(false);
		first = add_stage_node("First");
		second = add_stage_node("Second");
	}
	StageNode *add_stage_node(const char *p_name) {
		StageNode *n = memnew(StageNode);
		n->set_name(p_name);
		n->log = &log;
		n->set_process_input(true);
		n->set_process_shortcut_input(true);
		n->set_process_unhandled_input(true);
		n->set_process_unhandled_key_input(true);
		root()->add_child(n);
		return n;
	}
	static Ref<InputEvent> key(int p_device = 0) {
		Ref<InputEventKey> event = Ref<InputEventKey>::instantiate();
		event->set_device(p_device);
		event->set_pressed(true);
		return Ref<InputEvent>(event.ptr());
	}
	static Ref<InputEvent> click() {
		Ref<InputEventMouseButton> event = Ref<InputEventMouseButton>::instantiate();
		event->set_pressed(true);
		event->set_position(Vector2(4, 5));
		return Ref<InputEvent>(event.ptr());
	}
	static Ref<InputEvent> joypad_button() {
		Ref<InputEventJoypadButton> event = Ref<InputEventJoypadButton>::instantiate();
		event->set_pressed(true);
		return Ref<InputEvent>(event.ptr());
	}
};

TEST_F(ViewportInputTest, StagesRunInOrderLastNodeFirst) {
	const struct {
		const char *what;
		Ref<InputEvent> event;
		std::vector<std::string> expected;
	} cases[] = {
	    {"key", key(), {"Second:input", "First:input", "Second:shortcut", "First:shortcut", "Second:unhandled_key", "First:unhandled_key", "Second:unhandled", "First:unhandled"}},
	    {"mouse", click(), {"Second:input", "First:input", "Second:unhandled", "First:unhandled"}},
	    {"joypad", joypad_button(), {"Second:input", "First:input", "Second:shortcut", "First:shortcut", "Second:unhandled", "First:unhandled"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		log.clear();
		root()->push_input(c.event, true);
		EXPECT_EQ(log, c.expected);
		EXPECT_FALSE(root()->is_input_handled());
	}
	EXPECT_EQ(root()->get_processed_events_count(), 3u);
}

TEST_F(ViewportInputTest, HandlingStopsTheLaterStages) {
	const struct {
		const char *stage;
		std::vector<std::string> expected;
	} cases[] = {
	    {"input", {"Second:input"}},
	    {"shortcut", {"Second:input", "First:input", "Second:shortcut"}},
	    {"unhandled_key", {"Second:input", "First:input", "Second:shortcut", "First:shortcut", "Second:unhandled_key"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.stage);
		log.clear();
		second->handle_in = c.stage;
		root()->push_input(key(), true);
		EXPECT_EQ(log, c.expected);
		EXPECT_TRUE(root()->is_input_handled());
	}
	// The mark lives for one event only.
	second->handle_in.clear();
	log.clear();
	root()->push_input(key(), true);
	EXPECT_EQ(log.size(), 8u);
}

TEST_F(ViewportInputTest, EngineEventsStillReachNativeHooks) {
	log.clear();
	root()->push_input(key(InputEvent::DEVICE_ID_INTERNAL), true);
	EXPECT_EQ(log.front(), "Second:input");
}

TEST_F(ViewportInputTest, DisabledPausedAndLeavingNodesAreSkipped) {
	log.clear();
	root()->set_disable_input(true);
	root()->push_input(key(), true);
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(root()->get_processed_events_count(), 0u);
	root()->set_disable_input(false);

	first->set_process_mode(Node::PROCESS_MODE_DISABLED);
	root()->push_input(click(), true);
	EXPECT_EQ(log, (std::vector<std::string>{"Second:input", "Second:unhandled"}));

	// A node that stops wanting input leaves the group.
	log.clear();
	first->set_process_mode(Node::PROCESS_MODE_INHERIT);
	second->set_process_input(false);
	second->set_process_unhandled_input(false);
	root()->push_input(click(), true);
	EXPECT_EQ(log, (std::vector<std::string>{"First:input", "First:unhandled"}));

	// Paused: a pausable tree drops the event for everyone but the always.
	log.clear();
	tree->set_pause(true);
	second->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	root()->push_input(key(), true);
	EXPECT_EQ(log, (std::vector<std::string>{"Second:shortcut", "Second:unhandled_key"}));
	tree->set_pause(false);
}

TEST_F(ViewportInputTest, PickingQueuesUnhandledPointerEvents) {
	root()->set_physics_object_picking(true);
	log.clear();
	root()->push_input(click(), true);
	EXPECT_TRUE(root()->is_input_handled());
	EXPECT_EQ(root()->get_picking_queue_size(), 1);
	root()->push_input(key(), true);
	EXPECT_FALSE(root()->is_input_handled());
	EXPECT_EQ(root()->get_picking_queue_size(), 1);
	root()->set_physics_object_picking(false);
}

TEST_F(ViewportInputTest, RefusedCallsAndRepeatedMouseNotices) {
	Viewport *detached = memnew(Window);
	ErrorCapture capture;
	detached->push_input(key(), true);
	root()->push_input(Ref<InputEvent>(), true);
	root()->notify_mouse_entered();
	root()->notify_mouse_entered();
	root()->notify_mouse_exited();
	root()->notify_mouse_exited();
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Required object \"rp_event\" is null.");
	EXPECT_EQ(capture.reports[2].error, "The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
	EXPECT_EQ(capture.reports[3].error, "The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
	memdelete(detached);
}

TEST_F(ViewportInputTest, EventsAreBroughtIntoViewportCoordinates) {
	root()->set_global_canvas_transform(Transform2D(0.0, Vector2(10, 20)));
	Ref<InputEventMouseButton> event = Ref<InputEventMouseButton>::instantiate();
	event->set_position(Vector2(15, 25));
	root()->push_input(Ref<InputEvent>(event.ptr()));
	EXPECT_EQ(root()->get_mouse_position(), Vector2(5, 5));
}

} // namespace
