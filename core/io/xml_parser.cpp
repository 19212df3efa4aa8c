#include "core/io/xml_parser.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/string/vformat.h"

#include <cstring>

namespace {

bool is_white(char p_c) {
	return p_c == ' ' || p_c == '\t' || p_c == '\r' || p_c == '\n';
}

String utf8_range(const char *p_start, const char *p_end) {
	return p_end > p_start ? String::utf8(p_start, int64_t(p_end - p_start)) : String();
}

} // namespace

void XMLParser::_close() {
	if (data_copy) {
		memdelete_arr(data_copy);
		data_copy = nullptr;
	}
	data = nullptr;
	P = nullptr;
	length = 0;
	current_line = 0;
}

bool XMLParser::_set_text(const char *p_start, const char *p_end) {
	// One or two whitespace bytes between tags are not a node.
	if (p_end - p_start < 3) {
		for (const char *p = p_start; p < p_end; p++) {
			if (!is_white(*p)) {
				node_name = utf8_range(p_start, p_end).xml_unescape();
				node_type = NODE_TEXT;
				return true;
			}
		}
		return false;
	}
	node_name = utf8_range(p_start, p_end).xml_unescape();
	node_type = NODE_TEXT;
	return true;
}

void XMLParser::_read_name_to_close() {
	const char *start = P;
	while (_at(P) != '>' && _at(P) != 0) {
		_advance();
	}
	node_name = utf8_range(start, P);
	if (_at(P) != 0) {
		_advance();
	}
}

void XMLParser::_parse_closing_xml_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();
	_advance(); // the '/'
	_read_name_to_close();
}

void XMLParser::_ignore_definition() {
	node_type = NODE_UNKNOWN;
	_read_name_to_close();
}

bool XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	for (int i = 0; i < 8; i++) {
		if (_at(P) == 0) {
			node_name = String();
			return true;
		}
		_advance();
	}
	if (_at(P) == 0) {
		node_name = String();
		return true;
	}
	const char *start = P;
	const char *end = nullptr;
	while (_at(P) != 0 && end == nullptr) {
		if (*P == '>' && P - start >= 2 && P[-1] == ']' && P[-2] == ']') {
			end = P - 2;
		}
		_advance();
	}
	node_name = utf8_range(start, end ? end : P);
	return true;
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	_advance(); // the '!'
	const char *text_end = data + length;
	if (_at(P) == '-' && _at(P + 1) == '-' && P + 1 < text_end) {
		_advance();
		_advance();
		const char *start = P;
		const char *found = nullptr;
		for (const char *p = P; p + 2 < text_end; p++) {
			if (p[0] == '-' && p[1] == '-' && p[2] == '>') {
				found = p;
				break;
			}
		}
		const char *stop = found ? found + 3 : text_end;
		node_name = utf8_range(start, found ? found : text_end);
		while (P < stop) {
			_advance();
		}
		return;
	}
	const char *start = P;
	int depth = 1;
	const char *end = nullptr;
	while (_at(P) != 0) {
		if (*P == '<') {
			depth++;
		} else if (*P == '>') {
			depth--;
			if (depth == 0) {
				end = P;
				_advance();
				break;
			}
		}
		_advance();
	}
	node_name = utf8_range(start, end ? end : P);
}

void XMLParser::_parse_opening_xml_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	const char *start = P;
	while (_at(P) != 0 && _at(P) != '>' && !is_white(*P)) {
		_advance();
	}
	const char *name_end = P;

	while (_at(P) != 0 && _at(P) != '>') {
		if (is_white(*P)) {
			_advance();
			continue;
		}
		if (*P == '/') {
			_advance();
			node_empty = true;
			break;
		}
		const char *attr_start = P;
		while (_at(P) != 0 && !is_white(*P) && *P != '=') {
			_advance();
		}
		if (_at(P) == 0) {
			break;
		}
		const char *attr_end = P;
		_advance();
		while (_at(P) != 0 && *P != '"' && *P != '\'') {
			_advance();
		}
		if (_at(P) == 0) {
			break;
		}
		const char quote = *P;
		_advance();
		const char *value_start = P;
		while (_at(P) != 0 && *P != quote) {
			_advance();
		}
		const char *value_end = P;
		if (_at(P) != 0) {
			_advance();
		}
		attributes.push_back({ utf8_range(attr_start, attr_end), utf8_range(value_start, value_end).xml_unescape() });
	}

	if (name_end > start && name_end[-1] == '/') {
		name_end--;
		node_empty = true;
	}
	node_name = utf8_range(start, name_end);
	if (_at(P) != 0) {
		_advance();
	}
}

void XMLParser::_parse_current_node() {
	node_offset = uint64_t(P - data);
	const char *start = P;
	while (_at(P) != '<' && _at(P) != 0) {
		_advance();
	}
	if (P != start && _set_text(start, P)) {
		return;
	}
	if (_at(P) == 0) {
		return;
	}
	_advance(); // the '<'
	switch (_at(P)) {
	case '/':
		_parse_closing_xml_element();
		break;
	case '?':
		_ignore_definition();
		break;
	case '!':
		if (_at(P + 1) == '[') {
			_parse_cdata();
		} else {
			_parse_comment();
		}
		break;
	default:
		_parse_opening_xml_element();
		break;
	}
}

Error XMLParser::read() {
	// The last byte never starts a node.
	if (P == nullptr || length == 0 || uint64_t(P - data) >= length - 1 || _at(P) == 0) {
		return ERR_FILE_EOF;
	}
	_parse_current_node();
	return OK;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, int(attributes.size()), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, int(attributes.size()), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (const Attribute &attribute : attributes) {
		if (attribute.name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (uint32_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = int(i);
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (const Attribute &attribute : attributes) {
		if (attribute.name == p_name) {
			return attribute.value;
		}
	}
	return String();
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	int depth = 1;
	while (depth > 0 && read() == OK) {
		if (node_type == NODE_ELEMENT && !node_empty) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			depth--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	P = data + p_pos;
	return read();
}

Error XMLParser::open(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
	const uint64_t file_length = file->get_length();
	// An empty file leaves nothing open: reading the previous text on would
	// describe a document that is no longer there.
	_close();
	ERR_FAIL_COND_V(file_length < 1, ERR_FILE_CORRUPT);
	data_copy = memnew_arr(char, file_length + 1);
	file->get_buffer(reinterpret_cast<uint8_t *>(data_copy), file_length);
	data_copy[file_length] = 0;
	data = data_copy;
	P = data;
	length = file_length;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	_close();
	data_copy = memnew_arr(char, p_buffer.size() + 1);
	memcpy(data_copy, p_buffer.ptr(), size_t(p_buffer.size()));
	data_copy[p_buffer.size()] = 0;
	data = data_copy;
	P = data;
	length = uint64_t(p_buffer.size());
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
	_close();
	data = reinterpret_cast<const char *>(p_buffer);
	P = data;
	length = p_size;
	return OK;
}

XMLParser::~XMLParser() {
	_close();
}
