#include "main/main.h"
#include "main/main_setup2_steps.h"
#include "main/main_state.h"
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/extension/module_initialization.h"
#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "modules/register_module_types.h"

void Main::cleanup(bool p_force) {
	if (!p_force) {
		ERR_FAIL_COND(!_start_success);
	}
	OS *os = OS::get_singleton();
	StartupObjects &objects = startup_objects;

	VNExtensionManager *extensions = VNExtensionManager::get_singleton();
	if (extensions) {
		extensions->call_shutdown_callbacks();
	}
	ResourceLoader::clear_load_tasks();
	if (os->get_exit_code() == 0) {
		os->remove_lock_file();
	}
	if (CallQueue *queue = MessageQueue::get_main_queue()) {
		queue->flush();
	}
	os->delete_main_loop();
	// The executable path stays until a restart has used it.
	const CharString execpath = os->get_executable_path().utf8();
	os->set_cmdline(execpath.get_data(), Vector<String>(), Vector<String>());

	// The second stage's own steps, newest first: script languages, scene
	// level, input, server level.
	undo_setup2();
	EngineDebugger::deinitialize();
	os->finalize();

	delete_startup_object(objects.packed_data);
	delete_startup_object(objects.performance);
	delete_startup_object(objects.input_map);
	delete_startup_object(objects.translation_server);
	delete_startup_object(objects.globals);

	if (os->is_restart_on_exit_set()) {
		const Vector<String> arguments = os->get_restart_on_exit_arguments();
		os->create_instance(arguments);
		os->set_restart_on_exit(false, Vector<String>());
	}
	os->set_cmdline(nullptr, Vector<String>(), Vector<String>());
	if (objects.message_queue) {
		objects.message_queue->flush();
		delete_startup_object(objects.message_queue);
	}

	unregister_core_extensions();
	unregister_core_drivers();
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	unregister_module_types();
	delete_startup_object(objects.engine);
	unregister_core_types();
	ClassDB::set_current_api(ClassDB::API_CORE);
	stop_value_services();

	VantorInstance::set_engine_stages(VantorInstance::EngineStages());
	_start_success = false;
	frame_statistics = FrameStatistics();
	frame_time_sync = FrameTimeSync();
	os->finalize_core();
	output_routing_ready = false;
}
