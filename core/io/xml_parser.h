#pragma once

// Forward-only pull reader over XML text in memory. It checks no
// well-formedness and never fails on malformed input: every read describes
// one node.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class XMLParser : public RefCounted {
	VNCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	char *data_copy = nullptr; // owned text plus a zero byte, or null
	const char *data = nullptr;
	const char *P = nullptr; // cursor
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	LocalVector<Attribute> attributes;

	// The byte at p, or 0 past the end of the text.
	_FORCE_INLINE_ char _at(const char *p_at) const { return uint64_t(p_at - data) < length ? *p_at : 0; }
	_FORCE_INLINE_ void _advance() {
		if (*P == '\n') {
			current_line++;
		}
		P++;
	}
	void _close();
	bool _set_text(const char *p_start, const char *p_end);
	// The bytes up to the next '>' become the node name, raw.
	void _read_name_to_close();
	void _parse_closing_xml_element();
	void _ignore_definition();
	bool _parse_cdata();
	void _parse_comment();
	void _parse_opening_xml_element();
	void _parse_current_node();

public:
	Error read();
	NodeType get_node_type() const { return node_type; }
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_offset; }
	int get_attribute_count() const { return int(attributes.size()); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return node_empty; }
	int get_current_line() const { return int(current_line); }

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Reads the caller's bytes in place; they must outlive the reading.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

	~XMLParser();
};
