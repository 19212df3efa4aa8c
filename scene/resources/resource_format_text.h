#pragma once

// The engine's text scene and resource files (.tscn, .tres): a header tag,
// external resources, internal resources, then the main resource or the
// scene's node, connection and editable sections.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/variant/variant_parser.h"

class PackedScene;

class TextResourceReader {
	struct ExternalEntry {
		String path;
		String type;
		Ref<Resource> resource;
	};

	String local_path;
	String resource_path;
	String error_text;
	Ref<FileAccess> file;
	VariantParser::StreamFile stream;
	bool scene_file = false;
	int32_t format_version = 4;
	String resource_type;
	HashMap<String, ExternalEntry> external_entries;
	HashMap<String, Ref<Resource>> internal_resources;
	VariantParser::Tag current_tag;
	int32_t line = 0;
	VariantParser::ResourceResolver parser;
	Error error = OK;
	Ref<Resource> resource;

	static Error _parse_ext_resource(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	static Error _parse_sub_resource(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	// Reads the next tag, or an assignment, with the current tag cleared
	// first so a stray assignment never re-handles the tag before it.
	Error _next(String &r_key, Variant &r_value);
	Error _fail(Error p_error, const String &p_text);
	Ref<PackedScene> _parse_node_tag();

public:
	void _printerr();
	void start(const Ref<FileAccess> &p_file, const String &p_local_path, bool p_stop_after_header = false);
	Error load();
	Ref<Resource> get_resource() const { return resource; }
	String get_error_text() const { return error_text; }
	bool is_scene() const { return scene_file; }
	String get_resource_type() const { return resource_type; }
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	VNCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
