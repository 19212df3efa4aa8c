#include "core/register_core_types.h"

#include "core/object/indexed_property_helper.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/debugger/remote_debugger.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/image_loader.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_extension.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer_extension.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/tcp_server.h"
#include "core/io/udp_server.h"
#include "core/io/uds_server.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/object/script_backtrace.h"
#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/extension/vnextension_resource_loader.h"
#include "core/debugger/engine_profiler.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_po.h"
#include "core/string/translation_server.h"

#include <iterator>
#include <type_traits>

using CoreTypes::ClassKind;
using CoreTypes::ClassRow;

namespace {

// One template for every row: the kind comes from the table, so a class is
// instantiated once whatever its kind.
template <class T>
void register_as(ClassKind p_kind) {
	switch (p_kind) {
		case ClassKind::CREATABLE:
		case ClassKind::VIRTUAL:
			if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
				ERR_FAIL_MSG(vformat("Class '%s' cannot be made by name.", T::get_class_static()));
			} else {
				ClassDB::register_class<T>(p_kind == ClassKind::VIRTUAL);
			}
			break;
		case ClassKind::ABSTRACT:
			ClassDB::register_abstract_class<T>();
			break;
		case ClassKind::CUSTOM_INSTANCE:
			if constexpr (requires { &T::_create_custom_instance; }) {
				ClassDB::register_custom_instance_class<T>();
			} else {
				ERR_FAIL_MSG(vformat("Class '%s' has no create hook for back ends.", T::get_class_static()));
			}
			break;
	}
}

// The core classes in registration order; the order is part of start-up (a
// class after its parent, the loader base classes before the first loader).
// A row without a registration function is a class still to come: fill in
// its function when the class lands, never move the row. The input events,
// stream peers and TLS classes are being rebuilt on their table parents and
// join when they are.
const ClassRow core_class_table[] = {
	{"Object", nullptr, ClassKind::CREATABLE, &register_as<Object>, nullptr}, // 1
	{"RefCounted", "Object", ClassKind::CREATABLE, &register_as<RefCounted>, nullptr}, // 2
	{"WeakRef", "RefCounted", ClassKind::CREATABLE, &register_as<WeakRef>, nullptr}, // 3
	{"Resource", "RefCounted", ClassKind::CREATABLE, &register_as<Resource>, "res"}, // 4
	{"Time", "Object", ClassKind::CREATABLE, &register_as<Time>, nullptr}, // 5
	{"ResourceFormatLoader", "RefCounted", ClassKind::CREATABLE, &register_as<ResourceFormatLoader>, nullptr}, // 6
	{"ResourceFormatSaver", "RefCounted", ClassKind::CREATABLE, &register_as<ResourceFormatSaver>, nullptr}, // 7
	{"Script", "Resource", ClassKind::ABSTRACT, &register_as<Script>, nullptr}, // 8
	{"ScriptLanguage", "Object", ClassKind::ABSTRACT, &register_as<ScriptLanguage>, nullptr}, // 9
	{"ScriptBacktrace", "RefCounted", ClassKind::CREATABLE, &register_as<ScriptBacktrace>, nullptr}, // 10
	{"ScriptExtension", "Script", ClassKind::VIRTUAL, &register_as<ScriptExtension>, nullptr}, // 11
	{"ScriptLanguageExtension", "ScriptLanguage", ClassKind::VIRTUAL, &register_as<ScriptLanguageExtension>, nullptr}, // 12
	{"MissingResource", "Resource", ClassKind::CREATABLE, &register_as<MissingResource>, nullptr}, // 13
	{"Image", "Resource", ClassKind::CREATABLE, &register_as<Image>, nullptr}, // 14
	{"Shortcut", "Resource", ClassKind::CREATABLE, &register_as<Shortcut>, nullptr}, // 15
	{"InputEvent", "Resource", ClassKind::ABSTRACT, &register_as<InputEvent>, nullptr}, // 16
	{"InputEventFromWindow", "InputEvent", ClassKind::ABSTRACT, &register_as<InputEventFromWindow>, nullptr}, // 17
	{"InputEventWithModifiers", "InputEventFromWindow", ClassKind::ABSTRACT, &register_as<InputEventWithModifiers>, nullptr}, // 18
	{"InputEventKey", "InputEventWithModifiers", ClassKind::CREATABLE, &register_as<InputEventKey>, nullptr}, // 19
	{"InputEventShortcut", "InputEvent", ClassKind::CREATABLE, &register_as<InputEventShortcut>, nullptr}, // 20
	{"InputEventMouse", "InputEventWithModifiers", ClassKind::ABSTRACT, &register_as<InputEventMouse>, nullptr}, // 21
	{"InputEventMouseButton", "InputEventMouse", ClassKind::CREATABLE, &register_as<InputEventMouseButton>, nullptr}, // 22
	{"InputEventMouseMotion", "InputEventMouse", ClassKind::CREATABLE, &register_as<InputEventMouseMotion>, nullptr}, // 23
	{"InputEventJoypadButton", "InputEvent", ClassKind::CREATABLE, &register_as<InputEventJoypadButton>, nullptr}, // 24
	{"InputEventJoypadMotion", "InputEvent", ClassKind::CREATABLE, &register_as<InputEventJoypadMotion>, nullptr}, // 25
	{"InputEventScreenDrag", "InputEventFromWindow", ClassKind::CREATABLE, &register_as<InputEventScreenDrag>, nullptr}, // 26
	{"InputEventScreenTouch", "InputEventFromWindow", ClassKind::CREATABLE, &register_as<InputEventScreenTouch>, nullptr}, // 27
	{"InputEventAction", "InputEvent", ClassKind::CREATABLE, &register_as<InputEventAction>, nullptr}, // 28
	{"InputEventGesture", "InputEventWithModifiers", ClassKind::ABSTRACT, &register_as<InputEventGesture>, nullptr}, // 29
	{"InputEventMagnifyGesture", "InputEventGesture", ClassKind::CREATABLE, &register_as<InputEventMagnifyGesture>, nullptr}, // 30
	{"InputEventPanGesture", "InputEventGesture", ClassKind::CREATABLE, &register_as<InputEventPanGesture>, nullptr}, // 31
	{"InputEventMIDI", "InputEvent", ClassKind::CREATABLE, &register_as<InputEventMIDI>, nullptr}, // 32
	{"StreamPeer", "RefCounted", ClassKind::ABSTRACT, &register_as<StreamPeer>, nullptr}, // 33
	{"StreamPeerSocket", "StreamPeer", ClassKind::ABSTRACT, &register_as<StreamPeerSocket>, nullptr}, // 34
	{"SocketServer", "RefCounted", ClassKind::ABSTRACT, &register_as<SocketServer>, nullptr}, // 35
	{"StreamPeerExtension", "StreamPeer", ClassKind::CREATABLE, &register_as<StreamPeerExtension>, nullptr}, // 36
	{"StreamPeerBuffer", "StreamPeer", ClassKind::CREATABLE, &register_as<StreamPeerBuffer>, nullptr}, // 37
	{"StreamPeerGZIP", "StreamPeer", ClassKind::CREATABLE, &register_as<StreamPeerGZIP>, nullptr}, // 38
	{"StreamPeerTCP", "StreamPeerSocket", ClassKind::CREATABLE, &register_as<StreamPeerTCP>, nullptr}, // 39
	{"TCPServer", "SocketServer", ClassKind::CREATABLE, &register_as<TCPServer>, nullptr}, // 40
	{"StreamPeerUDS", "StreamPeerSocket", ClassKind::CREATABLE, &register_as<StreamPeerUDS>, nullptr}, // 41
	{"UDSServer", "SocketServer", ClassKind::CREATABLE, &register_as<UDSServer>, nullptr}, // 42
	{"PacketPeer", "RefCounted", ClassKind::ABSTRACT, &register_as<PacketPeer>, nullptr}, // 43
	{"PacketPeerExtension", "PacketPeer", ClassKind::CREATABLE, &register_as<PacketPeerExtension>, nullptr}, // 44
	{"PacketPeerStream", "PacketPeer", ClassKind::CREATABLE, &register_as<PacketPeerStream>, nullptr}, // 45
	{"PacketPeerUDP", "PacketPeer", ClassKind::CREATABLE, &register_as<PacketPeerUDP>, nullptr}, // 46
	{"UDPServer", "RefCounted", ClassKind::CREATABLE, &register_as<UDPServer>, nullptr}, // 47
	{"WorkerThreadPool", "Object", ClassKind::ABSTRACT, &register_as<WorkerThreadPool>, nullptr}, // 48
	{"HTTPClient", "RefCounted", ClassKind::CUSTOM_INSTANCE, &register_as<HTTPClient>, nullptr}, // 49
	{"HashingContext", "RefCounted", ClassKind::CREATABLE, &register_as<HashingContext>, nullptr}, // 50
	{"AESContext", "RefCounted", ClassKind::CREATABLE, &register_as<AESContext>, nullptr}, // 51
	{"X509Certificate", "Resource", ClassKind::CUSTOM_INSTANCE, &register_as<X509Certificate>, nullptr}, // 52
	{"CryptoKey", "Resource", ClassKind::CUSTOM_INSTANCE, &register_as<CryptoKey>, nullptr}, // 53
	{"TLSOptions", "RefCounted", ClassKind::ABSTRACT, &register_as<TLSOptions>, nullptr}, // 54
	{"HMACContext", "RefCounted", ClassKind::CUSTOM_INSTANCE, &register_as<HMACContext>, nullptr}, // 55
	{"Crypto", "RefCounted", ClassKind::CUSTOM_INSTANCE, &register_as<Crypto>, nullptr}, // 56
	{"StreamPeerTLS", "StreamPeer", ClassKind::CUSTOM_INSTANCE, &register_as<StreamPeerTLS>, nullptr}, // 57
	{"PacketPeerDTLS", "PacketPeer", ClassKind::CUSTOM_INSTANCE, &register_as<PacketPeerDTLS>, nullptr}, // 58
	{"DTLSServer", "RefCounted", ClassKind::CUSTOM_INSTANCE, &register_as<DTLSServer>, nullptr}, // 59
	{"MainLoop", "Object", ClassKind::CREATABLE, &register_as<MainLoop>, nullptr}, // 60
	{"Translation", "Resource", ClassKind::CREATABLE, &register_as<Translation>, "translation"}, // 61
	{"TranslationDomain", "RefCounted", ClassKind::CREATABLE, &register_as<TranslationDomain>, nullptr}, // 62
	{"OptimizedTranslation", "Translation", ClassKind::CREATABLE, &register_as<OptimizedTranslation>, nullptr}, // 63
	{"UndoRedo", "Object", ClassKind::CREATABLE, &register_as<UndoRedo>, nullptr}, // 64
	{"TriangleMesh", "RefCounted", ClassKind::CREATABLE, &register_as<TriangleMesh>, nullptr}, // 65
	{"FileAccess", "RefCounted", ClassKind::ABSTRACT, &register_as<FileAccess>, nullptr}, // 66
	{"DirAccess", "RefCounted", ClassKind::ABSTRACT, &register_as<DirAccess>, nullptr}, // 67
	{"Thread", "RefCounted", ClassKind::CREATABLE, &register_as<CoreBind::Thread>, nullptr}, // 68
	{"Mutex", "RefCounted", ClassKind::CREATABLE, &register_as<CoreBind::Mutex>, nullptr}, // 69
	{"Semaphore", "RefCounted", ClassKind::CREATABLE, &register_as<CoreBind::Semaphore>, nullptr}, // 70
	{"Logger", "RefCounted", ClassKind::VIRTUAL, &register_as<CoreBind::Logger>, nullptr}, // 71
	{"XMLParser", "RefCounted", ClassKind::CREATABLE, &register_as<XMLParser>, nullptr}, // 72
	{"JSON", "Resource", ClassKind::CREATABLE, &register_as<JSON>, nullptr}, // 73
	{"ConfigFile", "RefCounted", ClassKind::CREATABLE, &register_as<ConfigFile>, nullptr}, // 74
	{"PCKPacker", "RefCounted", ClassKind::CREATABLE, &register_as<PCKPacker>, nullptr}, // 75
	{"AStar3D", "RefCounted", ClassKind::CREATABLE, &register_as<AStar3D>, nullptr}, // 76
	{"AStar2D", "RefCounted", ClassKind::CREATABLE, &register_as<AStar2D>, nullptr}, // 77
	{"AStarGrid2D", "RefCounted", ClassKind::CREATABLE, &register_as<AStarGrid2D>, nullptr}, // 78
	{"EncodedObjectAsID", "RefCounted", ClassKind::CREATABLE, &register_as<EncodedObjectAsID>, nullptr}, // 79
	{"RandomNumberGenerator", "RefCounted", ClassKind::CREATABLE, &register_as<RandomNumberGenerator>, nullptr}, // 80
	{"PackedDataContainer", "Resource", ClassKind::CREATABLE, &register_as<PackedDataContainer>, nullptr}, // 81
	{"PackedDataContainerRef", "RefCounted", ClassKind::ABSTRACT, &register_as<PackedDataContainerRef>, nullptr}, // 82
	{"ImageFormatLoader", "RefCounted", ClassKind::ABSTRACT, &register_as<ImageFormatLoader>, nullptr}, // 83
	{"ImageFormatLoaderExtension", "ImageFormatLoader", ClassKind::CREATABLE, &register_as<ImageFormatLoaderExtension>, nullptr}, // 84
	{"ResourceImporter", "RefCounted", ClassKind::ABSTRACT, &register_as<ResourceImporter>, nullptr}, // 85
	{"VNExtension", "Resource", ClassKind::CREATABLE, &register_as<VNExtension>, nullptr}, // 86
	{"VantorInstance", "Object", ClassKind::ABSTRACT, &register_as<VantorInstance>, nullptr}, // 87
	{"VNExtensionManager", "Object", ClassKind::ABSTRACT, &register_as<VNExtensionManager>, nullptr}, // 88
	{"ResourceUID", "Object", ClassKind::ABSTRACT, &register_as<ResourceUID>, nullptr}, // 89
	{"EngineProfiler", "RefCounted", ClassKind::CREATABLE, &register_as<EngineProfiler>, nullptr}, // 90
	{"IP", "Object", ClassKind::ABSTRACT, &register_as<IP>, nullptr}, // 91
	{"Geometry2D", "Object", ClassKind::CREATABLE, &register_as<CoreBind::Geometry2D>, nullptr}, // 92
	{"Geometry3D", "Object", ClassKind::CREATABLE, &register_as<CoreBind::Geometry3D>, nullptr}, // 93
	{"ResourceLoader", "Object", ClassKind::CREATABLE, &register_as<CoreBind::ResourceLoader>, nullptr}, // 94
	{"ResourceSaver", "Object", ClassKind::CREATABLE, &register_as<CoreBind::ResourceSaver>, nullptr}, // 95
	{"OS", "Object", ClassKind::CREATABLE, &register_as<CoreBind::OS>, nullptr}, // 96
	{"Engine", "Object", ClassKind::CREATABLE, &register_as<CoreBind::Engine>, nullptr}, // 97
	{"ClassDB", "Object", ClassKind::CREATABLE, &register_as<CoreBind::Special::ClassDB>, nullptr}, // 98
	{"Marshalls", "Object", ClassKind::CREATABLE, &register_as<CoreBind::Marshalls>, nullptr}, // 99
	{"EngineDebugger", "Object", ClassKind::CREATABLE, &register_as<CoreBind::EngineDebugger>, nullptr}, // 100
	{"TranslationServer", "Object", ClassKind::CREATABLE, &register_as<TranslationServer>, nullptr}, // 101
	{"Input", "Object", ClassKind::ABSTRACT, &register_as<Input>, nullptr}, // 102
	{"InputMap", "Object", ClassKind::CREATABLE, &register_as<InputMap>, nullptr}, // 103
	{"Expression", "RefCounted", ClassKind::CREATABLE, &register_as<Expression>, nullptr}, // 104
	{"ProjectSettings", "Object", ClassKind::CREATABLE, &register_as<ProjectSettings>, nullptr}, // 105
};

// Registration runs in stretches; the core objects are made between them.
constexpr int LAST_FOUNDATION_CLASS = 5; // through Time
constexpr int LAST_FORMAT_BASE_CLASS = 7; // the loader and saver bases
constexpr int LAST_IO_CLASS = 59; // through the network and crypto classes
constexpr int LAST_DATA_CLASS = 90; // through the UID registry and profiler

void register_class_rows(int p_first, int p_last) {
	for (int i = p_first; i <= p_last; i++) {
		const ClassRow &row = core_class_table[i - 1];
		if (row.register_class == nullptr) {
			continue;
		}
		row.register_class(row.kind);
		if (row.resource_extension != nullptr) {
			ClassDB::register_resource_extension(row.resource_extension, row.name);
		}
	}
}

// Objects made by setup_core_types and deleted by teardown_core_types.
Time *core_time = nullptr;
Ref<TranslationLoaderPO> core_po_loader;
Ref<ResourceFormatLoaderBinary> core_binary_loader;
Ref<ResourceFormatSaverBinary> core_binary_saver;
Ref<ResourceFormatImporter> core_importer;
Ref<ResourceFormatImporterSaver> core_importer_saver;
Ref<ResourceFormatLoaderImage> core_image_loader;
Ref<ResourceFormatLoaderCrypto> core_crypto_loader;
Ref<ResourceFormatSaverJSON> core_json_saver;
Ref<ResourceFormatLoaderJSON> core_json_loader;
ResourceUID *core_resource_uid = nullptr;
// Made here unless a manager already exists (one a test made itself).
VNExtensionManager *core_extension_manager = nullptr;
Ref<VNExtensionResourceLoader> core_extension_loader;
WorkerThreadPool *core_worker_thread_pool = nullptr;
// Whether register_core_extensions ran, so only a raised core level is lowered.
bool core_extensions_registered = false;

const struct {
	const char *name;
	const char *code;
	uint64_t size;
} core_native_structs[] = {
	{"ObjectID", "uint64_t id = 0", sizeof(ObjectID)},
	{"AudioFrame", "float left;float right", 2 * sizeof(float)},
	{"ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguageExtensionProfilingInfo)},
};

// A core object published under its script name. A row without an object
// function is a singleton still to come (the script-facing wrappers of
// core_bind, the settings, input and extension objects).
struct SingletonRow {
	const char *name;
	Object *(*object)();
	const char *class_name;
};

const SingletonRow early_singletons[] = {
	{"Engine", [] { return static_cast<Object *>(CoreBind::Engine::get_singleton()); }, nullptr},
	{"ProjectSettings", [] { return static_cast<Object *>(ProjectSettings::get_singleton()); }, nullptr},
	{"OS", [] { return static_cast<Object *>(CoreBind::OS::get_singleton()); }, nullptr},
	{"Time", [] { return static_cast<Object *>(Time::get_singleton()); }, nullptr},
};

const SingletonRow core_singletons[] = {
	{"IP", [] { return static_cast<Object *>(IP::get_singleton()); }, "IP"},
	{"Geometry2D", [] { return static_cast<Object *>(CoreBind::Geometry2D::get_singleton()); }, nullptr},
	{"Geometry3D", [] { return static_cast<Object *>(CoreBind::Geometry3D::get_singleton()); }, nullptr},
	{"ResourceLoader", [] { return static_cast<Object *>(CoreBind::ResourceLoader::get_singleton()); }, nullptr},
	{"ResourceSaver", [] { return static_cast<Object *>(CoreBind::ResourceSaver::get_singleton()); }, nullptr},
	{"ClassDB", [] { return static_cast<Object *>(CoreBind::Special::ClassDB::get_singleton()); }, nullptr},
	{"Marshalls", [] { return static_cast<Object *>(CoreBind::Marshalls::get_singleton()); }, nullptr},
	{"TranslationServer", [] { return static_cast<Object *>(TranslationServer::get_singleton()); }, nullptr},
	{"Input", [] { return static_cast<Object *>(Input::get_singleton()); }, nullptr},
	{"InputMap", nullptr, nullptr},
	{"EngineDebugger", [] { return static_cast<Object *>(CoreBind::EngineDebugger::get_singleton()); }, nullptr},
	{"VNExtensionManager", [] { return static_cast<Object *>(VNExtensionManager::get_singleton()); }, nullptr},
	{"ResourceUID", [] { return static_cast<Object *>(ResourceUID::get_singleton()); }, nullptr},
	{"WorkerThreadPool", [] { return static_cast<Object *>(WorkerThreadPool::get_singleton()); }, nullptr},
};

// Names these steps published, so undoing the whole core withdraws exactly
// them and leaves names other owners took.
Vector<StringName> published_singletons;

template <size_t N>
void publish_singletons(const SingletonRow (&p_rows)[N]) {
	Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return;
	}
	for (const SingletonRow &row : p_rows) {
		Object *object = row.object ? row.object() : nullptr;
		if (object == nullptr) {
			continue;
		}
		const StringName name(row.name);
		const bool taken = engine->has_singleton(name);
		engine->add_singleton(Engine::Singleton(name, object, row.class_name ? StringName(row.class_name) : StringName()));
		if (!taken) {
			published_singletons.push_back(name);
		}
	}
}

// Hands a setting's editor hint to the settings once they can hold one.
template <class S>
void describe_setting(S *p_settings, const PropertyInfo &p_info) {
	if constexpr (requires { p_settings->set_custom_property_info(p_info); }) {
		p_settings->set_custom_property_info(p_info);
	}
}

} // namespace

void setup_core_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	const struct {
		const char *key;
		Variant default_value;
		PropertyHint hint;
		// Null for a setting without an editor hint.
		const char *hint_string;
		bool restart_if_changed;
	} core_settings[] = {
		{"network/limits/tcp/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false},
		{"network/limits/unix/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false},
		// Packet peer streams size their buffers when they are made.
		{"network/limits/packet_peer_stream/max_buffer_po2", 16, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true},
		{"network/tls/certificate_bundle_override", String(), PropertyHint(13), "*.crt", false},
		{"threading/worker_pool/max_threads", -1, PROPERTY_HINT_NONE, nullptr, false},
		{"threading/worker_pool/low_priority_thread_ratio", 0.3, PROPERTY_HINT_NONE, nullptr, false},
		{"network/limits/debugger/max_chars_per_second", 32768, PROPERTY_HINT_RANGE, "256,4096,1,or_greater", false},
		{"network/limits/debugger/max_queued_messages", 2048, PROPERTY_HINT_RANGE, "128,8192,1,or_greater", false},
		{"network/limits/debugger/max_errors_per_second", 400, PROPERTY_HINT_RANGE, "1,200,1,or_greater", false},
		{"network/limits/debugger/max_warnings_per_second", 400, PROPERTY_HINT_RANGE, "1,200,1,or_greater", false},
	};
	for (const auto &setting : core_settings) {
		define_setting(setting.key, setting.default_value, setting.restart_if_changed);
		if (setting.hint_string != nullptr) {
			describe_setting(settings, PropertyInfo(setting.default_value.get_type(), setting.key, setting.hint, setting.hint_string, PROPERTY_USAGE_DEFAULT));
		}
	}
}

// The settings' built-in "input/" defaults come from the input action map's
// table, while a map exists.
static HashMap<String, Array> builtin_actions_of_input_map() {
	HashMap<String, Array> actions;
	InputMap *map = InputMap::get_singleton();
	if (map == nullptr) {
		return actions;
	}
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : map->builtin_input_actions()) {
		Array events;
		for (const Ref<InputEvent> &event : E.value) {
			events.push_back(event);
		}
		actions[E.key] = events;
	}
	return actions;
}

const ClassRow *CoreTypes::class_rows() {
	return core_class_table;
}

size_t CoreTypes::class_row_count() {
	return std::size(core_class_table);
}

void setup_core_types() {
	CoreConstants::setup_global_constants();
	ProjectSettings::set_builtin_actions_func(&builtin_actions_of_input_map);
	EngineDebugger::set_remote_factories(RemoteDebugger::create_tcp_peer, RemoteDebugger::create);

	register_class_rows(1, LAST_FOUNDATION_CLASS);
	core_time = memnew(Time);
	register_class_rows(LAST_FOUNDATION_CLASS + 1, LAST_FORMAT_BASE_CLASS);

	// Loaders are tried in table order: translations, binary resources and
	// import remaps before the image loader.
	core_po_loader = Ref<TranslationLoaderPO>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_po_loader.ptr()));
	core_binary_loader = Ref<ResourceFormatLoaderBinary>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_binary_loader.ptr()));
	core_binary_saver = Ref<ResourceFormatSaverBinary>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(core_binary_saver.ptr()));
	ClassDB::register_class<ResourceFormatImporterSaver>();
	core_importer = Ref<ResourceFormatImporter>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_importer.ptr()));
	core_importer_saver = Ref<ResourceFormatImporterSaver>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(core_importer_saver.ptr()));
	core_image_loader = Ref<ResourceFormatLoaderImage>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_image_loader.ptr()));
	register_class_rows(LAST_FORMAT_BASE_CLASS + 1, LAST_IO_CLASS);

	core_crypto_loader = Ref<ResourceFormatLoaderCrypto>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_crypto_loader.ptr()));
	core_json_saver = Ref<ResourceFormatSaverJSON>::instantiate();
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(core_json_saver.ptr()));
	core_json_loader = Ref<ResourceFormatLoaderJSON>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_json_loader.ptr()));
	register_class_rows(LAST_IO_CLASS + 1, LAST_DATA_CLASS);
	// Stored data and scripts may still name the graph class by its old name.
	ClassDB::add_compatibility_class("AStar", "AStar3D");

	if (ResourceUID::get_singleton() == nullptr) {
		core_resource_uid = memnew(ResourceUID);
	}
	register_class_rows(LAST_DATA_CLASS + 1, int(std::size(core_class_table)));
	if (VNExtensionManager::get_singleton() == nullptr) {
		core_extension_manager = memnew(VNExtensionManager);
	}
	core_extension_loader = Ref<VNExtensionResourceLoader>::instantiate();
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(core_extension_loader.ptr()));

	for (const auto &native : core_native_structs) {
		ClassDB::register_native_struct(native.name, native.code, native.size);
	}
	// Without workers until engine set-up calls init: tasks run inline.
	core_worker_thread_pool = memnew(WorkerThreadPool(true));
	// The script faces of the core services, published from the singleton rows.
	create_core_bind_singletons();
}

void teardown_core_types() {
	delete_core_bind_singletons();
	// The shared accessors of indexed properties die with the classes.
	IndexedPropertyHelper::clear_base_helpers();
	// Loads still running finish or are dropped before the pool they run on goes.
	ResourceLoader::clear_load_tasks();
	if (core_worker_thread_pool) {
		memdelete(core_worker_thread_pool);
		core_worker_thread_pool = nullptr;
	}
	if (core_resource_uid) {
		memdelete(core_resource_uid);
		core_resource_uid = nullptr;
	}
	ImageLoader::remove_all_loaders();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_po_loader.ptr()));
	core_po_loader.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_binary_loader.ptr()));
	core_binary_loader.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(core_binary_saver.ptr()));
	core_binary_saver.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_importer.ptr()));
	core_importer.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(core_importer_saver.ptr()));
	core_importer_saver.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_image_loader.ptr()));
	core_image_loader.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_json_loader.ptr()));
	core_json_loader.unref();
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(core_json_saver.ptr()));
	core_json_saver.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_crypto_loader.ptr()));
	core_crypto_loader.unref();
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(core_extension_loader.ptr()));
	core_extension_loader.unref();
	if (core_extension_manager) {
		memdelete(core_extension_manager);
		core_extension_manager = nullptr;
	}
	if (core_time) {
		memdelete(core_time);
		core_time = nullptr;
	}
	CoreConstants::clear_global_constants();
	ResourceCache::clear();
	ProjectSettings::set_builtin_actions_func(nullptr);
}

void setup_early_core_singletons() {
	publish_singletons(early_singletons);
}

void setup_core_singletons() {
	publish_singletons(core_singletons);
}

void register_core_extensions() {
	VNExtensionManager *manager = VNExtensionManager::get_singleton();
	ERR_FAIL_NULL_MSG(manager, "The core types must be registered before the extensions.");
	VNExtension::setup_interface_registry();
	manager->load_extensions();
	manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	core_extensions_registered = true;
}

void unregister_core_extensions() {
	if (!core_extensions_registered) {
		return;
	}
	core_extensions_registered = false;
	if (VNExtensionManager *manager = VNExtensionManager::get_singleton()) {
		manager->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	}
	VNExtension::clear_interface_registry();
}

void register_core_types() {
	setup_core_types();
	setup_early_core_singletons();
	setup_core_singletons();
}

void unregister_core_types() {
	Engine *engine = Engine::get_singleton();
	for (const StringName &name : published_singletons) {
		if (engine && engine->has_singleton(name)) {
			engine->remove_singleton(name);
		}
	}
	published_singletons.clear();
	teardown_core_types();
}
