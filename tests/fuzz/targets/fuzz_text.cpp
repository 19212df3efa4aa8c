// Readers of text: the Variant notation, expressions, String's decoders and
// number readers, JSON, ConfigFile and XML.

#include "tests/fuzz/fuzz_targets.h"

#include "core/io/config_file.h"
#include "core/io/json.h"
#include "core/io/xml_parser.h"
#include "core/math/expression.h"
#include "core/variant/array.h"
#include "core/variant/variant_parser.h"

#include <cstring>
#include <vector>

namespace fuzz {

static String text_of(const uint8_t *p_data, size_t p_size) {
	String text;
	text.append_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	return text;
}

void variant_text(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	// The first byte picks values or tags and assignments, as resource and
	// settings files hold them.
	// Object() forms build the registered resource classes.
	register_resource_classes();
	VariantParser::StreamString stream;
	stream.text = text_of(p_data + 1, p_size - 1);
	String message;
	int line = 0;
	for (int i = 0; i < 64; i++) {
		Error err;
		if (p_data[0] & 1) {
			VariantParser::Tag tag;
			String key;
			Variant value;
			err = VariantParser::read_tag_or_assignment(&stream, line, message, tag, key, value, nullptr, (p_data[0] & 2) != 0);
			free_plain_objects(value);
		} else {
			Variant value;
			err = VariantParser::read_stream_value(&stream, value, message, line);
			if (err == OK) {
				String written;
				VariantWriter::write_into_string(value, written);
			}
			free_plain_objects(value);
		}
		if (err != OK) {
			break;
		}
	}
}

void expression(const uint8_t *p_data, size_t p_size) {
	Expression expr;
	Vector<String> names;
	names.push_back("a");
	names.push_back("b");
	if (expr.parse(text_of(p_data, p_size), names) != OK) {
		return;
	}
	Array inputs;
	inputs.push_back(3);
	inputs.push_back("text");
	// Constant calls only: the expression may name any method of a value.
	expr.execute(inputs, nullptr, false, true);
}

void string_text(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	const uint8_t *data = p_data + 1;
	const size_t size = p_size - 1;
	switch (p_data[0] % 5) {
		case 0: {
			String s = String::utf8(reinterpret_cast<const char *>(data), int64_t(size));
			const CharString back = s.utf8();
			(void)String::utf8(back.get_data(), back.length());
		} break;
		case 1: {
			// Units copied out: the input bytes need not be aligned.
			std::vector<char16_t> units(size / 2);
			if (!units.empty()) {
				memcpy(units.data(), data, units.size() * sizeof(char16_t));
			}
			String s;
			s.parse_utf16(units.data(), int64_t(units.size()), (p_size & 1) != 0);
			(void)s.utf16();
		} break;
		case 2: {
			const String s = text_of(data, size);
			(void)s.to_int();
			(void)s.to_float();
			(void)s.hex_to_int();
			(void)s.bin_to_int();
			(void)s.is_valid_int();
			(void)s.is_valid_float();
			(void)s.is_valid_hex_number(true);
		} break;
		case 3: {
			const String s = text_of(data, size);
			(void)s.c_unescape();
			(void)s.c_escape();
			(void)s.json_escape();
			(void)s.xml_unescape();
			(void)s.uri_decode();
		} break;
		default: {
			// A format string against a fixed set of values of each kind.
			const String format = text_of(data, size);
			const Variant values[] = { 42, -3.75, "word", Vector2(1, 2), 'x', Variant() };
			bool error = false;
			(void)format.sprintf(values, int64_t(sizeof(values) / sizeof(values[0])), &error);
		} break;
	}
}

void json(const uint8_t *p_data, size_t p_size) {
	Ref<JSON> parser = Ref<JSON>::instantiate();
	if (parser->parse(text_of(p_data, p_size)) != OK) {
		return;
	}
	const Variant data = parser->get_data();
	(void)JSON::stringify(data);
	// A parsed tree is also a candidate native encoding.
	(void)JSON::to_native(data, false);
}

void config_file(const uint8_t *p_data, size_t p_size) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->parse(text_of(p_data, p_size));
	(void)cf->encode_to_text();
}

void xml(const uint8_t *p_data, size_t p_size) {
	Ref<XMLParser> parser = Ref<XMLParser>::instantiate();
	Vector<uint8_t> buffer;
	buffer.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(buffer.ptrw(), p_data, p_size);
	}
	if (parser->open_buffer(buffer) != OK) {
		return;
	}
	for (int nodes = 0; nodes < 100000 && parser->read() == OK; nodes++) {
		(void)parser->get_node_name();
		(void)parser->get_node_data();
		for (int i = 0; i < parser->get_attribute_count(); i++) {
			(void)parser->get_attribute_name(i);
			(void)parser->get_attribute_value(i);
		}
		if (parser->get_node_type() == XMLParser::NODE_ELEMENT && (nodes & 7) == 7) {
			parser->skip_section();
		}
	}
}

} // namespace fuzz
