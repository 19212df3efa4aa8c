#pragma once

// ThemeDB: the process-wide theme database. It holds the default and the
// project theme, the fallback values every theme lookup ends with, the
// theme contexts of the tree, and the per-class bindings that fill the
// controls' theme caches.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "scene/theme/theme.h"

#include <functional>

class Font;
class Node;
class StyleBox;
class Texture2D;

// One ordered list of themes for a part of the tree, most relevant first;
// the last one is the context's fallback theme.
class ThemeContext : public Object {
	VNCLASS(ThemeContext, Object);

	Vector<Ref<Theme>> themes;

protected:
	static void _bind_methods();

public:
	void assign_themes(const Vector<Ref<Theme>> &p_themes);
	Vector<Ref<Theme>> get_theme_list() const { return themes; }
	Ref<Theme> get_last_theme() const;
	void relay_changed();
};

// One theme-cache member of a class and how to fill it.
struct ThemeCacheBinding {
	typedef std::function<void(Node *, const StringName &, const StringName &)> Setter;

	int32_t data_type = Theme::DATA_TYPE_MAX;
	StringName class_name;
	StringName item_name;
	StringName source_type;
	bool external = false;
	Setter setter;
};

class ThemeDB : public Object {
	VNCLASS(ThemeDB, Object);

	static ThemeDB *singleton;

	Ref<Theme> default_theme;
	Ref<Theme> project_theme;
	float fallback_base_scale = 1.0;
	Ref<Font> fallback_font;
	int32_t fallback_font_size = 16;
	Ref<Texture2D> fallback_icon;
	Ref<StyleBox> fallback_stylebox;

	ThemeContext *default_context = nullptr;
	HashMap<Node *, ThemeContext *> node_contexts;

	HashMap<StringName, HashMap<StringName, ThemeCacheBinding>> theme_item_binds;
	HashMap<StringName, Vector<ThemeCacheBinding>> sorted_item_binds;

	template <typename T, typename V>
	void _change_fallback(T &r_field, const V &p_value);
	void _bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_source_type, bool p_external, const ThemeCacheBinding::Setter &p_setter);

protected:
	static void _bind_methods();

public:
	static ThemeDB *get_singleton() { return singleton; }

	void initialize_theme();

	void store_default_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_default_theme() const { return default_theme; }
	Ref<Theme> get_project_theme() const { return project_theme; }

	void set_fallback_base_scale(float p_base_scale);
	float get_fallback_base_scale() const { return fallback_base_scale; }
	void set_fallback_font(const Ref<Font> &p_font);
	Ref<Font> get_fallback_font() const;
	void set_fallback_font_size(int p_font_size);
	int get_fallback_font_size() const { return fallback_font_size; }
	void set_fallback_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_fallback_icon() const;
	void set_fallback_stylebox(const Ref<StyleBox> &p_stylebox);
	Ref<StyleBox> get_fallback_stylebox() const;

	ThemeContext *get_default_context() const { return default_context; }
	ThemeContext *get_nearest_theme_context(Node *p_for_node) const;

	void bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const ThemeCacheBinding::Setter &p_setter);
	void bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, const ThemeCacheBinding::Setter &p_setter);
	void update_class_instance_items(Node *p_instance);
	void list_class_bindings(const StringName &p_class_name, List<ThemeCacheBinding> *r_list, bool p_include_inherited, Theme::DataType p_filter_type = Theme::DATA_TYPE_MAX) const;
	void sort_item_binds_by_type();
	static void list_native_type_chain(const StringName &p_type_name, List<StringName> *r_list);

	ThemeDB();
	~ThemeDB() override;
};
