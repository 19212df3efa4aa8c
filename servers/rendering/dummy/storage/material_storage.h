#pragma once

// The dummy renderer's material storage: it compiles nothing, but keeps
// shader and material handles, the names and types of the global shader
// parameters, and each material's shader and next pass.

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/material_storage.h"

namespace RendererDummy {

class MaterialStorage : public RendererMaterialStorage {
	struct DummyShader {
		// Uniform names in declaration order; filled once shader code is
		// parsed for its uniforms.
		HashMap<StringName, InstanceShaderParam> instance_uniforms;
	};

	struct DummyMaterial {
		RID shader;
		RID next_pass;
	};

	static MaterialStorage *singleton;

	HashMap<StringName, RenderingServer::GlobalShaderParameterType> global_shader_variables;
	RID_Alloc<DummyShader> shader_owner;
	RID_Alloc<DummyMaterial> material_owner;

	void _get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters, LocalVector<RID> &r_visited);

public:
	static MaterialStorage *get_singleton() { return singleton; }

	// The shader mode a shader type name selects, SHADER_MAX for none.
	static RenderingServer::ShaderMode shader_mode_from_type(const String &p_type);
	// The identifier after the "shader_type" keyword, or an empty text.
	static String get_shader_type(const String &p_code);

	bool owns_shader(RID p_rid) const { return shader_owner.owns(p_rid); }
	bool owns_material(RID p_rid) const { return material_owner.owns(p_rid); }

	void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) override;
	void global_shader_parameter_remove(const StringName &p_name) override;
	Vector<StringName> global_shader_parameter_get_list() const override;
	RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override;
	void global_shader_parameters_load_settings(bool p_load_textures = true) override;

	RID shader_allocate() override;
	void shader_initialize(RID p_rid) override;
	void shader_free(RID p_rid) override;
	void shader_set_code(RID p_shader, const String &p_code) override;
	String shader_get_code(RID p_shader) const override;

	RID material_allocate() override;
	void material_initialize(RID p_rid) override;
	void material_free(RID p_rid) override;
	void material_set_shader(RID p_material, RID p_shader) override;
	void material_set_next_pass(RID p_material, RID p_next_material) override;
	void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) override;

	MaterialStorage();
	~MaterialStorage() override;
};

} // namespace RendererDummy
