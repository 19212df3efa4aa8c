#include "core/variant/array.h"

#include "core/io/resource.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array_private.h"
#include "core/variant/variant_internal.h"

// --- Lifetime ------------------------------------------------------------------------

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	// Referenced before the old record is released, so assigning a handle
	// that holds the only other reference is safe.
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);
	unref();
	_p = _fp;
}

// Records waiting to be freed by the outermost release on this thread. The
// first few sit inline; the state is trivially destructible, so a release
// during thread exit still finds it usable.
struct ContainerReleaseQueue {
	struct Pending {
		void *record;
		void (*free)(void *);
	};
	static constexpr uint32_t INLINE_COUNT = 16;
	Pending inline_pending[INLINE_COUNT];
	Pending *heap = nullptr;
	uint32_t heap_capacity = 0;
	uint32_t count = 0;
	bool draining = false;

	Pending *slots() { return heap ? heap : inline_pending; }

	void push(const Pending &p_pending) {
		const uint32_t capacity = heap ? heap_capacity : INLINE_COUNT;
		if (unlikely(count == capacity)) {
			Pending *grown = static_cast<Pending *>(Memory::alloc_static(sizeof(Pending) * capacity * 2));
			memcpy(grown, slots(), sizeof(Pending) * count);
			if (heap) {
				Memory::free_static(heap);
			}
			heap = grown;
			heap_capacity = capacity * 2;
		}
		slots()[count++] = p_pending;
	}
};

static thread_local ContainerReleaseQueue container_release_queue;

void container_release(void *p_record, void (*p_free)(void *)) {
	ContainerReleaseQueue &queue = container_release_queue;
	if (queue.draining) {
		queue.push({ p_record, p_free });
		return;
	}
	queue.draining = true;
	p_free(p_record);
	while (queue.count > 0) {
		const ContainerReleaseQueue::Pending next = queue.slots()[--queue.count];
		next.free(next.record);
	}
	if (queue.heap) {
		Memory::free_static(queue.heap);
		queue.heap = nullptr;
		queue.heap_capacity = 0;
	}
	queue.draining = false;
}

static void _array_free(void *p_record) {
	memdelete(static_cast<ArrayPrivate *>(p_record));
}

void Array::unref() const {
	if (!_p) {
		return;
	}
	if (_p->refcount.unref()) {
		container_release(_p, _array_free);
	}
	_p = nullptr;
}

Array::Array() {
	_p = memnew(ArrayPrivate);
}

Array::Array(const Array &p_from) {
	_p = nullptr;
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source was already being destroyed: the copy starts empty.
		_p = memnew(ArrayPrivate);
	}
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayPrivate);
	_p->array = Vector<Variant>(p_init);
}

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
}

Array::~Array() {
	unref();
}

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

Array Array::create_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

// --- Element access --------------------------------------------------------------------

Variant &Array::Iterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

Variant *Array::Iterator::operator->() const {
	return &operator*();
}

Array::Iterator &Array::Iterator::operator++() {
	element_ptr++;
	return *this;
}

Array::Iterator &Array::Iterator::operator--() {
	element_ptr--;
	return *this;
}

Array::ConstIterator &Array::ConstIterator::operator++() {
	element_ptr++;
	return *this;
}

Array::ConstIterator &Array::ConstIterator::operator--() {
	element_ptr--;
	return *this;
}

Array::Iterator Array::begin() {
	return Iterator{_p->array.ptrw(), _p->read_only};
}

Array::Iterator Array::end() {
	return Iterator{_p->array.ptrw() + _p->array.size(), _p->read_only};
}

Array::ConstIterator Array::begin() const {
	return ConstIterator{_p->array.ptr()};
}

Array::ConstIterator Array::end() const {
	return ConstIterator{_p->array.ptr() + _p->array.size()};
}

const Variant *Array::ptr() const {
	return _p->array.ptr();
}

Variant &Array::operator[](int p_index) {
	if (unlikely(_p->read_only)) {
		*_p->read_only = _p->array.get(p_index);
		return *_p->read_only;
	}
	return _p->array.write[p_index];
}

const Variant &Array::operator[](int p_index) const {
	return _p->array.get(p_index);
}

const Variant &Array::get(int p_index) const {
	return _p->array.get(p_index);
}

int Array::size() const {
	return int(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](0);
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](size() - 1);
}

// Ties keep the earliest element; an uncomparable pair gives Nil.
static Variant _array_extreme(const Array &p_array, Variant::Operator p_op) {
	const int count = p_array.size();
	if (count == 0) {
		return Variant();
	}
	int best = 0;
	for (int i = 1; i < count; i++) {
		bool valid = false;
		Variant result;
		Variant::evaluate(p_op, p_array[i], p_array[best], result, valid);
		if (!valid) {
			return Variant();
		}
		if (result.booleanize()) {
			best = i;
		}
	}
	return p_array[best];
}

Variant Array::min() const {
	return _array_extreme(*this, Variant::OP_LESS);
}

Variant Array::max() const {
	return _array_extreme(*this, Variant::OP_GREATER);
}

const void *Array::shared_id() const {
	return _p;
}

bool Array::is_held_elsewhere() const {
	return _p->refcount.get() > 1;
}

// --- Duplication ------------------------------------------------------------------------------

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Array Array::duplicate_deep(int p_mode) const {
	return recursive_duplicate(true, p_mode, 0);
}

// The depth cut is reported here, where the report names this function; a
// record reached again at the same depth gets the same copy.
Array Array::recursive_duplicate(bool p_deep, int p_mode, int recursion_count) const {
	if (unlikely(recursion_count > 100)) {
		Array result;
		result._p->typed = _p->typed;
		ERR_PRINT("Max recursion reached");
		return result;
	}
	if (!p_deep) {
		Array result;
		result._p->typed = _p->typed;
		result._p->array = _p->array;
		return result;
	}
	const ContainerMemoKey key{ _p, nullptr, recursion_count, p_mode };
	return ContainerMemo<Variant>::get(key, is_held_elsewhere(), [&]() { return Variant(_deep_duplicate(p_mode, recursion_count)); });
}

Array Array::_deep_duplicate(int p_mode, int recursion_count) const {
	Array result;
	result._p->typed = _p->typed;
	const int count = size();
	result._p->array.resize(count);
	Variant *write = result._p->array.ptrw();
	for (int i = 0; i < count; i++) {
		write[i] = _p->array[i].recursive_duplicate(true, p_mode, recursion_count + 1);
	}
	if (recursion_count == 0) {
		Resource::end_duplicate_from_variant();
	}
	return result;
}

// --- Read-only state and typing ------------------------------------------------------------

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

void Array::set_typed(const ContainerElementType &p_element_type) {
	set_typed(p_element_type.type, p_element_type.class_name, Variant(static_cast<const Object *>(p_element_type.script.ptr())));
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	// Validators index per-type tables by this code.
	ERR_FAIL_COND_MSG(p_type >= Variant::VARIANT_MAX, "Type code is out of range.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	Ref<Script> script = p_script;
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.container_label = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

ContainerElementType Array::get_element_type() const {
	return _p->typed.get_element_type();
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return Variant(static_cast<const Object *>(_p->typed.script.ptr()));
}

// --- Equality and hashing --------------------------------------------------------------------

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	if (size() != p_array.size()) {
		return false;
	}
	if (unlikely(recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	const ContainerMemoKey key{ _p, p_array._p, recursion_count };
	return ContainerMemo<bool>::get(key, is_held_elsewhere() || p_array.is_held_elsewhere(), [&]() { return _elements_equal(p_array, recursion_count); });
}

bool Array::_elements_equal(const Array &p_array, int recursion_count) const {
	const int count = size();
	const Variant *a = _p->array.ptr();
	const Variant *b = p_array._p->array.ptr();
	for (int i = 0; i < count; i++) {
		if (!a[i].hash_compare(b[i], recursion_count + 1, false)) {
			return false;
		}
	}
	return true;
}

// A true less-than result, an invalid comparison counting as false.
static bool _array_element_less(const Variant &p_a, const Variant &p_b) {
	bool valid = false;
	Variant result;
	Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
	return result.booleanize();
}

bool Array::operator<(const Array &p_array) const {
	bool cut = false;
	return _recursive_less(p_array, 0, cut);
}

// Nested arrays are compared here directly, carrying the depth. Once the
// limit is hit the whole comparison unwinds: each level tries both orders,
// and retrying them would take exponential time on a self-containing array.
bool Array::_recursive_less(const Array &p_array, int p_depth, bool &r_cut) const {
	if (unlikely(p_depth > 100)) {
		ERR_PRINT("Max recursion reached");
		r_cut = true;
		return false;
	}
	const int a_size = size();
	const int b_size = p_array.size();
	const int min_size = MIN(a_size, b_size);
	for (int i = 0; i < min_size; i++) {
		const Variant &a = _p->array[i];
		const Variant &b = p_array._p->array[i];
		if (a.get_type() != b.get_type()) {
			return a.get_type() < b.get_type();
		}
		if (a.get_type() == Variant::ARRAY) {
			const Array &inner_a = VariantInternal::get<Array>(a);
			const Array &inner_b = VariantInternal::get<Array>(b);
			if (inner_a._recursive_less(inner_b, p_depth + 1, r_cut)) {
				return true;
			}
			if (r_cut || inner_b._recursive_less(inner_a, p_depth + 1, r_cut) || r_cut) {
				return false;
			}
			continue;
		}
		if (_array_element_less(a, b)) {
			return true;
		}
		if (_array_element_less(b, a)) {
			return false;
		}
	}
	return a_size < b_size;
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int recursion_count) const {
	if (unlikely(recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	const ContainerMemoKey key{ _p, nullptr, recursion_count };
	return ContainerMemo<uint32_t>::get(key, is_held_elsewhere(), [&]() { return _elements_hash(recursion_count); });
}

uint32_t Array::_elements_hash(int recursion_count) const {
	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
	for (int i = 0; i < size(); i++) {
		h = hash_murmur3_one_32(_p->array[i].recursive_hash(recursion_count + 1), h);
	}
	return hash_fmix32(h);
}

// --- Searches ------------------------------------------------------------------------------------

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	for (int i = p_from; i < size(); i++) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	const int count = size();
	if (p_from < 0) {
		p_from += count;
	}
	if (p_from < 0 || p_from >= count) {
		p_from = count - 1;
	}
	for (int i = p_from; i >= 0; i--) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	int amount = 0;
	for (int i = 0; i < size(); i++) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value, 0) != -1;
}

// --- Mutation ------------------------------------------------------------------------------------------

static String _array_index_message(int p_index, int p_size) {
	return "The calculated index " + String::itos(p_index) + " is out of bounds (the array has " + String::itos(p_size) + " elements). Leaving the array untouched.";
}

static String _array_contents_message(Variant::Type p_from, Variant::Type p_to) {
	return "Cannot assign contents of \"Array[" + Variant::get_type_name(p_from) + "]\" to \"Array[" + Variant::get_type_name(p_to) + "]\".";
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, std::move(value));
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!is_typed() || _p->typed.accepts_type(p_array._p->typed)) {
		_p->array.append_array(p_array._p->array);
		return;
	}
	// Validate a copy of the other's elements, converting in place; the
	// other array never changes.
	Vector<Variant> validated = p_array._p->array;
	Variant *write = validated.ptrw();
	for (int i = 0; i < validated.size(); ++i) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}
	_p->array.append_array(validated);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, _array_index_message(p_pos, size()));
	return _p->array.insert(p_pos, std::move(value));
}

void Array::set(int p_index, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	_p->array.write[p_index] = std::move(value);
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	for (int i = 0; i < size(); i++) {
		if (_p->array[i].hash_compare(value, 0, true)) {
			_p->array.remove_at(i);
			return;
		}
	}
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), _array_index_message(p_pos, size()));
	_p->array.remove_at(p_pos);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const int old_size = size();
	const Error err = _p->array.resize(p_new_size);
	if (err != OK) {
		return err;
	}
	const Variant::Type element_type = _p->typed.type;
	if (element_type != Variant::NIL && element_type != Variant::OBJECT && p_new_size > old_size) {
		// Each new element gets its own default (containers are not shared).
		Variant *write = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			write[i] = Variant::default_of(element_type);
		}
	}
	return OK;
}

Error Array::reserve(int p_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return _p->array.reserve(p_size);
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int index = size() - 1;
	const Variant value = _p->array[index];
	_p->array.resize(index);
	return value;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const Variant value = _p->array[0];
	_p->array.remove_at(0);
	return value;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(), "The calculated index " + String::itos(p_pos) + " is out of bounds (the array has " + String::itos(size()) + " elements). Leaving the array untouched and returning `null`.");
	const Variant value = _p->array[p_pos];
	_p->array.remove_at(p_pos);
	return value;
}

// The element refusal of assign.
#define ARRAY_ASSIGN_ELEMENT_REFUSAL(m_index, m_from) \
	"Unable to convert array index " + String::itos(m_index) + " from \"" + Variant::get_type_name(m_from) + "\" to \"" + Variant::get_type_name(typed.type) + "\"."

void Array::assign(const Array &p_array) {
	// Replacing the whole contents is a write like any other.
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &typed_source = p_array._p->typed;

	if (typed == typed_source || typed.type == Variant::NIL || (typed_source.type == Variant::OBJECT && typed.accepts_type(typed_source))) {
		// No element can need a conversion: share the storage.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int count = p_array.size();

	if ((typed_source.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_source.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed_source.accepts_type(typed))) {
		// Only the Object checks: the elements stay as they are.
		for (int i = 0; i < count; i++) {
			const Variant &element = source[i];
			if (element.get_type() == Variant::NIL) {
				continue;
			}
			if (element.get_type() != Variant::OBJECT || !typed._internal_validate_object(element, "assign")) {
				ERR_FAIL_MSG(ARRAY_ASSIGN_ELEMENT_REFUSAL(i, element.get_type()));
			}
		}
		_p->array = p_array._p->array;
		return;
	}

	if (typed.type == Variant::OBJECT || typed_source.type == Variant::OBJECT) {
		ERR_FAIL_MSG(_array_contents_message(typed_source.type, typed.type));
	}

	if (typed_source.type != Variant::NIL && !Variant::can_convert_strict(typed_source.type, typed.type)) {
		ERR_FAIL_MSG(_array_contents_message(typed_source.type, typed.type));
	}

	Vector<Variant> converted;
	converted.resize(count);
	Variant *write = converted.ptrw();
	for (int i = 0; i < count; i++) {
		const Variant &element = source[i];
		if (element.get_type() == typed.type) {
			write[i] = element;
			continue;
		}
		if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
			ERR_FAIL_MSG(ARRAY_ASSIGN_ELEMENT_REFUSAL(i, element.get_type()));
		}
		write[i] = container_construct_from(typed.type, element);
	}
	_p->array = converted;
}

#undef ARRAY_ASSIGN_ELEMENT_REFUSAL
