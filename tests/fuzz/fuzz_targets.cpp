#include "tests/fuzz/fuzz_targets.h"

#include "core/error/error_macros.h"
#include "core/input/input_event.h"
#include "core/input/shortcut.h"
#include "core/io/image.h"
#include "core/io/json.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/object/class_db.h"
#include "core/string/optimized_translation.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/io/test_file_access_posix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace fuzz {

void variant_text(const uint8_t *p_data, size_t p_size);
void scene_text(const uint8_t *p_data, size_t p_size);
void scene_bundle(const uint8_t *p_data, size_t p_size);
void expression(const uint8_t *p_data, size_t p_size);
void string_text(const uint8_t *p_data, size_t p_size);
void json(const uint8_t *p_data, size_t p_size);
void config_file(const uint8_t *p_data, size_t p_size);
void xml(const uint8_t *p_data, size_t p_size);
void variant_binary(const uint8_t *p_data, size_t p_size);
void delta(const uint8_t *p_data, size_t p_size);
void encrypted(const uint8_t *p_data, size_t p_size);
void compressed(const uint8_t *p_data, size_t p_size);
void pack(const uint8_t *p_data, size_t p_size);
void zip(const uint8_t *p_data, size_t p_size);
void image_container(const uint8_t *p_data, size_t p_size);
void resource_binary(const uint8_t *p_data, size_t p_size);
void import_remap(const uint8_t *p_data, size_t p_size);
void translation_catalogue(const uint8_t *p_data, size_t p_size);
void project_settings(const uint8_t *p_data, size_t p_size);
void extension_config(const uint8_t *p_data, size_t p_size);
void ip_address(const uint8_t *p_data, size_t p_size);
void http_response(const uint8_t *p_data, size_t p_size);
void debugger_message(const uint8_t *p_data, size_t p_size);
void joypad_mapping(const uint8_t *p_data, size_t p_size);
void vnscript_tokens(const uint8_t *p_data, size_t p_size);
void stream_readers(const uint8_t *p_data, size_t p_size);
void variant_binary_objects(const uint8_t *p_data, size_t p_size);
void packed_resources(const uint8_t *p_data, size_t p_size);
void input_codes(const uint8_t *p_data, size_t p_size);
void regex(const uint8_t *p_data, size_t p_size);
void crypto_keys(const uint8_t *p_data, size_t p_size);
void uid_cache(const uint8_t *p_data, size_t p_size);
void extension_list(const uint8_t *p_data, size_t p_size);

static const Target target_table[] = {
	{ "variant_text", variant_text },
	{ "expression", expression },
	{ "string", string_text },
	{ "json", json },
	{ "config_file", config_file },
	{ "xml", xml },
	{ "variant_binary", variant_binary },
	{ "delta", delta },
	{ "encrypted", encrypted },
	{ "compressed", compressed },
	{ "pack", pack },
	{ "zip", zip },
	{ "image_container", image_container },
	{ "resource_binary", resource_binary },
	{ "import_remap", import_remap },
	{ "translation", translation_catalogue },
	{ "project_settings", project_settings },
	{ "extension_config", extension_config },
	{ "ip_address", ip_address },
	{ "http_response", http_response },
	{ "debugger_message", debugger_message },
	{ "joypad_mapping", joypad_mapping },
	{ "vnscript_tokens", vnscript_tokens },
	{ "stream_readers", stream_readers },
	{ "variant_binary_objects", variant_binary_objects },
	{ "packed_resources", packed_resources },
	{ "input_codes", input_codes },
	{ "scene_text", scene_text },
	{ "scene_bundle", scene_bundle },
	{ "regex", regex },
	{ "crypto_keys", crypto_keys },
	{ "uid_cache", uid_cache },
	{ "extension_list", extension_list },
};

const Target *targets() {
	return target_table;
}

size_t target_count() {
	return sizeof(target_table) / sizeof(target_table[0]);
}

const Target *find_target(const char *p_name) {
	for (const Target &target : target_table) {
		if (strcmp(target.name, p_name) == 0) {
			return &target;
		}
	}
	return nullptr;
}

template <typename T>
static void register_once() {
	if (ClassDB::class_exists(T::get_class_static())) {
		return;
	}
	if constexpr (std::is_abstract_v<T>) {
		ClassDB::register_abstract_class<T>();
	} else {
		ClassDB::register_class<T>();
	}
}

// The core resource classes, parents first, so a file's typed resources
// are built as what they say they are rather than as missing ones.
void register_resource_classes() {
	register_once<Resource>();
	register_once<MissingResource>();
	register_once<Image>();
	register_once<Shortcut>();
	register_once<InputEvent>();
	register_once<InputEventFromWindow>();
	register_once<InputEventWithModifiers>();
	register_once<InputEventKey>();
	register_once<InputEventShortcut>();
	register_once<InputEventMouse>();
	register_once<InputEventMouseButton>();
	register_once<InputEventMouseMotion>();
	register_once<InputEventJoypadButton>();
	register_once<InputEventJoypadMotion>();
	register_once<InputEventScreenDrag>();
	register_once<InputEventScreenTouch>();
	register_once<InputEventAction>();
	register_once<InputEventGesture>();
	register_once<InputEventMagnifyGesture>();
	register_once<InputEventPanGesture>();
	register_once<InputEventMIDI>();
	register_once<Translation>();
	register_once<OptimizedTranslation>();
	register_once<JSON>();
	register_once<PackedDataContainer>();
}

void free_plain_objects(const Variant &p_value, int p_depth) {
	if (p_depth > 64) {
		return;
	}
	switch (p_value.get_type()) {
	case Variant::OBJECT: {
		Object *object = p_value.get_validated_object();
		if (object != nullptr && !object->is_ref_counted()) {
			memdelete(object);
		}
	} break;
	case Variant::ARRAY: {
		const Array array = p_value;
		for (int64_t i = 0; i < array.size(); i++) {
			free_plain_objects(array[i], p_depth + 1);
		}
	} break;
	case Variant::DICTIONARY: {
		const Dictionary dictionary = p_value;
		for (const KeyValue<Variant, Variant> &kv : dictionary) {
			free_plain_objects(kv.key, p_depth + 1);
			free_plain_objects(kv.value, p_depth + 1);
		}
	} break;
	default:
		break;
	}
}

void setup() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	Variant::unregister_services();
	Variant::register_services();
	setup_files();
}

void take_down_at_exit() {
	// Registered after the registries' own static state exists, so it runs
	// before that state is destroyed: the exit leak check then sees only
	// what the inputs left behind. The class registry's state is made now
	// for inputs that reach it only later.
	(void)ClassDB::class_exists(StringName("Object"));
	atexit([] {
		Variant::unregister_services();
		ClassDB::cleanup();
		StringName::cleanup();
	});
}

void setup_files() {
	for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
		FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
	}
	for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
		DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
	}
}

static bool swallow_report(const char *, const char *, int, const char *, const char *, bool, int) {
	return true;
}

ScopedSilence::ScopedSilence() {
	was_ready = output_routing_ready.exchange(true);
	was_printing = print_error_messages_enabled.exchange(false);
	previous_route = error_os_route;
	error_os_route = swallow_report;
}

ScopedSilence::~ScopedSilence() {
	error_os_route = previous_route;
	output_routing_ready = was_ready;
	print_error_messages_enabled = was_printing;
}

const char *scratch_path(const char *p_extension) {
	// One name per process and extension; the strings live as long as the process.
	static thread_local std::string paths[8];
	static thread_local std::string extensions[8];
	for (int i = 0; i < 8; i++) {
		if (extensions[i] == p_extension) {
			return paths[i].c_str();
		}
		if (extensions[i].empty()) {
			extensions[i] = p_extension;
			paths[i] = "/tmp/vantor_fuzz_" + std::to_string(getpid()) + "." + p_extension;
			return paths[i].c_str();
		}
	}
	return "/tmp/vantor_fuzz_overflow";
}

bool write_scratch(const char *p_path, const uint8_t *p_data, size_t p_size) {
	FILE *f = fopen(p_path, "wb");
	if (f == nullptr) {
		return false;
	}
	const bool ok = p_size == 0 || fwrite(p_data, 1, p_size, f) == p_size;
	return fclose(f) == 0 && ok;
}

} // namespace fuzz
