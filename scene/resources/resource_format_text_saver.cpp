#include "scene/resources/resource_format_text_saver.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"

#include <algorithm>

namespace {

struct TextWriter {
	String path;
	Vector<Ref<Resource>> external;
	Vector<Ref<Resource>> internal; // in dependency order
	HashMap<Resource *, String> ids;
	HashMap<Resource *, bool> visiting;
	// Ids of new internal resources; reseeded per file.
	uint64_t generator = 1;

	uint32_t next_random() {
		generator ^= generator << 13;
		generator ^= generator >> 7;
		generator ^= generator << 17;
		return uint32_t(generator >> 32);
	}

	bool is_external(const Ref<Resource> &p_res) const {
		return !p_res->is_built_in() && p_res->get_path() != path;
	}

	// Internal resources are listed after everything they hold.
	void collect(const Variant &p_value, int p_depth = 0) {
		if (p_depth > 64) {
			return;
		}
		switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> res = Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
			if (res.is_null() || ids.has(res.ptr()) || visiting.has(res.ptr())) {
				return;
			}
			if (is_external(res)) {
				external.push_back(res);
				ids.insert(res.ptr(), String::itos(external.size()));
				return;
			}
			visiting.insert(res.ptr(), true);
			List<PropertyInfo> props;
			res->get_property_list(&props);
			for (const PropertyInfo &info : props) {
				if (info.usage & PROPERTY_USAGE_STORAGE) {
					collect(res->get(info.name), p_depth + 1);
				}
			}
			visiting.erase(res.ptr());
			internal.push_back(res);
			String id = res->get_scene_unique_id();
			if (id.is_empty()) {
				static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
				id = res->get_class() + "_";
				for (int i = 0; i < 5; i++) {
					id += String::utf8(&chars[next_random() % 36], 1);
				}
			}
			ids.insert(res.ptr(), id);
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			for (int i = 0; i < a.size(); i++) {
				collect(a[i], p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			for (const Variant &k : d.keys()) {
				collect(k, p_depth + 1);
				collect(d[k], p_depth + 1);
			}
		} break;
		default:
			break;
		}
	}

	static String ref_text(void *p_self, const Ref<Resource> &p_res) {
		TextWriter *self = static_cast<TextWriter *>(p_self);
		const String *id = self->ids.getptr(p_res.ptr());
		if (!id) {
			return "null";
		}
		return (self->is_external(p_res) ? "ExtResource(\"" : "SubResource(\"") + *id + "\")";
	}

	String value_text(const Variant &p_value) {
		String out;
		VariantWriter::write_into_string(p_value, out, &TextWriter::ref_text, this);
		return out;
	}

	String quoted(const String &p_text) { return VariantWriter::quoted_text(p_text, false); }

	void write_resource_properties(const Ref<Resource> &p_res, String &r_out) {
		List<PropertyInfo> props;
		p_res->get_property_list(&props);
		for (const PropertyInfo &info : props) {
			if (!(info.usage & PROPERTY_USAGE_STORAGE) || info.name == "resource_path" || info.name == "script") {
				continue;
			}
			const Variant value = p_res->get(info.name);
			if (value.get_type() == Variant::NIL || (info.name == "resource_local_to_scene" && !bool(value)) || (info.name == "resource_name" && String(value).is_empty()) || info.name == "resource_scene_unique_id") {
				continue;
			}
			r_out += String(info.name) + " = " + value_text(value) + "\n";
		}
	}
};

void write_nodes(TextWriter &w, const Ref<SceneState> &p_state, String &r_out) {
	for (int i = 0; i < p_state->get_node_count(); i++) {
		String tag = "[node name=" + w.quoted(p_state->get_node_name(i));
		const StringName type = p_state->get_node_type(i);
		if (type != StringName()) {
			tag += " type=" + w.quoted(type);
		}
		if (i > 0) {
			NodePath parent = p_state->get_node_path(i, true);
			parent.simplify();
			tag += " parent=" + w.quoted(String(parent));
		}
		if (p_state->get_node_index(i) >= 0) {
			tag += " index=\"" + String::itos(p_state->get_node_index(i)) + "\"";
		}
		const Vector<String> deferred = p_state->get_node_deferred_nodepath_properties(i);
		if (!deferred.is_empty()) {
			Array list;
			for (const String &d : deferred) {
				list.push_back(d);
			}
			tag += " node_paths=" + w.value_text(list);
		}
		Vector<StringName> groups = p_state->get_node_groups(i);
		if (!groups.is_empty()) {
			Vector<String> sorted;
			for (const StringName &g : groups) {
				sorted.push_back(String(g));
			}
			std::sort(sorted.ptrw(), sorted.ptrw() + sorted.size(), [](const String &p_a, const String &p_b) { return p_a < p_b; });
			Array list;
			for (const String &g : sorted) {
				list.push_back(g);
			}
			tag += " groups=" + w.value_text(list);
		}
		if (p_state->is_node_instance_placeholder(i)) {
			tag += " instance_placeholder=" + w.quoted(p_state->get_node_instance_placeholder(i));
		} else if (p_state->get_node_instance(i).is_valid() && i > 0) {
			tag += " instance=" + w.value_text(p_state->get_node_instance(i));
		}
		r_out += tag + "]\n";
		for (int j = 0; j < p_state->get_node_property_count(i); j++) {
			r_out += String(p_state->get_node_property_name(i, j)) + " = " + w.value_text(p_state->get_node_property_value(i, j)) + "\n";
		}
		r_out += "\n";
	}
	for (int i = 0; i < p_state->get_connection_count(); i++) {
		NodePath from = p_state->get_connection_source(i);
		NodePath to = p_state->get_connection_target(i);
		from.simplify();
		to.simplify();
		String tag = "[connection signal=" + w.quoted(p_state->get_connection_signal(i)) + " from=" + w.quoted(String(from)) + " to=" + w.quoted(String(to)) + " method=" + w.quoted(p_state->get_connection_method(i));
		if (p_state->get_connection_flags(i) != Object::CONNECT_PERSIST) {
			tag += " flags=" + String::itos(p_state->get_connection_flags(i));
		}
		if (p_state->get_connection_unbinds(i) > 0) {
			tag += " unbinds=" + String::itos(p_state->get_connection_unbinds(i));
		}
		const Array binds = p_state->get_connection_binds(i);
		if (!binds.is_empty()) {
			tag += " binds= " + w.value_text(binds);
		}
		r_out += tag + "]\n";
	}
	for (const NodePath &editable : p_state->get_editable_instances()) {
		r_out += "[editable path=" + w.quoted(String(editable)) + "]\n";
	}
}

} // namespace

String ResourceFormatSaverText::write_text(const Ref<Resource> &p_resource, const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	ERR_FAIL_COND_V(p_resource.is_null(), String());
	TextWriter w;
	w.path = p_path;
	// Generated ids repeat for the same path, so saving twice gives the same file.
	w.generator = uint64_t(p_path.hash()) | 1;
	const PackedScene *scene = Object::cast_to<PackedScene>(p_resource.ptr());
	Ref<SceneState> state = scene ? scene->get_state() : Ref<SceneState>();
	if (state.is_valid()) {
		for (int i = 0; i < state->get_node_count(); i++) {
			if (i > 0 && !state->is_node_instance_placeholder(i) && state->get_node_instance(i).is_valid()) {
				w.collect(state->get_node_instance(i));
			}
			for (int j = 0; j < state->get_node_property_count(i); j++) {
				w.collect(state->get_node_property_value(i, j));
			}
		}
		for (int i = 0; i < state->get_connection_count(); i++) {
			w.collect(state->get_connection_binds(i));
		}
	} else {
		List<PropertyInfo> props;
		p_resource->get_property_list(&props);
		for (const PropertyInfo &info : props) {
			if (info.usage & PROPERTY_USAGE_STORAGE) {
				w.collect(p_resource->get(info.name));
			}
		}
	}

	String out = state.is_valid() ? String("[vn_scene format=3]\n\n") : "[vn_resource type=" + w.quoted(p_resource->get_class()) + " format=3]\n\n";
	for (int i = 0; i < w.external.size(); i++) {
		const Ref<Resource> &res = w.external[i];
		out += "[ext_resource type=" + w.quoted(res->get_save_class()) + " path=" + w.quoted(res->get_path()) + " id=\"" + String::itos(i + 1) + "\"]\n";
	}
	if (!w.external.is_empty()) {
		out += "\n";
	}
	for (const Ref<Resource> &res : w.internal) {
		out += "[sub_resource type=" + w.quoted(res->get_save_class()) + " id=" + w.quoted(w.ids[res.ptr()]) + "]\n";
		w.write_resource_properties(res, out);
		out += "\n";
	}
	if (state.is_valid()) {
		write_nodes(w, state, out);
		// Sections are separated by one empty line; none follows the last.
		if (out.ends_with("\n\n")) {
			out = out.substr(0, out.length() - 1);
		}
	} else {
		out += "[resource]\n";
		w.write_resource_properties(p_resource, out);
	}
	return out;
}

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t) {
	Error err = OK;
	const String text = write_text(p_resource, p_path, &err);
	if (err != OK) {
		return err;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot save file '" + p_path + "'.");
	const CharString utf8 = text.utf8();
	f->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
	return f->get_error() != OK && f->get_error() != ERR_FILE_EOF ? ERR_CANT_CREATE : OK;
}

bool ResourceFormatSaverText::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid();
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<PackedScene>(p_resource.ptr())) {
		p_extensions->push_back("tscn");
	} else {
		p_extensions->push_back("tres");
	}
}
