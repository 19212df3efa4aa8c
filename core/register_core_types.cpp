#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/image_loader.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_po.h"
#include "core/string/translation_server.h"

// Foundation: the objects made here, and the singleton names published for
// them, so clean-up removes exactly these.
static Time *core_time = nullptr;
static ResourceUID *resource_uid = nullptr;
static Ref<ResourceFormatLoaderImage> resource_loader_image;
static Ref<ResourceFormatLoaderJSON> resource_loader_json;
static Ref<TranslationLoaderPO> resource_loader_po;
static Ref<ResourceFormatLoaderBinary> resource_loader_binary;
static Ref<ResourceFormatSaverBinary> resource_saver_binary;
static Ref<ResourceFormatImporter> resource_format_importer;
static Ref<ResourceFormatImporterSaver> resource_saver_importer;
static WorkerThreadPool *worker_thread_pool = nullptr;
static Vector<StringName> foundation_singletons;

static void publish_singleton(const char *p_name, Object *p_object) {
	Engine *engine = Engine::get_singleton();
	if (engine == nullptr || p_object == nullptr || engine->has_singleton(p_name)) {
		return;
	}
	engine->add_singleton(Engine::Singleton(p_name, p_object));
	foundation_singletons.push_back(p_name);
}

void register_core_types() {
	// Resources: the base class, the loader and the UID registry, made
	// before the project settings are read.
	ClassDB::register_class<Resource>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceUID>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Image>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	resource_loader_image = Ref<ResourceFormatLoaderImage>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_image.ptr()));
	if (ResourceUID::get_singleton() == nullptr) {
		resource_uid = memnew(ResourceUID);
	}
	publish_singleton("ResourceUID", ResourceUID::get_singleton());

	// Files and directories: scripts get them only from the static openers.
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_class<PackedDataContainerRef>();
	ClassDB::register_class<JSON>();
	resource_loader_json = Ref<ResourceFormatLoaderJSON>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_json.ptr()));
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::add_resource_base_extension("res", "Resource");
	resource_loader_po = Ref<TranslationLoaderPO>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_po.ptr()));
	resource_loader_binary = Ref<ResourceFormatLoaderBinary>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_binary.ptr()));
	resource_saver_binary = Ref<ResourceFormatSaverBinary>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_binary.ptr()));
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_class<MissingResource>();
	ClassDB::register_class<ResourceFormatImporterSaver>();
	resource_format_importer = Ref<ResourceFormatImporter>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(resource_format_importer.ptr()));
	resource_saver_importer = Ref<ResourceFormatImporterSaver>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_importer.ptr()));

	// Foundation: the time singleton, translations and main loop.
	CoreConstants::setup_global_constants();
	ClassDB::register_class<Time>();
	core_time = memnew(Time);
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::add_resource_base_extension("translation", "Translation");
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<TranslationServer>();
	publish_singleton("Time", Time::get_singleton());
	// Without workers until engine set-up calls init: tasks run inline.
	ClassDB::register_class<WorkerThreadPool>();
	worker_thread_pool = memnew(WorkerThreadPool(true));
	publish_singleton("WorkerThreadPool", worker_thread_pool);
	// Start-up makes the translation server before the core types.
	publish_singleton("TranslationServer", TranslationServer::get_singleton());

	// Math: generators, meshes, path finding and expressions.
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<Expression>();
	// Stored data and scripts may still name the graph class by its old name.
	ClassDB::add_compatibility_class("AStar", "AStar3D");

	// Object model: the undo and redo history.
	ClassDB::register_class<UndoRedo>();

	// Scripts and script languages, including those native extensions supply.
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptLanguageExtension>();
	ClassDB::register_class<ScriptExtension>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguageExtensionProfilingInfo));
}

void unregister_core_types() {
	// Foundation and resources.
	Engine *engine = Engine::get_singleton();
	for (const StringName &name : foundation_singletons) {
		if (engine && engine->has_singleton(name)) {
			engine->remove_singleton(name);
		}
	}
	foundation_singletons.clear();
	if (worker_thread_pool) {
		memdelete(worker_thread_pool);
		worker_thread_pool = nullptr;
	}
	if (core_time) {
		memdelete(core_time);
		core_time = nullptr;
	}
	CoreConstants::clear_global_constants();
	if (resource_uid) {
		memdelete(resource_uid);
		resource_uid = nullptr;
	}
	ResourceCache::clear();
	ImageLoader::remove_all_loaders();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_image.ptr()));
	resource_loader_image.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_json.ptr()));
	resource_loader_json.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_po.ptr()));
	resource_loader_po.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_loader_binary.ptr()));
	resource_loader_binary.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_binary.ptr()));
	resource_saver_binary.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(resource_format_importer.ptr()));
	resource_format_importer.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(resource_saver_importer.ptr()));
	resource_saver_importer.unref();

	// Math: the classes hold no start-up state; their records go with the
	// class database.
}
