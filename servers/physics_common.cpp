#include "servers/physics_common.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/variant/callable.h"
#include "servers/server_creator_list.h"

void physics_define_settings(const PhysicsSettingRow *p_rows, int p_count) {
	if (ProjectSettings::get_singleton() == nullptr) {
		return; // a server made before the settings exist (tools, tests)
	}
	for (int i = 0; i < p_count; i++) {
		const PhysicsSettingRow &row = p_rows[i];
		Variant value;
		switch (Variant::Type(row.type)) {
		case Variant::INT:
			value = int64_t(row.value);
			break;
		case Variant::VECTOR2:
			value = Vector2(row.vector[0], row.vector[1]);
			break;
		case Variant::VECTOR3:
			value = Vector3(row.vector[0], row.vector[1], row.vector[2]);
			break;
		default:
			value = row.value;
			break;
		}
		define_setting(PropertyInfo(Variant::Type(row.type), row.key, PROPERTY_HINT_RANGE, String::utf8(row.hint)), value, false, false, row.basic);
	}
}

Object *physics_create_server(const Callable &p_creator, const char *p_class) {
	Variant ret;
	Callable::CallError ce;
	p_creator.callp(nullptr, 0, ret, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	Object *object = ret.get_validated_object();
	if (object == nullptr || object->is_class(p_class)) {
		return object;
	}
	// The caller cannot use it and nobody else holds it.
	if (!object->is_ref_counted()) {
		memdelete(object);
	}
	return nullptr;
}

void physics_list_engine_choices(const String &p_setting, const ServerCreatorList &p_servers) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_setting)) {
		return; // the server registration defines it first
	}
	String hint = "DEFAULT";
	for (int i = p_servers.get_servers_count() - 1; i >= 0; i--) {
		hint += "," + p_servers.get_server_name(i);
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, p_setting, PROPERTY_HINT_ENUM, hint));
	settings->set_restart_if_changed(p_setting, true);
	settings->set_as_basic(p_setting, true);
}
