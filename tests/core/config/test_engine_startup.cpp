// Start-up wiring between the engine's core objects: the settings take their
// "input/" defaults from the input action map's built-in table.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/register_core_types.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_engine_startup {

TEST(EngineStartupTest, FreshSettingsHoldTheBuiltInInputActions) {
	TestOS os;
	Engine engine;
	register_core_types();
	{
		InputMap map;
		ProjectSettings settings;
		const HashMap<String, List<Ref<InputEvent>>> &table = map.builtin_input_actions();
		int found = 0;
		for (const KeyValue<String, List<Ref<InputEvent>>> &E : table) {
			const String key = "input/" + E.key;
			ASSERT_TRUE(settings.has_setting(key)) << u8(key);
			const Dictionary action = settings.get_setting(key);
			EXPECT_EQ(action["deadzone"], Variant(0.5)) << u8(key);
			const Array events = action["events"];
			ASSERT_EQ(events.size(), E.value.size()) << u8(key);
			int i = 0;
			for (const Ref<InputEvent> &event : E.value) {
				EXPECT_EQ(events[i++].get_validated_object(), event.ptr()) << u8(key);
			}
			found++;
		}
		EXPECT_EQ(found, 91);
		// The table's order is the settings' order.
		EXPECT_EQ(settings.get_order("input/ui_select"), settings.get_order("input/ui_accept") + 1);
		const Dictionary undo = settings.get_setting("input/ui_undo");
		const Ref<InputEventKey> key = Array(undo["events"])[0];
		ASSERT_TRUE(key.is_valid());
		EXPECT_EQ(key->get_keycode(), Key::Z);
	}
	unregister_core_types();

	// Once the core is gone the settings no longer reach the map.
	InputMap map;
	ProjectSettings settings;
	EXPECT_FALSE(settings.has_setting("input/ui_accept"));
}

TEST(EngineStartupTest, WithoutAnInputMapTheSettingsHaveNoInputActions) {
	TestOS os;
	Engine engine;
	register_core_types();
	{
		ProjectSettings settings;
		EXPECT_FALSE(settings.has_setting("input/ui_accept"));
		EXPECT_TRUE(settings.has_setting("application/config/name"));
	}
	unregister_core_types();
}

} // namespace test_engine_startup
