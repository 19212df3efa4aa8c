#include "servers/rendering/rendering_server_headless.h"

#include "core/config/project_settings.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace test_rendering_server_settings {

// The shortest text that reads back as the same double, as python3 prints it.
std::string shortest(double p_value) {
	char buffer[64];
	if (p_value == double(int64_t(p_value))) {
		snprintf(buffer, sizeof(buffer), "%.1f", p_value);
		return buffer;
	}
	for (int precision = 1; precision <= 17; precision++) {
		snprintf(buffer, sizeof(buffer), "%.*g", precision, p_value);
		if (strtod(buffer, nullptr) == p_value) {
			break;
		}
	}
	return buffer;
}

std::string value_text(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
		return bool(p_value) ? "true" : "false";
	case Variant::FLOAT:
		return shortest(double(p_value));
	default:
		return u8(String(p_value));
	}
}

std::string type_text(Variant::Type p_type) {
	switch (p_type) {
	case Variant::NIL:
		return "nil";
	case Variant::BOOL:
		return "bool";
	case Variant::INT:
		return "int";
	case Variant::FLOAT:
		return "float";
	case Variant::STRING:
		return "string";
	default:
		return "other";
	}
}

std::string hint_text(PropertyHint p_hint) {
	return p_hint == PROPERTY_HINT_NONE ? "none" : p_hint == PROPERTY_HINT_RANGE ? "range"
	                                           : p_hint == PROPERTY_HINT_ENUM    ? "enum"
	                                                                             : "other";
}

// Every rendering setting with its default, description, flags and order,
// compared with a golden list made once from the definition tables.
TEST(RenderingSettingsTest, InitDefinesEverySettingAsListed) {
	ProjectSettings settings;
	RenderingServerHeadless server;

	std::map<std::string, uint32_t> usage;
	List<PropertyInfo> list;
	settings.get_property_list(&list);
	for (const PropertyInfo &info : list) {
		usage[u8(info.name)] = info.usage;
	}

	std::ifstream golden(VANTOR_TEST_DATA_DIR "/rendering/rendering_settings.golden");
	ASSERT_TRUE(golden.good());
	std::string line;
	int rows = 0;
	int32_t last_order = -1;
	while (std::getline(golden, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		rows++;
		const String key = String::utf8(line.c_str()).get_slice("|", 1);
		SCOPED_TRACE(u8(key));
		ASSERT_TRUE(settings.has_setting(key));
		const Variant value = settings.get_setting(key);
		PropertyInfo info;
		const bool described = settings.get_custom_property_info(key, info);
		const int32_t order = settings.get_order(key);
		EXPECT_GT(order, last_order);
		last_order = order;
		const uint32_t flags = usage.count(u8(key)) ? usage[u8(key)] : 0;
		const std::string dumped = std::to_string(rows) + "|" + u8(key) + "|" + type_text(value.get_type()) + "|" + value_text(value) + "|" +
		                           (described ? type_text(info.type) + "|" + hint_text(info.hint) + "|" + u8(info.hint_string) : std::string("nil|none|")) + "|" +
		                           ((flags & ProjectSettings::USAGE_RESTART_IF_CHANGED) ? "yes" : "no") + "|" + ((flags & ProjectSettings::USAGE_EDITOR_BASIC_SETTING) ? "yes" : "no");
		EXPECT_EQ(dumped, line);
		if (described) {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
	EXPECT_EQ(rows, 103);
}

TEST(RenderingSettingsTest, AProjectValueSurvivesAndFeatureOverridesAreSettingsOfTheirOwn) {
	ProjectSettings settings;
	settings.set_setting("rendering/textures/webp_compression/compression_method", 5);
	RenderingServerHeadless server;
	EXPECT_EQ(int(settings.get_setting("rendering/textures/webp_compression/compression_method")), 5);
	EXPECT_EQ(settings.get_setting("rendering/textures/webp_compression/lossless_compression_factor").get_type(), Variant::INT);
	EXPECT_FALSE(bool(settings.get_setting("rendering/shader_compiler/shader_cache/strip_debug")));
	EXPECT_TRUE(bool(settings.get_setting("rendering/shader_compiler/shader_cache/strip_debug.release")));
	EXPECT_EQ(int(settings.get_setting("rendering/lights_and_shadows/directional_shadow/size.mobile")), 2048);
}

} // namespace test_rendering_server_settings
