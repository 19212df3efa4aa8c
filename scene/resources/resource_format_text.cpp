#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "scene/resources/packed_scene.h"

void TextResourceReader::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", resource_path, line, error_text));
}

Error TextResourceReader::_fail(Error p_error, const String &p_text) {
	error = p_error;
	error_text = p_text;
	_printerr();
	return error;
}

Error TextResourceReader::_next(String &r_key, Variant &r_value) {
	current_tag.name = String();
	current_tag.fields.clear();
	r_key = String();
	return VariantParser::read_tag_or_assignment(&stream, line, error_text, current_tag, r_key, r_value, &parser);
}

Error TextResourceReader::_parse_ext_resource(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	TextResourceReader *self = static_cast<TextResourceReader *>(p_self);
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_NUMBER && token.kind != VariantParser::TOKEN_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}
	const String id = token.value;
	const ExternalEntry *entry = self->external_entries.getptr(id);
	if (!entry) {
		r_err_str = "Can't load cached ext-resource id: " + id;
		return ERR_PARSE_ERROR;
	}
	r_res = entry->resource;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error TextResourceReader::_parse_sub_resource(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	TextResourceReader *self = static_cast<TextResourceReader *>(p_self);
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_NUMBER && token.kind != VariantParser::TOKEN_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or string";
		return ERR_PARSE_ERROR;
	}
	const String id = token.value;
	// An internal resource must be defined before it is used.
	ERR_FAIL_COND_V(!self->internal_resources.has(id), ERR_INVALID_PARAMETER);
	r_res = self->internal_resources[id];
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

void TextResourceReader::start(const Ref<FileAccess> &p_file, const String &p_local_path, bool p_stop_after_header) {
	error = OK;
	line = 1;
	file = p_file;
	stream.file = p_file;
	// One byte per read keeps the file position at the end of each tag.
	stream.read_ahead = false;
	local_path = p_local_path;
	resource_path = p_local_path;
	scene_file = false;

	VariantParser::Tag tag;
	Error err = VariantParser::parse_tag(&stream, line, error_text, tag);
	if (err != OK) {
		error = err;
		_printerr();
		return;
	}
	if (tag.fields.has("format")) {
		const int format = tag.fields["format"];
		if (format > 4) {
			_fail(ERR_FILE_UNRECOGNIZED, "Saved with newer format version");
			return;
		}
		format_version = format;
	}
	if (tag.name == "vn_scene") {
		scene_file = true;
	} else if (tag.name == "vn_resource") {
		if (!tag.fields.has("type")) {
			_fail(ERR_PARSE_ERROR, "Missing 'type' field in 'vn_resource' tag");
			return;
		}
		resource_type = tag.fields["type"];
	} else {
		_fail(ERR_PARSE_ERROR, vformat("Unrecognized file type '%s'", tag.name));
		return;
	}
	parser.user_data = this;
	parser.resolve_ext_resource = _parse_ext_resource;
	parser.resolve_sub_resource = _parse_sub_resource;
	if (p_stop_after_header) {
		return;
	}
	String key;
	Variant value;
	err = _next(key, value);
	if (err != OK) {
		_fail(ERR_FILE_CORRUPT, "Unexpected end of file");
	}
}

// A path written in the file, made absolute against the file's folder; a
// path that climbs out of the project is refused (empty).
static String resolve_external_path(const String &p_local_path, const String &p_path) {
	String path = p_path;
	if (!path.contains("://") && !path.is_absolute_path()) {
		path = p_local_path.get_base_dir().path_join(path);
	}
	if (path.begins_with("res://")) {
		const String inner = path.substr(6).simplify_path();
		if (inner == ".." || inner.begins_with("../") || inner.contains("/../")) {
			return String();
		}
		path = "res://" + inner;
	}
	return path;
}

static Resource *make_resource(const String &p_type) {
	// Only a Resource class is constructed; others may have effects on
	// construction that a file must not start.
	if (!ClassDB::is_parent_class(p_type, "Resource")) {
		return nullptr;
	}
	Object *obj = ClassDB::instantiate(p_type);
	Resource *res = Object::cast_to<Resource>(obj);
	if (obj && !res) {
		memdelete(obj);
	}
	return res;
}

Error TextResourceReader::load() {
	if (error != OK) {
		return error;
	}
	String key;
	Variant value;

	while (current_tag.name == "ext_resource") {
		if (!current_tag.fields.has("path")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'path' in external resource tag");
		}
		if (!current_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
		}
		if (!current_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
		}
		const String written = current_tag.fields["path"];
		const String type = current_tag.fields["type"];
		const String id = current_tag.fields["id"];
		const String path = resolve_external_path(local_path, written);
		if (path.is_empty()) {
			return _fail(ERR_FILE_CORRUPT, "[ext_resource] path leaves the project: " + written);
		}
		ExternalEntry entry;
		entry.path = path;
		entry.type = type;
		entry.resource = ResourceLoader::load(path, type);
		if (entry.resource.is_null()) {
			return _fail(ERR_FILE_CORRUPT, "[ext_resource] referenced non-existent resource at: " + path);
		}
		external_entries.insert(id, entry);
		const Error err = _next(key, value);
		if (err != OK) {
			return _fail(err, error_text.is_empty() ? String("Unexpected end of file") : error_text);
		}
	}

	while (current_tag.name == "sub_resource") {
		if (!current_tag.fields.has("type") || !current_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' or 'id' in sub_resource tag");
		}
		const String type = current_tag.fields["type"];
		const String id = current_tag.fields["id"];
		Resource *made = make_resource(type);
		if (!made) {
			return _fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s'", type));
		}
		Ref<Resource> res(made);
		internal_resources.insert(id, res);
		res->set_path_cache(local_path + "::" + id);
		res->set_scene_unique_id(id);
		while (true) {
			const Error err = _next(key, value);
			if (err != OK) {
				return _fail(err == ERR_FILE_EOF ? ERR_FILE_CORRUPT : err, err == ERR_FILE_EOF ? String("Premature end of file while parsing [sub_resource]") : error_text);
			}
			if (key.is_empty()) {
				break;
			}
			res->set(key, value);
		}
	}

	if (current_tag.name == "resource") {
		if (scene_file) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'resource' tag in a scene file");
		}
		Resource *made = make_resource(resource_type);
		if (!made) {
			return _fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s'", resource_type));
		}
		resource = Ref<Resource>(made);
		while (true) {
			const Error err = _next(key, value);
			if (err == ERR_FILE_EOF) {
				break;
			}
			if (err != OK) {
				return _fail(err, error_text);
			}
			if (key.is_empty()) {
				return _fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", current_tag.name));
			}
			resource->set(key, value);
		}
		resource->set_path_cache(resource_path);
		return OK;
	}
	if (current_tag.name == "node") {
		if (!scene_file) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		Ref<PackedScene> scene = _parse_node_tag();
		if (scene.is_null()) {
			return error;
		}
		error = OK;
		resource = scene;
		scene->set_path_cache(resource_path);
		return OK;
	}
	if (current_tag.name.is_empty()) {
		error_text = "Unexpected end of file";
		_printerr();
		error = ERR_FILE_EOF;
		return error;
	}
	return _fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", current_tag.name));
}

static NodePath as_path(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::NODE_PATH || p_value.get_type() == Variant::STRING_NAME) {
		return NodePath(String(p_value));
	}
	return NodePath();
}

Ref<PackedScene> TextResourceReader::_parse_node_tag() {
	Ref<PackedScene> packed = Ref<PackedScene>::instantiate();
	Ref<SceneState> state = packed->get_state();
	String key;
	Variant value;

	while (true) {
		VariantParser::Tag tag = current_tag;
		HashMap<String, Variant> &f = tag.fields;
		if (tag.name == "node") {
			int parent = -1, owner = -1, type = SceneState::TYPE_INSTANTIATED, name = -1, instance = -1, index = -1, unique_id = 0;
			// A node without a name could never be attached where it belongs.
			if (!f.has("name")) {
				_fail(ERR_FILE_CORRUPT, "Missing 'name' field in node tag");
				return Ref<PackedScene>();
			}
			const String node_name = f["name"];
			if (node_name.is_empty()) {
				_fail(ERR_PARSE_ERROR, "Empty 'name' field in node tag");
				return Ref<PackedScene>();
			}
			name = state->add_name(node_name);
			if (f.has("parent")) {
				NodePath path = as_path(f["parent"]);
				if (path.get_name_count() == 0 || path.get_name(0) != StringName(".")) {
					Vector<StringName> names = path.get_names();
					names.insert(0, ".");
					path = NodePath(names, false);
				}
				parent = state->add_node_path(path, f.has("parent_id_path") ? PackedInt32Array(f["parent_id_path"]) : PackedInt32Array());
			}
			if (f.has("unique_id")) {
				unique_id = f["unique_id"];
			}
			if (f.has("type")) {
				type = state->add_name(String(f["type"]));
			}
			HashMap<StringName, bool> deferred;
			if (f.has("node_paths")) {
				const Array paths = f["node_paths"];
				for (int i = 0; i < paths.size(); i++) {
					deferred.insert(StringName(String(paths[i])), true);
				}
			}
			if (f.has("instance")) {
				instance = state->add_value(f["instance"]);
				if (state->get_node_count() == 0 && parent == -1) {
					state->set_base_scene(instance);
					instance = -1;
				}
			}
			if (f.has("instance_placeholder")) {
				instance = state->add_value(String(f["instance_placeholder"])) | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER;
				if (state->get_node_count() == 0) {
					_fail(ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance");
					return Ref<PackedScene>();
				}
			}
			if (f.has("owner")) {
				owner = state->add_node_path(as_path(f["owner"]), f.has("owner_uid_path") ? PackedInt32Array(f["owner_uid_path"]) : PackedInt32Array());
			} else if (parent == -1 || (type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
				owner = -1;
			} else {
				owner = 0;
			}
			if (f.has("index")) {
				index = f["index"];
			}
			const int node = state->add_node(parent, owner, type, name, instance, index, unique_id);
			if (f.has("groups")) {
				const Array groups = f["groups"];
				for (int i = 0; i < groups.size(); i++) {
					state->add_node_group(node, state->add_name(String(groups[i])));
				}
			}
			while (true) {
				const Error err = _next(key, value);
				if (err == ERR_FILE_EOF) {
					error = OK;
					return packed;
				}
				if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
					error = err;
					ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", error_names[err], resource_path, line));
					return Ref<PackedScene>();
				}
				if (!key.is_empty()) {
					const int name_idx = state->add_name(key);
					const int value_idx = state->add_value(value);
					state->add_node_property(node, name_idx, value_idx, deferred.has(StringName(key)));
				} else if (!current_tag.name.is_empty()) {
					break;
				}
			}
		} else if (tag.name == "connection") {
			static const char *const required[] = {"from", "to", "signal", "method"};
			for (const char *field : required) {
				if (!f.has(field)) {
					error = ERR_FILE_CORRUPT;
					error_text = vformat("missing '%s' field from connection tag", field);
					return Ref<PackedScene>();
				}
			}
			NodePath from = as_path(f["from"]);
			NodePath to = as_path(f["to"]);
			from.simplify();
			to.simplify();
			const int flags = f.has("flags") ? int(f["flags"]) : int(Object::CONNECT_PERSIST);
			const Array binds = f.has("binds") ? Array(f["binds"]) : Array();
			const int unbinds = f.has("unbinds") ? int(f["unbinds"]) : 0;
			Vector<int> bind_idx;
			for (int i = 0; i < binds.size(); i++) {
				bind_idx.push_back(state->add_value(binds[i]));
			}
			const int from_idx = state->add_node_path(from, f.has("from_uid_path") ? PackedInt32Array(f["from_uid_path"]) : PackedInt32Array());
			const int to_idx = state->add_node_path(to, f.has("to_uid_path") ? PackedInt32Array(f["to_uid_path"]) : PackedInt32Array());
			const int signal_idx = state->add_name(String(f["signal"]));
			const int method_idx = state->add_name(String(f["method"]));
			state->add_connection(from_idx, to_idx, signal_idx, method_idx, flags, unbinds, bind_idx);
			const Error err = _next(key, value);
			if (err == ERR_FILE_EOF) {
				error = OK;
				return packed;
			}
			if (err != OK || !key.is_empty()) {
				_fail(err != OK ? err : ERR_FILE_CORRUPT, err != OK ? error_text : String("Unexpected assignment after a connection tag"));
				return Ref<PackedScene>();
			}
		} else if (tag.name == "editable") {
			if (!f.has("path")) {
				_fail(ERR_FILE_CORRUPT, "Missing 'path' field from editable tag");
				return Ref<PackedScene>();
			}
			NodePath path = as_path(f["path"]);
			path.simplify();
			state->add_editable_instance(path);
			const Error err = _next(key, value);
			if (err == ERR_FILE_EOF) {
				error = OK;
				return packed;
			}
			if (err != OK || !key.is_empty()) {
				_fail(err != OK ? err : ERR_FILE_CORRUPT, err != OK ? error_text : String("Unexpected assignment after an editable tag"));
				return Ref<PackedScene>();
			}
		} else {
			_fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", tag.name));
			return Ref<PackedScene>();
		}
	}
}

// --- Format loader -----------------------------------------------------------

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error, bool, float *, CacheMode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	const String local = ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->localize_path(p_original_path.is_empty() ? p_path : p_original_path) : p_path;
	TextResourceReader reader;
	reader.start(f, local);
	err = reader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return reader.get_resource();
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tscn");
	p_extensions->push_back("tres");
}

bool ResourceFormatLoaderText::handles_type(const String &) const {
	return true;
}

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "tscn") {
		return "PackedScene";
	}
	if (ext != "tres") {
		return String();
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	TextResourceReader reader;
	reader.start(f, p_path, true);
	return reader.get_resource_type();
}
