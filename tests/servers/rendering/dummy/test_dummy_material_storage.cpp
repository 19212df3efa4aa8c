#include "servers/rendering/dummy/storage/material_storage.h"

#include "core/config/project_settings.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_dummy_material_storage {

using RendererDummy::MaterialStorage;

TEST(DummyMaterialStorageTest, GlobalParametersKeepNamesAndTypesSortedByText) {
	MaterialStorage storage;
	storage.global_shader_parameter_add("a", RenderingServer::GLOBAL_VAR_TYPE_FLOAT, 1.0);
	storage.global_shader_parameter_add("B", RenderingServer::GLOBAL_VAR_TYPE_COLOR, Variant());
	storage.global_shader_parameter_add("ab", RenderingServer::GLOBAL_VAR_TYPE_VEC3, Variant());
	ErrorCapture capture;
	storage.global_shader_parameter_add("a", RenderingServer::GLOBAL_VAR_TYPE_INT, Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"global_shader_variables.has(p_name)\" is true.");
	EXPECT_EQ(storage.global_shader_parameter_get_type("a"), RenderingServer::GLOBAL_VAR_TYPE_FLOAT);
	EXPECT_EQ(to_std(storage.global_shader_parameter_get_list()), (std::vector<StringName>{"B", "a", "ab"}));
	storage.global_shader_parameter_remove("a");
	storage.global_shader_parameter_remove("never");
	PrintLineCapture lines;
	EXPECT_EQ(storage.global_shader_parameter_get_type("a"), RenderingServer::GLOBAL_VAR_TYPE_MAX);
	ASSERT_EQ(lines.lines.size(), 1u);
	EXPECT_EQ(lines.lines[0].text, "don't have name, sorry");
	EXPECT_FALSE(lines.lines[0].error);
}

TEST(DummyMaterialStorageTest, GlobalParametersComeFromTheProjectSettings) {
	ProjectSettings settings;
	auto entry = [](const Variant &p_type, bool p_with_value) {
		Dictionary d;
		if (p_type.get_type() != Variant::NIL) {
			d["type"] = p_type;
		}
		if (p_with_value) {
			d["value"] = 0;
		}
		return d;
	};
	settings.set_setting("shader_globals/tint", entry("color", true));
	settings.set_setting("shader_globals/wind", entry("samplerExternalOES", true));
	settings.set_setting("shader_globals/no_type", entry(Variant(), true));
	settings.set_setting("shader_globals/no_value", entry("float", false));
	settings.set_setting("shader_globals/odd", entry("double", true));
	settings.set_setting("other/tint2", entry("float", true));
	MaterialStorage storage;
	ErrorCapture capture;
	storage.global_shader_parameters_load_settings();
	EXPECT_EQ(to_std(storage.global_shader_parameter_get_list()), (std::vector<StringName>{"tint", "wind"}));
	EXPECT_EQ(storage.global_shader_parameter_get_type("wind"), RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT);
	std::vector<std::string> errors = capture.errors();
	std::sort(errors.begin(), errors.end());
	EXPECT_EQ(errors, (std::vector<std::string>{
	                      "Condition \"!d.has(\"type\")\" is true. Continuing.",
	                      "Condition \"!d.has(\"value\")\" is true. Continuing.",
	                      "Condition \"gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX\" is true. Continuing.",
	                  }));
}

TEST(DummyMaterialStorageTest, ShaderTypesOutsideTheFiveAreRefused) {
	MaterialStorage storage;
	RID shader = storage.shader_allocate();
	storage.shader_initialize(shader);
	struct Case {
		const char *code;
		const char *refusal; // null when accepted
	};
	const Case cases[] = {
	    {"shader_type spatial;", nullptr},
	    {"shader_type  canvas_item;\nvoid fragment() {}", nullptr},
	    {"shader_type fog;", nullptr},
	    {"", nullptr},
	    {"shader_type compute;", "Shader type compute not supported in Dummy renderer."},
	    {"void vertex() {}", "Shader type  not supported in Dummy renderer."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		storage.shader_set_code(shader, c.code);
		if (c.refusal == nullptr) {
			EXPECT_EQ(capture.count(), 0u) << c.code;
		} else {
			ASSERT_EQ(capture.count(), 1u) << c.code;
			EXPECT_EQ(capture.reports[0].message, c.refusal);
		}
	}
	EXPECT_TRUE(storage.shader_get_code(shader).is_empty());
	storage.shader_free(shader);
	ErrorCapture capture;
	storage.shader_set_code(shader, "shader_type sky;");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"shader\" is null.");
}

TEST(DummyMaterialStorageTest, ACycleOfNextPassesEndsTheWalk) {
	MaterialStorage storage;
	RID a = storage.material_allocate();
	storage.material_initialize(a);
	RID b = storage.material_allocate();
	storage.material_initialize(b);
	storage.material_set_next_pass(a, b);
	storage.material_set_next_pass(b, a);
	List<RendererMaterialStorage::InstanceShaderParam> parameters;
	ErrorCapture capture;
	storage.material_get_instance_shader_parameters(a, &parameters);
	storage.material_set_next_pass(b, b);
	storage.material_get_instance_shader_parameters(b, &parameters);
	EXPECT_EQ(parameters.size(), 0);
	EXPECT_EQ(capture.count(), 0u);
	// A stale next pass is looked up and reported, as any stale material.
	storage.material_free(b);
	storage.material_get_instance_shader_parameters(a, &parameters);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"material\" is null.");
	storage.material_free(a);
}

TEST(DummyMaterialStorageTest, UtilitiesFreeShadersAndMaterials) {
	MaterialStorage storage;
	RendererDummy::Utilities utilities;
	RID shader = storage.shader_allocate();
	storage.shader_initialize(shader);
	RID material = storage.material_allocate();
	storage.material_initialize(material);
	storage.material_set_shader(material, shader);
	EXPECT_EQ(utilities.get_base_type(material), RenderingServer::INSTANCE_NONE);
	EXPECT_EQ(utilities.get_base_type(shader), RenderingServer::INSTANCE_NONE);
	EXPECT_TRUE(utilities.free(shader));
	EXPECT_TRUE(utilities.free(material));
	EXPECT_FALSE(storage.owns_material(material));
	EXPECT_FALSE(utilities.free(material));
}

} // namespace test_dummy_material_storage
