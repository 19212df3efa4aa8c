// The method table of Array. Most rows bind the container operation itself.
// The wrappers take script ints whole: get and set check the 64-bit index
// against the size, sizes beyond 32 bits are refused and positions saturate,
// so a huge value never wraps around to a small valid one. The methods that
// run a callable keep a handle of their own on the array, so a callable that
// replaces or drops the value the method was called on cannot free the data
// under the running method.

#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant_call.h"

namespace variant_call_array {

// A position or search start narrowed to 32 bits, saturating.
int _position(int64_t p_value) {
	return int(CLAMP(p_value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// The index reports name the array p_instance.
Variant func_Array_get(const Array &p_self, int64_t p_index) {
	const Array *p_instance = &p_self;
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int(p_index));
}

void func_Array_set(Array &p_self, int64_t p_index, const Variant &p_value) {
	Array *p_instance = &p_self;
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(int(p_index), p_value);
}

Error _resize(Array &p_self, int64_t p_size) {
	// An array holds at most INT32_MAX elements.
	ERR_FAIL_COND_V_MSG(p_size > INT32_MAX, ERR_INVALID_PARAMETER, "Array size is out of range.");
	return p_self.resize(_position(p_size));
}

Error _insert(Array &p_self, int64_t p_position, const Variant &p_value) {
	return p_self.insert(_position(p_position), p_value);
}

void _remove_at(Array &p_self, int64_t p_position) {
	p_self.remove_at(_position(p_position));
}

Variant _pop_at(Array &p_self, int64_t p_position) {
	return p_self.pop_at(_position(p_position));
}

int _find(const Array &p_self, const Variant &p_value, int64_t p_from) {
	return p_self.find(p_value, _position(p_from));
}

int _rfind(const Array &p_self, const Variant &p_value, int64_t p_from) {
	return p_self.rfind(p_value, _position(p_from));
}

Array _slice(const Array &p_self, int64_t p_begin, int64_t p_end, int64_t p_step, bool p_deep) {
	return p_self.slice(_position(p_begin), _position(p_end), _position(p_step), p_deep);
}

// --- Methods that run a callable, each on its own handle. ---

int _find_custom(const Array &p_self, const Callable &p_callable, int64_t p_from) {
	const Array held = p_self;
	return held.find_custom(p_callable, _position(p_from));
}

int _rfind_custom(const Array &p_self, const Callable &p_callable, int64_t p_from) {
	const Array held = p_self;
	return held.rfind_custom(p_callable, _position(p_from));
}

void _sort_custom(Array &p_self, const Callable &p_callable) {
	Array held = p_self;
	held.sort_custom(p_callable);
}

// A const operation run on a handle of its own.
template <auto M, typename R, typename... A>
R _held(const Array &p_self, A... p_args) {
	const Array held = p_self;
	return (held.*M)(p_args...);
}

} // namespace variant_call_array

void register_builtin_array_methods() {
	using namespace variant_call_array;

	bind_builtin_method<&Array::size>("size");
	bind_builtin_method<&Array::is_empty>("is_empty");
	bind_builtin_method<&Array::clear>("clear");
	bind_builtin_method<&Array::hash>("hash");
	bind_builtin_method<&Array::assign>("assign");
	bind_builtin_method<&func_Array_get>("get");
	bind_builtin_method<&func_Array_set>("set");
	bind_builtin_method<&Array::push_back>("push_back");
	bind_builtin_method<&Array::push_front>("push_front");
	bind_builtin_method<&Array::push_back>("append");
	bind_builtin_method<&Array::append_array>("append_array");
	bind_builtin_method<&_resize>("resize");
	bind_builtin_method<&_insert>("insert");
	bind_builtin_method<&_remove_at>("remove_at");
	bind_builtin_method<&Array::fill>("fill");
	bind_builtin_method<&Array::erase>("erase");
	bind_builtin_method<&Array::front>("front");
	bind_builtin_method<&Array::back>("back");
	bind_builtin_method<&Array::pick_random>("pick_random");
	bind_builtin_method<&_find>("find", {0});
	bind_builtin_method<&_find_custom>("find_custom", {0});
	bind_builtin_method<&_rfind>("rfind", {-1});
	bind_builtin_method<&_rfind_custom>("rfind_custom", {-1});
	bind_builtin_method<&Array::count>("count");
	bind_builtin_method<&Array::has>("has");
	bind_builtin_method<&Array::pop_back>("pop_back");
	bind_builtin_method<&Array::pop_front>("pop_front");
	bind_builtin_method<&_pop_at>("pop_at");
	bind_builtin_method<&Array::sort>("sort");
	bind_builtin_method<&_sort_custom>("sort_custom");
	bind_builtin_method<&Array::shuffle>("shuffle");
	bind_builtin_method<&Array::bsearch>("bsearch", {true});
	bind_builtin_method<&_held<&Array::bsearch_custom, int, const Variant &, const Callable &, bool>>("bsearch_custom", {true});
	bind_builtin_method<&Array::reverse>("reverse");
	bind_builtin_method<&Array::duplicate>("duplicate", {false});
	bind_builtin_method<&Array::duplicate_deep>("duplicate_deep", {1});
	bind_builtin_method<&_slice>("slice", {INT32_MAX, 1, false});
	bind_builtin_method<&_held<&Array::filter, Array, const Callable &>>("filter");
	bind_builtin_method<&_held<&Array::map, Array, const Callable &>>("map");
	bind_builtin_method<&_held<&Array::reduce, Variant, const Callable &, const Variant &>>("reduce", {Variant()});
	bind_builtin_method<&_held<&Array::any, bool, const Callable &>>("any");
	bind_builtin_method<&_held<&Array::all, bool, const Callable &>>("all");
	bind_builtin_method<&Array::max>("max");
	bind_builtin_method<&Array::min>("min");
	bind_builtin_method<&Array::is_typed>("is_typed");
	bind_builtin_method<&Array::is_same_typed>("is_same_typed");
	bind_builtin_method<&Array::get_typed_builtin>("get_typed_builtin");
	bind_builtin_method<&Array::get_typed_class_name>("get_typed_class_name");
	bind_builtin_method<&Array::get_typed_script>("get_typed_script");
	bind_builtin_method<&Array::make_read_only>("make_read_only");
	bind_builtin_method<&Array::is_read_only>("is_read_only");
}
