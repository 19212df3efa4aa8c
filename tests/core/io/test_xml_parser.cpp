#include "core/io/xml_parser.h"

#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

Ref<XMLParser> parser_over(const char *p_text) {
	Ref<XMLParser> parser = Ref<XMLParser>::instantiate();
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(strlen(p_text)));
	memcpy(bytes.ptrw(), p_text, strlen(p_text));
	EXPECT_EQ(parser->open_buffer(bytes), OK);
	return parser;
}

std::string u8s(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string esc(const std::string &p_text) {
	std::string out;
	for (char c : p_text) {
		if (c == '\\') {
			out += "\\\\";
		} else if (c == '\n') {
			out += "\\n";
		} else if (c == '\t') {
			out += "\\t";
		} else {
			out += c;
		}
	}
	return out;
}

// The same event lines as tests/data/xml/make_expected.py writes from
// Python's xml.etree: comments and declarations are not part of that tree.
std::string events_of(XMLParser &p_parser) {
	std::string out;
	while (p_parser.read() == OK) {
		switch (p_parser.get_node_type()) {
		case XMLParser::NODE_ELEMENT: {
			out += "S " + u8s(p_parser.get_node_name());
			for (int i = 0; i < p_parser.get_attribute_count(); i++) {
				out += " " + esc(u8s(p_parser.get_attribute_name(i))) + "=" + esc(u8s(p_parser.get_attribute_value(i)));
			}
			out += "\n";
			if (p_parser.is_empty()) {
				out += "E " + u8s(p_parser.get_node_name()) + "\n";
			}
		} break;
		case XMLParser::NODE_ELEMENT_END:
			out += "E " + u8s(p_parser.get_node_name()) + "\n";
			break;
		case XMLParser::NODE_TEXT: {
			const String data = p_parser.get_node_data();
			if (!data.strip_edges().is_empty()) {
				out += "T " + esc(u8s(data)) + "\n";
			}
		} break;
		default:
			break;
		}
	}
	return out;
}

std::string read_data_file(const std::string &p_path) {
	std::ifstream file(p_path, std::ios::binary);
	std::stringstream contents;
	contents << file.rdbuf();
	return contents.str();
}

struct NodeCase {
	XMLParser::NodeType type;
	const char *name; // node name, or the data of a text node
	bool empty;
};

void expect_nodes(const char *p_text, std::initializer_list<NodeCase> p_nodes) {
	SCOPED_TRACE(p_text);
	Ref<XMLParser> parser = parser_over(p_text);
	for (const NodeCase &node : p_nodes) {
		ASSERT_EQ(parser->read(), OK);
		EXPECT_EQ(parser->get_node_type(), node.type);
		const String name = node.type == XMLParser::NODE_TEXT ? parser->get_node_data() : parser->get_node_name();
		EXPECT_EQ(name, String::utf8(node.name));
		EXPECT_EQ(parser->is_empty(), node.empty);
	}
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

} // namespace

TEST(XMLParserTest, ReadsTheSameElementsAsPythonsElementTree) {
	const std::string listing = read_data_file("data/xml/expected.txt");
	ASSERT_FALSE(listing.empty());
	std::map<std::string, std::string> expected;
	std::string current;
	std::istringstream lines(listing);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("# ", 0) == 0) {
			current = line.substr(2);
			expected[current];
		} else {
			expected[current] += line + "\n";
		}
	}
	ASSERT_GE(expected.size(), 6u);
	for (const auto &document : expected) {
		SCOPED_TRACE(document.first);
		const std::string bytes = read_data_file("data/xml/docs/" + document.first);
		Ref<XMLParser> parser = parser_over(bytes.c_str());
		EXPECT_EQ(events_of(*parser.ptr()), document.second);
	}
}

TEST(XMLParserTest, NodesFollowTheReadingRules) {
	using X = XMLParser;
	expect_nodes("<a>x</a>", {{X::NODE_ELEMENT, "a", false}, {X::NODE_TEXT, "x", false}, {X::NODE_ELEMENT_END, "a", false}});
	expect_nodes("<a>\n  <b/></a>", {{X::NODE_ELEMENT, "a", false}, {X::NODE_TEXT, "\n  ", false}, {X::NODE_ELEMENT, "b", true}, {X::NODE_ELEMENT_END, "a", false}});
	expect_nodes("<a> <b /></a >", {{X::NODE_ELEMENT, "a", false}, {X::NODE_ELEMENT, "b", true}, {X::NODE_ELEMENT_END, "a ", false}});
	expect_nodes("<a/>x", {{X::NODE_ELEMENT, "a", true}});
	expect_nodes("<?xml version='1.0'?><r/>", {{X::NODE_UNKNOWN, "?xml version='1.0'?", false}, {X::NODE_ELEMENT, "r", true}});
	expect_nodes("<!DOCTYPE r [<!ENTITY e 'v'>]><r/>", {{X::NODE_COMMENT, "DOCTYPE r [<!ENTITY e 'v'>]", false}, {X::NODE_ELEMENT, "r", true}});
	expect_nodes("<r><!-- a > b --></r>", {{X::NODE_ELEMENT, "r", false}, {X::NODE_COMMENT, " a > b ", false}, {X::NODE_ELEMENT_END, "r", false}});
	expect_nodes("<r><![CDATA[<&amp;>]]></r>", {{X::NODE_ELEMENT, "r", false}, {X::NODE_CDATA, "<&amp;>", false}, {X::NODE_ELEMENT_END, "r", false}});
	expect_nodes("<e / x='1'>!!", {{X::NODE_ELEMENT, "e", true}, {X::NODE_TEXT, "x='1'>!!", true}});
}

TEST(XMLParserTest, AttributesKeepQuotesAndDecodeOnlyValues) {
	Ref<XMLParser> parser = parser_over("<e a b='1' q=\"it's\" r='&lt;&#65;&#x42;&zz;' &amp;='x'>");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->get_attribute_count(), 4);
	EXPECT_EQ(parser->get_attribute_name(0), "a");
	EXPECT_EQ(parser->get_attribute_value(0), "1");
	EXPECT_EQ(parser->get_named_attribute_value("q"), "it's");
	EXPECT_EQ(parser->get_named_attribute_value("r"), "<AB&zz;");
	EXPECT_TRUE(parser->has_attribute("&amp;"));
	EXPECT_FALSE(parser->has_attribute("b"));
	EXPECT_EQ(parser->get_named_attribute_value_safe("b"), "");

	ErrorCapture capture;
	EXPECT_EQ(parser->get_named_attribute_value("b"), "");
	EXPECT_EQ(parser->get_attribute_name(4), "");
	EXPECT_EQ(parser->get_node_data(), "");
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Attribute not found: 'b'.");
}

TEST(XMLParserTest, LinesOffsetsSeekAndSkip) {
	Ref<XMLParser> parser = parser_over("<a> <b/>\n<!--x\ny\nz--><c>t</c></a>");
	ASSERT_EQ(parser->read(), OK); // a
	ASSERT_EQ(parser->read(), OK); // b, after a dropped blank
	EXPECT_EQ(parser->get_node_name(), "b");
	EXPECT_EQ(parser->get_node_offset(), 3u);
	ASSERT_EQ(parser->read(), OK); // the comment
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
	EXPECT_EQ(parser->get_current_line(), 3);

	ASSERT_EQ(parser->seek(0), OK);
	EXPECT_EQ(parser->get_node_name(), "a");
	parser->skip_section();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->get_node_name(), "a");

	ASSERT_EQ(parser->seek(1), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_TEXT);
	EXPECT_EQ(parser->get_node_data(), "a> ");

	ErrorCapture capture;
	EXPECT_EQ(parser->seek(1000), ERR_FILE_EOF);
	EXPECT_EQ(capture.count(), 1u);
}

class XMLParserFileTest : public FileSystemTest {};

TEST_F(XMLParserFileTest, AnEmptyFileLeavesNothingToRead) {
	write("doc.xml", "<a><b/></a>");
	write("empty.xml", "");
	Ref<XMLParser> parser = Ref<XMLParser>::instantiate();
	ASSERT_EQ(parser->open(path("doc.xml")), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), "a");

	ErrorCapture capture;
	EXPECT_EQ(parser->open(path("empty.xml")), ERR_FILE_CORRUPT);
	// The old document must not be read on from where it stopped.
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
	EXPECT_EQ(parser->seek(0), ERR_FILE_EOF);
	EXPECT_EQ(parser->open(path("missing.xml")), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.count(), 3u);
}
