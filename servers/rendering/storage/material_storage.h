#pragma once

// The renderer's storage of global shader parameters, shaders and
// materials. Each renderer back end implements it; operations arrive with
// the renderers.

#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "servers/rendering/rendering_server.h"

class RendererMaterialStorage {
public:
	// A per-instance shader parameter of a material.
	struct InstanceShaderParam {
		PropertyInfo info;
		int index = 0;
		Variant default_value;
	};

	virtual ~RendererMaterialStorage() {}

	virtual void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) = 0;
	virtual void global_shader_parameter_remove(const StringName &p_name) = 0;
	virtual Vector<StringName> global_shader_parameter_get_list() const = 0;
	virtual RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const = 0;
	virtual void global_shader_parameters_load_settings(bool p_load_textures = true) = 0;

	virtual RID shader_allocate() = 0;
	virtual void shader_initialize(RID p_rid) = 0;
	virtual void shader_free(RID p_rid) = 0;
	virtual void shader_set_code(RID p_shader, const String &p_code) = 0;
	virtual String shader_get_code(RID p_shader) const = 0;

	virtual RID material_allocate() = 0;
	virtual void material_initialize(RID p_rid) = 0;
	virtual void material_free(RID p_rid) = 0;
	virtual void material_set_shader(RID p_material, RID p_shader) = 0;
	virtual void material_set_next_pass(RID p_material, RID p_next_material) = 0;
	virtual void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) = 0;
};
