#include "core/string/ustring.h"

// Paths as text: taking apart, joining, normalising and relating paths of the
// forms "res://", "user://", "/...", "C:/...", "C:\\..." and "//server/...".
// Nothing here touches the file system.

namespace {

// Characters a file name must not hold.
const char *const PATHS_INVALID_FILENAME_CHARS = ":/\\?*\"|%<>";

// Later of the last "/" and the last "\\", or -1.
int paths_last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

bool paths_is_ascii_alnum(char32_t p_c) {
	return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z') || (p_c >= '0' && p_c <= '9');
}

// Length of a "scheme://" prefix whose scheme is non-empty ASCII letters and
// digits, or 0.
int paths_scheme_prefix_length(const String &p_path) {
	const int pos = p_path.find("://");
	if (pos <= 0) {
		return 0;
	}
	for (int i = 0; i < pos; i++) {
		if (!paths_is_ascii_alnum(p_path[i])) {
			return 0;
		}
	}
	return pos + 3;
}

// True when the part after the prefix has no backslash, no empty part
// (leading, doubled or trailing "/") and no "." or ".." part, so
// simplifying would give the path back unchanged.
bool paths_rest_is_simple(const String &p_path, int p_from) {
	const char32_t *c = p_path.ptr();
	const int len = p_path.length();
	int part_start = p_from;
	for (int i = p_from; i <= len; i++) {
		const char32_t ch = i < len ? c[i] : U'/';
		if (ch == U'\\') {
			return false;
		}
		if (ch != U'/') {
			continue;
		}
		const int part_len = i - part_start;
		if (part_len == 0) {
			// An empty rest is simple; an empty part is not.
			return i == p_from && i == len;
		}
		if (c[part_start] == U'.' && (part_len == 1 || (part_len == 2 && c[part_start + 1] == U'.'))) {
			return false;
		}
		part_start = i + 1;
	}
	return true;
}

int paths_drive_separator(const String &p_path) {
	const int pos = p_path.find(":/");
	return pos >= 0 ? pos : p_path.find(":\\");
}

// First "/" at or after p_from, else the first "\\" there, else -1.
int paths_find_separator(const String &p_path, int p_from) {
	const int pos = p_path.find_char('/', p_from);
	return pos >= 0 ? pos : p_path.find_char('\\', p_from);
}

String paths_with_trailing_slash(const String &p_path) {
	const String path = p_path.replace_char('\\', '/');
	return path.ends_with("/") ? path : path + "/";
}

// Directory parts between the leading and the trailing "/". A root ("/")
// has no parts at all, so paths from the root don't climb out of it.
Vector<String> paths_dir_parts(const String &p_path) {
	if (p_path.length() <= 1) {
		return Vector<String>();
	}
	return p_path.substr(1, p_path.length() - 2).split("/", true);
}

// The relative path from directory p_from to directory p_to; false (and an
// untouched r_path) when the two have no common root.
bool paths_relative_dir(const String &p_from, const String &p_to, String &r_path) {
	String src = paths_with_trailing_slash(p_from);
	String dst = paths_with_trailing_slash(p_to);

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (!(src.begins_with("/") && dst.begins_with("/"))) {
		// Drive-style roots: the first segments must agree.
		const String src_root = src.get_slicec('/', 0);
		const String dst_root = dst.get_slicec('/', 0);
		if (src_root != dst_root) {
			return false;
		}
		src = src.substr(src_root.length());
		dst = dst.substr(dst_root.length());
	}

	const Vector<String> src_parts = paths_dir_parts(src);
	const Vector<String> dst_parts = paths_dir_parts(dst);
	int common = 0;
	while (common < src_parts.size() && common < dst_parts.size() && src_parts[common] == dst_parts[common]) {
		common++;
	}

	String rel = String("../").repeat(src_parts.size() - common);
	for (int i = common; i < dst_parts.size(); i++) {
		rel += dst_parts[i] + "/";
	}
	r_path = rel.is_empty() ? String("./") : rel;
	return true;
}

} // namespace

bool String::is_absolute_path() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = get_data()[0];
	if (first == '/' || first == '\\') {
		return true;
	}
	return len > 1 && (find(":/") >= 0 || find(":\\") >= 0);
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") < 0;
}

String String::simplify_path() const {
	int prefix_len = paths_scheme_prefix_length(*this);
	if (prefix_len == 0) {
		if (is_network_share_path()) {
			prefix_len = 2;
		} else if (begins_with("/") || begins_with("\\")) {
			prefix_len = 1;
		} else {
			// A drive only counts when it comes before the first "/".
			const int drive = paths_drive_separator(*this);
			const int first_slash = find_char('/');
			if (drive >= 0 && drive < first_slash) {
				prefix_len = drive + 2;
			}
		}
	}
	if (paths_rest_is_simple(*this, prefix_len)) {
		// Most paths are simple already: share them instead of rebuilding.
		return *this;
	}
	const String prefix = left(prefix_len);
	String rest = substr(prefix_len).replace_char('\\', '/');
	while (true) {
		const String collapsed = rest.replace("//", "/");
		if (collapsed == rest) {
			break;
		}
		rest = collapsed;
	}

	const Vector<String> parts = rest.split("/", false);
	const bool drop_leading_up = is_absolute_path() && !begins_with("res://");
	// Survivors are kept on a stack: ".." pops the part before it unless that
	// part is itself a kept "..".
	Vector<String> kept;
	for (int i = 0; i < parts.size(); i++) {
		const String &part = parts[i];
		if (part == ".") {
			continue;
		}
		if (part == "..") {
			if (kept.size() > 0 && kept[kept.size() - 1] != "..") {
				kept.remove_at(kept.size() - 1);
				continue;
			}
			if (kept.size() == 0 && drop_leading_up) {
				continue;
			}
		}
		kept.push_back(part);
	}
	return prefix + String("/").join(kept);
}

String String::get_base_dir() const {
	int end = 0;
	const int scheme = find("://");
	if (scheme >= 0) {
		end = scheme + 3;
	}
	if (end == 0) {
		const int drive = paths_drive_separator(*this);
		if (drive >= 0) {
			end = drive + 2;
		}
	}
	if (end == 0 && is_network_share_path()) {
		const int server_end = paths_find_separator(*this, 2);
		const int share_end = paths_find_separator(*this, server_end + 1);
		if (share_end >= 0) {
			end = share_end + 1;
		}
	}
	if (end == 0 && begins_with("/")) {
		end = 1;
	}

	const String base = left(end);
	const String rest = substr(end);
	const int sep = paths_last_separator(rest);
	if (sep < 0) {
		return base;
	}
	return base + rest.left(sep);
}

String String::get_file() const {
	const int sep = paths_last_separator(*this);
	return sep < 0 ? *this : substr(sep + 1);
}

String String::get_basename() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < paths_last_separator(*this)) {
		return *this;
	}
	return left(pos);
}

String String::get_extension() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < paths_last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (ends_with("/") || p_file.begins_with("/")) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::path_to(const String &p_path) const {
	String rel;
	if (!paths_relative_dir(*this, p_path, rel)) {
		return p_path;
	}
	return rel;
}

String String::relative_file_path(const String &p_path) const {
	const String target = p_path.replace_char('\\', '/');
	String rel;
	if (!paths_relative_dir(replace_char('\\', '/'), target.get_base_dir(), rel)) {
		return p_path;
	}
	return rel + target.get_file();
}

String String::validate_filename() const {
	return strip_edges().replace_chars(PATHS_INVALID_FILENAME_CHARS, '_');
}

bool String::is_valid_filename() const {
	const String stripped = strip_edges();
	if (*this != stripped || stripped.is_empty()) {
		return false;
	}
	for (const char *c = PATHS_INVALID_FILENAME_CHARS; *c; c++) {
		if (find_char((char32_t)(uint8_t)*c) >= 0) {
			return false;
		}
	}
	return true;
}
