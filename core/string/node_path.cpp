#include "core/string/node_path.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

#include <thread>

// Spin lock over a record's cache slots; held for one handle copy at most.
struct NodePath::CacheLock {
	std::atomic_flag &flag;
	explicit CacheLock(std::atomic_flag &p_flag)
	    : flag(p_flag) {
		while (flag.test_and_set(std::memory_order_acquire)) {
			std::this_thread::yield();
		}
	}
	~CacheLock() { flag.clear(std::memory_order_release); }
};

String NodePath::_join(const Vector<StringName> &p_names, const char *p_separator) {
	String joined;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return joined;
}

void NodePath::_release() {
	if (data && data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

// Gives this handle a record no other handle sees, before an in-place edit.
void NodePath::_make_unique() {
	if (data->refcount.get() == 1) {
		return;
	}
	Data *copy = memnew(Data);
	copy->path = data->path;
	copy->subpath = data->subpath;
	copy->absolute = data->absolute;
	copy->concatenated_subnames = _get_cached(&Data::concatenated_subnames);
	_release();
	data = copy;
}

// Only called on a record this handle holds alone.
void NodePath::_invalidate_names_cache() {
	data->concatenated_names = StringName();
	data->hash_valid.store(false, std::memory_order_release);
}

StringName NodePath::_get_cached(StringName Data::*p_field) const {
	CacheLock lock(data->cache_lock);
	return data->*p_field;
}

// Another thread may have filled the slot meanwhile; both computed the same
// name, and the first one stays.
StringName NodePath::_fill_cache(StringName Data::*p_field, const StringName &p_value) const {
	CacheLock lock(data->cache_lock);
	if ((data->*p_field).is_empty()) {
		data->*p_field = p_value;
	}
	return data->*p_field;
}

int NodePath::get_name_count() const {
	return data ? data->path.size() : 0;
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	return data ? data->subpath.size() : 0;
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subpath : Vector<StringName>();
}

// Joined once per record; a list without entries joins to the empty name,
// which is simply recomputed each time.
StringName NodePath::_concatenated(StringName Data::*p_cache, Vector<StringName> Data::*p_list, const char *p_separator) const {
	StringName cached = _get_cached(p_cache);
	if (!cached.is_empty() || (data->*p_list).is_empty()) {
		return cached;
	}
	return _fill_cache(p_cache, StringName(_join(data->*p_list, p_separator)));
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _concatenated(&Data::concatenated_names, &Data::path, "/");
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _concatenated(&Data::concatenated_subnames, &Data::subpath, ":");
}

// Sharers may compute it at the same time; they all store the same value.
void NodePath::_update_hash_cache() const {
	const uint64_t names_hash = get_concatenated_names().hash();
	const uint64_t subnames_hash = get_concatenated_subnames().hash();
	uint32_t h = hash_one_uint64((names_hash << 32) | subnames_hash);
	if (!data->absolute) {
		h = ~h;
	}
	data->cached_hash.store(h, std::memory_order_relaxed);
	data->hash_valid.store(true, std::memory_order_release);
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (!data->hash_valid.load(std::memory_order_acquire)) {
		_update_hash_cache();
	}
	return data->cached_hash.load(std::memory_order_relaxed);
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String text;
	if (data->absolute) {
		text = "/";
	}
	text += String(get_concatenated_names());
	const StringName subnames = get_concatenated_subnames();
	if (!subnames.is_empty()) {
		text += ":";
		text += String(subnames);
	}
	return text;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->hash_valid.load(std::memory_order_acquire) && p_path.data->hash_valid.load(std::memory_order_acquire) &&
	    data->cached_hash.load(std::memory_order_relaxed) != p_path.data->cached_hash.load(std::memory_order_relaxed)) {
		return false;
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	return data->path == p_path.data->path && data->subpath == p_path.data->subpath;
}

void NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return;
	}
	_release();
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int subname_count = get_subname_count();
	const int total = name_count + subname_count;

	int begin = CLAMP(p_begin, -total, total);
	if (begin < 0) {
		begin += total;
	}
	int end = CLAMP(p_end, -total, total);
	if (end < 0) {
		end += total;
	}

	const Vector<StringName> names = get_names().slice(MIN(begin, name_count), MIN(end, name_count));
	const Vector<StringName> subnames = get_subnames().slice(MIN(MAX(begin - name_count, 0), subname_count), MIN(MAX(end - name_count, 0), subname_count));
	return NodePath(names, subnames, is_absolute() && begin == 0);
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> src = get_names();
	const Vector<StringName> dst = p_np.get_names();
	int common = 0;
	while (common < src.size() && common < dst.size() && src[common] == dst[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const StringName up("..");
	for (int i = common; i < src.size(); i++) {
		relpath.push_back(up);
	}
	for (int i = common; i < dst.size(); i++) {
		relpath.push_back(dst[i]);
	}
	if (relpath.is_empty()) {
		relpath.push_back(StringName("."));
	}
	return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}
	Vector<StringName> subnames;
	subnames.push_back(get_concatenated_names());
	subnames.append_array(data->subpath);
	return NodePath(Vector<StringName>(), subnames, false);
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	// Work on a copy of the list; the record changes only if the list does,
	// and then never under another handle's feet.
	Vector<StringName> names = data->path;
	int i = 0;
	while (i < names.size() && names.size() != 1) {
		if (names[i] == ".") {
			names.remove_at(i);
		} else if (i > 0 && names[i] == ".." && names[i - 1] != "." && names[i - 1] != "..") {
			names.remove_at(i - 1);
			names.remove_at(i - 1);
			if (names.is_empty()) {
				names.push_back(StringName("."));
				break;
			}
			i--;
		} else {
			i++;
		}
	}
	// Every step removes names, so an unchanged count means nothing changed.
	if (names.size() == data->path.size()) {
		return;
	}
	_make_unique();
	data->path = names;
	_invalidate_names_cache();
}

void NodePath::prepend_dot() {
	if (!data || data->path.is_empty() || data->path[0] == ".") {
		return;
	}
	_make_unique();
	data->path.insert(0, StringName("."));
	_invalidate_names_cache();
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->path = p_path;
	data->absolute = p_absolute;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->path = p_path;
	data->subpath = p_subpath;
	data->absolute = p_absolute;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}
	const char32_t *chars = p_path.get_data();
	const int length = p_path.length();
	const bool absolute = chars[0] == '/';

	// Subnames: everything after the first ':', split at each further ':'.
	int names_end = length;
	for (int i = 0; i < length; i++) {
		if (chars[i] == ':') {
			names_end = i;
			break;
		}
	}
	Vector<StringName> subpath;
	for (int from = names_end + 1, i = from; i <= length; i++) {
		if (i < length && chars[i] != ':') {
			continue;
		}
		if (i == from) {
			if (i == length) {
				break; // a trailing ':' is allowed
			}
			ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
		}
		subpath.push_back(StringName(p_path.substr(from, i - from)));
		from = i + 1;
	}

	// Names: each run of characters other than '/'; empty runs are dropped.
	Vector<StringName> path;
	for (int i = absolute ? 1 : 0; i < names_end;) {
		if (chars[i] == '/') {
			i++;
			continue;
		}
		int run_end = i;
		while (run_end < names_end && chars[run_end] != '/') {
			run_end++;
		}
		path.push_back(StringName(p_path.substr(i, run_end - i)));
		i = run_end;
	}

	if (path.is_empty() && subpath.is_empty() && !absolute) {
		return;
	}
	data = memnew(Data);
	data->path = path;
	data->subpath = subpath;
	data->absolute = absolute;
}
