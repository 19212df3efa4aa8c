#include "scene/theme/theme_db.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/string/vformat.h"
#include "core/templates/singleton_slot.h"
#include "scene/main/node.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/theme/default_theme.h"
#include "servers/rendering/rendering_server.h"

#include <algorithm>

ThemeDB *ThemeDB::singleton = nullptr;

// --- ThemeContext ------------------------------------------------------------

void ThemeContext::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("changed"));
}

void ThemeContext::assign_themes(const Vector<Ref<Theme>> &p_themes) {
	const Callable relay = callable_mp(this, &ThemeContext::relay_changed);
	for (const Ref<Theme> &theme : themes) {
		theme->disconnect_changed(relay);
	}
	themes.clear();
	for (const Ref<Theme> &theme : p_themes) {
		if (theme.is_null()) {
			continue;
		}
		themes.push_back(theme);
		theme->connect_changed(relay);
	}
	emit_signal(SNAME("changed"));
}

Ref<Theme> ThemeContext::get_last_theme() const {
	if (!themes.is_empty()) {
		return themes[themes.size() - 1];
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_default_theme() : Ref<Theme>();
}

void ThemeContext::relay_changed() {
	emit_signal(SNAME("changed"));
}

// --- ThemeDB -----------------------------------------------------------------

// References compare by identity, numbers exactly; only a change is told.
template <typename T, typename V>
void ThemeDB::_change_fallback(T &r_field, const V &p_value) {
	if (r_field == p_value) {
		return;
	}
	r_field = p_value;
	emit_signal(SNAME("fallback_changed"));
}

void ThemeDB::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_default_theme"), &ThemeDB::get_default_theme);
	ClassDB::bind_method(D_METHOD("get_project_theme"), &ThemeDB::get_project_theme);
	ClassDB::bind_method(D_METHOD("set_fallback_base_scale"), &ThemeDB::set_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("get_fallback_base_scale"), &ThemeDB::get_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("set_fallback_font"), &ThemeDB::set_fallback_font);
	ClassDB::bind_method(D_METHOD("get_fallback_font"), &ThemeDB::get_fallback_font);
	ClassDB::bind_method(D_METHOD("set_fallback_font_size"), &ThemeDB::set_fallback_font_size);
	ClassDB::bind_method(D_METHOD("get_fallback_font_size"), &ThemeDB::get_fallback_font_size);
	ClassDB::bind_method(D_METHOD("set_fallback_icon"), &ThemeDB::set_fallback_icon);
	ClassDB::bind_method(D_METHOD("get_fallback_icon"), &ThemeDB::get_fallback_icon);
	ClassDB::bind_method(D_METHOD("set_fallback_stylebox"), &ThemeDB::set_fallback_stylebox);
	ClassDB::bind_method(D_METHOD("get_fallback_stylebox"), &ThemeDB::get_fallback_stylebox);

	ClassDB::add_property_group(cls, "Fallback values", "fallback_");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "fallback_base_scale", PROPERTY_HINT_RANGE, "0.0,2.0,0.01,or_greater"), "set_fallback_base_scale", "get_fallback_base_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_font", PROPERTY_HINT_RESOURCE_TYPE, "Font", PROPERTY_USAGE_NONE), "set_fallback_font", "get_fallback_font");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "fallback_font_size", PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"), "set_fallback_font_size", "get_fallback_font_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_NONE), "set_fallback_icon", "get_fallback_icon");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_stylebox", PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", PROPERTY_USAGE_NONE), "set_fallback_stylebox", "get_fallback_stylebox");

	ClassDB::add_signal(cls, MethodInfo("fallback_changed"));
}

void ThemeDB::initialize_theme() {
	const int restart_usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED;
	const float scale = define_setting(PropertyInfo(Variant::FLOAT, "gui/theme/default_theme_scale", PROPERTY_HINT_RANGE, "0.5,8,0.01", restart_usage), 1.0);
	const String theme_path = define_setting(PropertyInfo(Variant::STRING, "gui/theme/custom", PROPERTY_HINT_FILE, "*.tres,*.res,*.theme", restart_usage), String(), true, false, true);
	const String font_path = define_setting(PropertyInfo(Variant::STRING, "gui/theme/custom_font", PROPERTY_HINT_FILE, "*.tres,*.res,*.otf,*.ttf,*.woff,*.woff2,*.fnt,*.font,*.pfb,*.pfm", restart_usage), String(), true, false, true);

	// The text server defines these at its start; until it does, its
	// defaults stand.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	auto font_setting = [settings](const char *p_name, const Variant &p_default) {
		return settings->has_setting(p_name) ? settings->get_setting_with_override(p_name) : p_default;
	};
	const int antialiasing = font_setting("gui/theme/default_font_antialiasing", 1);
	const int hinting = font_setting("gui/theme/default_font_hinting", 1);
	const int subpixel = font_setting("gui/theme/default_font_subpixel_positioning", 1);
	const bool msdf = font_setting("gui/theme/default_font_multichannel_signed_distance_field", false);
	const bool mipmaps = font_setting("gui/theme/default_font_generate_mipmaps", false);

	if (!theme_path.is_empty()) {
		const Ref<Resource> loaded = ResourceLoader::load(theme_path);
		if (Theme *theme = Object::cast_to<Theme>(loaded.ptr())) {
			project_theme = Ref<Theme>(theme);
		} else {
			ERR_PRINT("Error loading custom project theme '" + theme_path + "'");
		}
	}

	Ref<Font> project_font;
	if (!font_path.is_empty()) {
		const Ref<Resource> loaded = ResourceLoader::load(font_path);
		if (Font *font = Object::cast_to<Font>(loaded.ptr())) {
			project_font = Ref<Font>(font);
			set_fallback_font(project_font);
		} else {
			ERR_PRINT("Error loading custom project font '" + font_path + "'");
		}
	}

	if (RenderingServer::get_singleton()) {
		create_default_theme(project_font, subpixel, hinting, antialiasing, msdf, mipmaps, scale);
	}

	default_context = memnew(ThemeContext);
	Vector<Ref<Theme>> themes;
	themes.push_back(project_theme);
	themes.push_back(default_theme);
	default_context->assign_themes(themes);
}

void ThemeDB::store_default_theme(const Ref<Theme> &p_theme) {
	if (default_theme == p_theme) {
		return;
	}
	default_theme = p_theme;
}

void ThemeDB::set_fallback_base_scale(float p_base_scale) {
	_change_fallback(fallback_base_scale, p_base_scale);
}

void ThemeDB::set_fallback_font(const Ref<Font> &p_font) {
	_change_fallback(fallback_font, p_font);
}

Ref<Font> ThemeDB::get_fallback_font() const {
	return fallback_font;
}

void ThemeDB::set_fallback_font_size(int p_font_size) {
	_change_fallback(fallback_font_size, p_font_size);
}

void ThemeDB::set_fallback_icon(const Ref<Texture2D> &p_icon) {
	_change_fallback(fallback_icon, p_icon);
}

Ref<Texture2D> ThemeDB::get_fallback_icon() const {
	return fallback_icon;
}

void ThemeDB::set_fallback_stylebox(const Ref<StyleBox> &p_stylebox) {
	_change_fallback(fallback_stylebox, p_stylebox);
}

Ref<StyleBox> ThemeDB::get_fallback_stylebox() const {
	return fallback_stylebox;
}

ThemeContext *ThemeDB::get_nearest_theme_context(Node *p_for_node) const {
	ERR_FAIL_COND_V(!p_for_node->is_inside_tree(), nullptr);
	for (Node *parent = p_for_node->get_parent(); parent; parent = parent->get_parent()) {
		if (ThemeContext *const *context = node_contexts.getptr(parent)) {
			return *context;
		}
	}
	return nullptr;
}

void ThemeDB::_bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_source_type, bool p_external, const ThemeCacheBinding::Setter &p_setter) {
	if (!theme_item_binds.has(p_class_name)) {
		theme_item_binds.insert(p_class_name, HashMap<StringName, ThemeCacheBinding>());
	}
	ERR_FAIL_COND_MSG(theme_item_binds[p_class_name].has(p_prop_name), vformat("Failed to bind theme item '%s' in class '%s': already bound", p_prop_name, p_class_name));

	ThemeCacheBinding binding;
	binding.data_type = p_data_type;
	binding.class_name = p_class_name;
	binding.item_name = p_item_name;
	binding.source_type = p_source_type;
	binding.external = p_external;
	binding.setter = p_setter;

	theme_item_binds[p_class_name].insert(p_prop_name, binding);
	if (!sorted_item_binds.has(p_class_name)) {
		sorted_item_binds.insert(p_class_name, Vector<ThemeCacheBinding>());
	}
	sorted_item_binds[p_class_name].push_back(binding);
}

void ThemeDB::bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const ThemeCacheBinding::Setter &p_setter) {
	_bind_class_item(p_data_type, p_class_name, p_prop_name, p_item_name, StringName(), false, p_setter);
}

void ThemeDB::bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, const ThemeCacheBinding::Setter &p_setter) {
	_bind_class_item(p_data_type, p_class_name, p_prop_name, p_item_name, p_type_name, true, p_setter);
}

void ThemeDB::update_class_instance_items(Node *p_instance) {
	ERR_FAIL_NULL(p_instance);
	StringName class_name = p_instance->get_class_name();
	while (class_name != StringName()) {
		if (const HashMap<StringName, ThemeCacheBinding> *binds = theme_item_binds.getptr(class_name)) {
			for (const KeyValue<StringName, ThemeCacheBinding> &entry : *binds) {
				entry.value.setter(p_instance, entry.value.item_name, entry.value.source_type);
			}
		}
		class_name = ClassDB::get_parent_class_nocheck(class_name);
	}
}

void ThemeDB::list_class_bindings(const StringName &p_class_name, List<ThemeCacheBinding> *r_list, bool p_include_inherited, Theme::DataType p_filter_type) const {
	List<StringName> chain;
	for (StringName name = p_class_name; name != StringName(); name = ClassDB::get_parent_class_nocheck(name)) {
		chain.push_front(name);
	}
	HashMap<StringName, bool> recorded;
	for (const StringName &cls : chain) {
		const Vector<ThemeCacheBinding> *binds = sorted_item_binds.getptr(cls);
		if (!binds) {
			continue;
		}
		for (const ThemeCacheBinding &binding : *binds) {
			if (p_filter_type != Theme::DATA_TYPE_MAX && binding.data_type != p_filter_type) {
				continue;
			}
			if (recorded.has(binding.item_name)) {
				continue;
			}
			if (!binding.external && binding.class_name == p_class_name) {
				r_list->push_back(binding);
				continue;
			}
			recorded.insert(binding.item_name, true);
			if (p_include_inherited) {
				r_list->push_back(binding);
			}
		}
	}
}

void ThemeDB::sort_item_binds_by_type() {
	for (KeyValue<StringName, Vector<ThemeCacheBinding>> &entry : sorted_item_binds) {
		if (entry.value.size() < 2) {
			continue;
		}
		ThemeCacheBinding *begin = entry.value.ptrw();
		std::stable_sort(begin, begin + entry.value.size(), [](const ThemeCacheBinding &p_a, const ThemeCacheBinding &p_b) {
			return p_a.data_type < p_b.data_type;
		});
	}
}

void ThemeDB::list_native_type_chain(const StringName &p_type_name, List<StringName> *r_list) {
	if (p_type_name == StringName()) {
		return;
	}
	if (!ClassDB::class_exists(p_type_name)) {
		r_list->push_back(p_type_name);
		return;
	}
	for (StringName name = p_type_name; name != StringName(); name = ClassDB::get_parent_class_nocheck(name)) {
		r_list->push_back(name);
	}
}

ThemeDB::ThemeDB() {
	singleton_set(singleton, this);
	if (MessageQueue::get_main_queue()) {
		callable_mp(this, &ThemeDB::sort_item_binds_by_type).call_deferred();
	}
}

ThemeDB::~ThemeDB() {
	if (default_context) {
		memdelete(default_context);
		default_context = nullptr;
	}
	while (!node_contexts.is_empty()) {
		Node *key = node_contexts.begin()->key;
		ThemeContext *context = node_contexts.begin()->value;
		node_contexts.erase(key);
		memdelete(context);
	}
	default_theme.unref();
	project_theme.unref();
	fallback_font.unref();
	fallback_icon.unref();
	fallback_stylebox.unref();
	singleton_clear(singleton, this);
}
