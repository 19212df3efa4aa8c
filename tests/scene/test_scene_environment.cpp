#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "scene/register_scene_types.h"
#include "scene/scene_string_names.h"

#include <gtest/gtest.h>

namespace test_scene_environment {

// The scene layer's start-up runs once for the suite, as the engine runs it
// after the core types; its names are released while the name table lives.
class SceneEnvironment : public testing::Environment {
	CallQueue *queue = nullptr;

public:
	void SetUp() override {
		// Tree changes are the main thread's; the test runner's thread is it.
		Thread::make_main_thread();
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (MessageQueue::get_main_queue() == nullptr) {
			queue = memnew(MessageQueue);
		}
		register_scene_types();
	}
	void TearDown() override {
		const bool configured = StringName::is_configured();
		if (!configured) {
			StringName::setup();
		}
		unregister_scene_types();
		if (queue) {
			memdelete(static_cast<MessageQueue *>(queue));
			queue = nullptr;
		}
		if (!configured) {
			StringName::cleanup();
		}
	}
};

testing::Environment *const scene_environment = testing::AddGlobalTestEnvironment(new SceneEnvironment);

} // namespace test_scene_environment
