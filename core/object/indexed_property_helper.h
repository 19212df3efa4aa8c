#pragma once

// Exposes a list of numbered items as properties: "<prefix><index>/<name>"
// (popup/item_2/text) reads and writes sub-property <name> of item <index>
// through the owner's per-index accessors. A class fills one base helper at
// registration; each instance copies it with setup_for_instance and
// forwards its _set, _get, _get_property_list and revert hooks here.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"

class IndexedPropertyHelper {
public:
	struct Property {
		PropertyInfo info;
		Variant default_value;
		// Both or neither: without them the owner stores the values itself
		// and the helper only lists, validates and reverts.
		MethodBind *setter = nullptr;
		MethodBind *getter = nullptr;
	};

private:
	String prefix;
	MethodBind *array_length_getter = nullptr;
	HashMap<String, Property> property_list; // insertion order is list order
	Object *object = nullptr;
	bool skip_range_check_on_set = false;

	const Property *_find_property(const String &p_path, int64_t &r_index, bool p_any_index) const;
	// Splits at the last "/" and parses the index; false when malformed.
	bool _parse_path(const String &p_path, int64_t &r_index, String &r_name) const;
	int64_t _get_array_length() const;
	Variant _call_getter(const Property &p_property, int64_t p_index) const;
	void _register_property(const PropertyInfo &p_info, const Variant &p_default, MethodBind *p_setter, MethodBind *p_getter);

public:
	void set_prefix(const String &p_prefix) { prefix = p_prefix; }
	template <typename T>
	void set_array_length_getter(int (T::*p_getter)() const) {
		array_length_getter = create_method_bind(p_getter);
	}
	void register_property(const PropertyInfo &p_info, const Variant &p_default) { _register_property(p_info, p_default, nullptr, nullptr); }
	template <typename T, typename S, typename G>
	void register_property(const PropertyInfo &p_info, const Variant &p_default, void (T::*p_setter)(int, S), G (T::*p_getter)(int) const) {
		_register_property(p_info, p_default, create_method_bind(p_setter), create_method_bind(p_getter));
	}
	static void register_base_helper(IndexedPropertyHelper *p_base);
	// Frees the accessors of every registered base helper; instance copies
	// share them, so no owner may use its helper afterwards.
	static void clear_base_helpers();

	void setup_for_instance(const IndexedPropertyHelper &p_base, Object *p_object);
	void set_skip_range_check_on_set(bool p_skip) { skip_range_check_on_set = p_skip; }
	bool is_initialized() const { return !property_list.is_empty(); }

	// Path shape and a registered name only: neither the count nor the
	// sign of the index is checked.
	bool is_property_valid(const String &p_path, int64_t *r_index = nullptr) const;
	void get_property_list(List<PropertyInfo> *r_list) const;
	bool property_get_value(const String &p_path, Variant &r_value) const;
	bool property_set_value(const String &p_path, const Variant &p_value) const;
	bool property_get_revert(const String &p_path, Variant &r_value) const;
};
