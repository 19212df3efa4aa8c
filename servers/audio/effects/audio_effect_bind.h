#pragma once

// Effects bind a row of plain float settings each: a setter, a getter and a
// ranged property per row.

#include "core/object/class_db.h"

template <typename C, typename S, typename G>
void bind_effect_property(Variant::Type p_type, const char *p_name, const char *p_setter, S p_set, const char *p_getter, G p_get, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String()) {
	ClassDB::bind_method(p_setter, p_set);
	ClassDB::bind_method(p_getter, p_get);
	ClassDB::add_property(C::get_class_static(), PropertyInfo(p_type, p_name, p_hint, p_hint_string), p_setter, p_getter);
}

// The common case: "set_<name>"/"get_<name>" of a float with a range hint.
#define BIND_EFFECT_FLOAT(m_class, m_name, m_range) \
	bind_effect_property<m_class>(Variant::FLOAT, #m_name, "set_" #m_name, &m_class::set_##m_name, "get_" #m_name, &m_class::get_##m_name, PROPERTY_HINT_RANGE, m_range)
