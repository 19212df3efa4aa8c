#include "servers/rendering/dummy/storage/material_storage.h"

#include "core/config/project_settings.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/templates/singleton_slot.h"
#include "core/variant/dictionary.h"

#include <algorithm>
#include <vector>

using namespace RendererDummy;

MaterialStorage *MaterialStorage::singleton = nullptr;

// The type names project settings use, by GlobalShaderParameterType value.
static const char *const GLOBAL_VAR_TYPE_NAMES[RenderingServer::GLOBAL_VAR_TYPE_MAX] = {
    "bool", "bvec2", "bvec3", "bvec4", "int", "ivec2", "ivec3", "ivec4", "rect2i", "uint", "uvec2", "uvec3", "uvec4", "float", "vec2",
    "vec3", "vec4", "color", "rect2", "mat2", "mat3", "mat4", "transform_2d", "transform", "sampler2D", "sampler2DArray", "sampler3D",
    "samplerCube", "samplerExternalOES"};

MaterialStorage::MaterialStorage() {
	singleton_set(singleton, this);
}

MaterialStorage::~MaterialStorage() {
	singleton_clear(singleton, this);
}

void MaterialStorage::global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &) {
	ERR_FAIL_COND(global_shader_variables.has(p_name));
	global_shader_variables[p_name] = p_type;
}

void MaterialStorage::global_shader_parameter_remove(const StringName &p_name) {
	global_shader_variables.erase(p_name);
}

Vector<StringName> MaterialStorage::global_shader_parameter_get_list() const {
	std::vector<StringName> names;
	for (const KeyValue<StringName, RenderingServer::GlobalShaderParameterType> &E : global_shader_variables) {
		names.push_back(E.key);
	}
	// By text, code point by code point.
	std::sort(names.begin(), names.end(), [](const StringName &p_a, const StringName &p_b) { return String(p_a) < String(p_b); });
	Vector<StringName> sorted;
	for (const StringName &name : names) {
		sorted.push_back(name);
	}
	return sorted;
}

RenderingServer::GlobalShaderParameterType MaterialStorage::global_shader_parameter_get_type(const StringName &p_name) const {
	const RenderingServer::GlobalShaderParameterType *type = global_shader_variables.getptr(p_name);
	if (type == nullptr) {
		print_line("don't have name, sorry");
		return RenderingServer::GLOBAL_VAR_TYPE_MAX;
	}
	return *type;
}

void MaterialStorage::global_shader_parameters_load_settings(bool) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	List<PropertyInfo> settings_list;
	settings->get_property_list(&settings_list);
	for (const PropertyInfo &E : settings_list) {
		if (!E.name.begins_with("shader_globals/")) {
			continue;
		}
		const StringName name = E.name.get_slicec('/', 1);
		const Variant value = settings->get_setting_with_override(E.name);
		const Dictionary d = value.get_type() == Variant::DICTIONARY ? Dictionary(value) : Dictionary();
		ERR_CONTINUE(!d.has("type"));
		ERR_CONTINUE(!d.has("value"));
		const String type = d["type"];
		RenderingServer::GlobalShaderParameterType gvtype = RenderingServer::GLOBAL_VAR_TYPE_MAX;
		for (int i = 0; i < RenderingServer::GLOBAL_VAR_TYPE_MAX; i++) {
			if (type == GLOBAL_VAR_TYPE_NAMES[i]) {
				gvtype = RenderingServer::GlobalShaderParameterType(i);
				break;
			}
		}
		ERR_CONTINUE(gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX);
		if (global_shader_variables.has(name)) {
			continue;
		}
		global_shader_parameter_add(name, gvtype, Variant());
	}
}

RenderingServer::ShaderMode MaterialStorage::shader_mode_from_type(const String &p_type) {
	if (p_type == "canvas_item") {
		return RenderingServer::SHADER_CANVAS_ITEM;
	} else if (p_type == "particles") {
		return RenderingServer::SHADER_PARTICLES;
	} else if (p_type == "spatial") {
		return RenderingServer::SHADER_SPATIAL;
	} else if (p_type == "sky") {
		return RenderingServer::SHADER_SKY;
	} else if (p_type == "fog") {
		return RenderingServer::SHADER_FOG;
	}
	return RenderingServer::SHADER_MAX;
}

String MaterialStorage::get_shader_type(const String &p_code) {
	const int keyword = p_code.find("shader_type");
	if (keyword == -1) {
		return String();
	}
	int pos = keyword + 11;
	while (pos < p_code.length() && p_code[pos] <= ' ') {
		pos++;
	}
	const int begin = pos;
	while (pos < p_code.length() && (is_ascii_alphanumeric_char(p_code[pos]) || p_code[pos] == '_')) {
		pos++;
	}
	return p_code.substr(begin, pos - begin);
}

RID MaterialStorage::shader_allocate() {
	return shader_owner.allocate_rid();
}

void MaterialStorage::shader_initialize(RID p_rid) {
	shader_owner.initialize_rid(p_rid, DummyShader());
}

void MaterialStorage::shader_free(RID p_rid) {
	DummyShader *shader = shader_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(shader);
	shader_owner.free(p_rid);
}

void MaterialStorage::shader_set_code(RID p_shader, const String &p_code) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	if (p_code.is_empty()) {
		return;
	}
	const String type = get_shader_type(p_code);
	if (shader_mode_from_type(type) == RenderingServer::SHADER_MAX) {
		ERR_FAIL_MSG("Shader type " + type + " not supported in Dummy renderer.");
	}
	// Still to come with the shading language: the code is parsed for its
	// uniforms, which fill the shader's uniform map.
}

String MaterialStorage::shader_get_code(RID) const {
	return String();
}

RID MaterialStorage::material_allocate() {
	return material_owner.allocate_rid();
}

void MaterialStorage::material_initialize(RID p_rid) {
	material_owner.initialize_rid(p_rid, DummyMaterial());
}

void MaterialStorage::material_free(RID p_rid) {
	DummyMaterial *material = material_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(material);
	material_owner.free(p_rid);
}

void MaterialStorage::material_set_shader(RID p_material, RID p_shader) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->shader = p_shader;
}

void MaterialStorage::material_set_next_pass(RID p_material, RID p_next_material) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->next_pass = p_next_material;
}

void MaterialStorage::_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters, LocalVector<RID> &r_visited) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	r_visited.push_back(p_material);
	if (const DummyShader *shader = shader_owner.get_or_null(material->shader)) {
		for (const KeyValue<StringName, InstanceShaderParam> &E : shader->instance_uniforms) {
			r_parameters->push_back(E.value);
		}
	}
	if (material->next_pass.is_null()) {
		return;
	}
	// A chain of next passes that comes back to a material ends there.
	for (const RID &visited : r_visited) {
		if (visited == material->next_pass) {
			return;
		}
	}
	_get_instance_shader_parameters(material->next_pass, r_parameters, r_visited);
}

void MaterialStorage::material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) {
	LocalVector<RID> visited;
	_get_instance_shader_parameters(p_material, r_parameters, visited);
}
