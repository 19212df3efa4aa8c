#include "main/main_server_choice.h"

#include "main/main_state.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/text/text_server.h"

#include <bit>

int text_driver_index = -1;

namespace {
PhysicsServer3D *created_physics_server_3d = nullptr;
PhysicsServer2D *created_physics_server_2d = nullptr;

// The server a manager makes for its setting, else its default, else null.
template <typename Manager>
auto new_physics_server(Manager *p_manager) -> decltype(p_manager->new_default_server()) {
	if (p_manager == nullptr) {
		return nullptr;
	}
	auto *server = p_manager->new_server(String(startup_setting(Manager::setting_property_name.utf8().get_data())));
	return server ? server : p_manager->new_default_server();
}
} // namespace

Error choose_text_server() {
	static const char *const key = "internationalization/rendering/text_driver";
	define_setting(key, String(), true);

	TextServerManager *manager = TextServerManager::get_singleton();
	const int count = manager ? manager->get_interface_count() : 0;
	String hint;
	for (int i = 0; i < count; i++) {
		const String name = manager->get_interface(i)->get_name();
		if (name == "Dummy") {
			continue; // chosen only by name
		}
		hint += hint.is_empty() ? name : "," + name;
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, key, PROPERTY_HINT_ENUM, hint));

	const String driver = startup_options.text_driver.is_empty() ? String(startup_setting(key)) : startup_options.text_driver;
	text_driver_index = -1;
	if (!driver.is_empty()) {
		for (int i = 0; i < count; i++) {
			if (manager->get_interface(i)->get_name() == driver) {
				text_driver_index = i;
				break;
			}
		}
	}
	if (text_driver_index < 0) {
		// The most features wins; a tie goes to the later interface.
		int best = 0;
		for (int i = 0; i < count; i++) {
			const int features = std::popcount(uint64_t(manager->get_interface(i)->get_features()));
			if (features >= best) {
				best = features;
				text_driver_index = i;
			}
		}
	}
	if (text_driver_index < 0) {
		_report_msg("setup2", __FILE__, __LINE__, "Method/function failed. Returning: ERR_CANT_CREATE", "TextServer: Unable to create TextServer interface.");
		return ERR_CANT_CREATE;
	}
	const Ref<TextServer> chosen = manager->get_interface(text_driver_index);
	manager->set_primary_interface(chosen);
	if (chosen->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA)) {
		chosen->load_support_data("res://" + chosen->get_support_data_filename());
	}
	return OK;
}

Error initialize_physics() {
	created_physics_server_3d = new_physics_server(PhysicsServer3DManager::get_singleton());
	if (created_physics_server_3d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer3DManager::setting_property_name));
		created_physics_server_3d = memnew(PhysicsServer3DDummy);
	}
	created_physics_server_3d->init();

	created_physics_server_2d = new_physics_server(PhysicsServer2DManager::get_singleton());
	if (created_physics_server_2d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer2DManager::setting_property_name));
		created_physics_server_2d = memnew(PhysicsServer2DDummy);
	}
	created_physics_server_2d->init();
	return OK;
}

void finalize_physics() {
	if (created_physics_server_3d) {
		created_physics_server_3d->finish();
		memdelete(created_physics_server_3d);
		created_physics_server_3d = nullptr;
	}
	if (created_physics_server_2d) {
		created_physics_server_2d->finish();
		memdelete(created_physics_server_2d);
		created_physics_server_2d = nullptr;
	}
}
