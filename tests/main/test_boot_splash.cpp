#include "main/main_boot_splash.h"
#include "main/main_state.h"

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "servers/rendering/rendering_server_headless.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_boot_splash {

// Records what the splash asks of the renderer.
class SplashRecordingServer : public RenderingServerHeadless {
public:
	struct Boot {
		Ref<Image> image;
		Color color;
		int stretch = -1;
		bool filter = false;
	};
	std::vector<Boot> boots;
	std::vector<Color> clear_colors;

	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_stretch_mode, bool p_filter) override {
		boots.push_back({ p_image, p_color, int(p_stretch_mode), p_filter });
	}
	void set_default_clear_color(const Color &p_color) override { clear_colors.push_back(p_color); }
};

struct SplashScope {
	ProjectSettings settings;
	SplashRecordingServer server;
	SplashScope() {
		register_core_drivers(); // the in-memory PNG decoder
		define_setting("application/boot_splash/bg_color", Color(0.14, 0.14, 0.14, 1.0));
		define_setting("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3, 1.0));
	}
	~SplashScope() { unregister_core_drivers(); }
};

TEST(BootSplashTest, DefaultsShowTheBuiltInSplashUnstretched) {
	SplashScope scope;
	ErrorCapture capture;
	setup_boot_logo();
	EXPECT_EQ(capture.count(), 0u);
	ASSERT_EQ(scope.server.boots.size(), 1u);
	const SplashRecordingServer::Boot &boot = scope.server.boots[0];
	ASSERT_TRUE(boot.image.is_valid());
	EXPECT_EQ(boot.image->get_width(), 800);
	EXPECT_EQ(boot.image->get_height(), 600);
	EXPECT_EQ(boot.image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(boot.color, Color(0.14, 0.14, 0.14, 1.0));
	EXPECT_EQ(boot.stretch, int(RenderingServer::SPLASH_STRETCH_MODE_DISABLED));
	EXPECT_TRUE(boot.filter);
	// The background first, then the project's clear colour.
	EXPECT_EQ(scope.server.clear_colors, (std::vector<Color>{ Color(0.14, 0.14, 0.14, 1.0), Color(0.3, 0.3, 0.3, 1.0) }));
	// The settings exist now, with their defaults.
	EXPECT_EQ(int(ProjectSettings::get_singleton()->get_setting("application/boot_splash/stretch_mode")), 1);
}

TEST(BootSplashTest, HiddenImageShowsOnlyTheBackgroundWithTheConfiguredStretch) {
	SplashScope scope;
	scope.settings.set_setting("application/boot_splash/show_image", false);
	scope.settings.set_setting("application/boot_splash/image", "res://ignored.png");
	scope.settings.set_setting("application/boot_splash/stretch_mode", 4);
	scope.settings.set_setting("application/boot_splash/use_filter", false);
	setup_boot_logo();
	ASSERT_EQ(scope.server.boots.size(), 1u);
	const SplashRecordingServer::Boot &boot = scope.server.boots[0];
	ASSERT_TRUE(boot.image.is_valid());
	EXPECT_EQ(boot.image->get_width(), 1);
	EXPECT_EQ(boot.image->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(boot.stretch, 4);
	EXPECT_FALSE(boot.filter);
	EXPECT_EQ(scope.server.clear_colors, (std::vector<Color>{ Color(0.3, 0.3, 0.3, 1.0) }));
}

TEST(BootSplashTest, AnUnreadableImageFallsBackToTheBuiltInSplash) {
	const struct {
		const char *path;
		const char *report; // null: no report
	} cases[] = {
		{ "res://missing.jpg", "Non-existing or invalid boot splash at 'res://missing.jpg'. The only supported format is PNG. Loading default splash." },
		{ "res://missing.png", "Non-existing or invalid boot splash at 'res://missing.png'.  Loading default splash." },
		{ "uid://unknownid", nullptr }, // an unknown UID: the default without a word
	};
	for (const auto &c : cases) {
		SplashScope scope;
		scope.settings.set_setting("application/boot_splash/image", c.path);
		ErrorCapture capture;
		setup_boot_logo();
		if (c.report) {
			ASSERT_EQ(capture.count(), 1u) << c.path;
			EXPECT_EQ(capture.reports[0].error, c.report);
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.path;
		}
		ASSERT_EQ(scope.server.boots.size(), 1u);
		EXPECT_EQ(scope.server.boots[0].image->get_width(), 800) << c.path;
		EXPECT_EQ(scope.server.boots[0].stretch, 0) << c.path;
	}
}

} // namespace test_boot_splash
