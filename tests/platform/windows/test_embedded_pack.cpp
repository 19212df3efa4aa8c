#include "platform/windows/os_windows.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace test_embedded_pack {

using windows_test_environment::os;
using windows_test_environment::run;
using windows_test_environment::TempDir;

// A PE image written by Python: section names and raw-data offsets given
// as name:offset pairs, with a chosen optional-header size.
static std::string write_pe(const TempDir &p_dir, const std::string &p_sections, int p_optional_header = 240, const char *p_signature = "PE\\0\\0") {
	const std::string path = p_dir.file("game.exe");
	const std::string script =
	    "import struct, sys\n"
	    "sections = [s.split(':') for s in sys.argv[2].split(',') if s]\n"
	    "pe = 0x80\n"
	    "data = bytearray(b'MZ' + bytes(0x3A) + struct.pack('<I', pe) + bytes(pe - 0x40))\n"
	    "data += b'" +
	    std::string(p_signature) + "' + struct.pack('<HHIIIHH', 0x8664, len(sections), 0, 0, 0, int(sys.argv[3]), 0)\n"
	                               "data += bytes(int(sys.argv[3]))\n"
	                               "for name, offset in sections:\n"
	                               "    raw = bytes.fromhex(name).ljust(8, b'\\0')\n"
	                               "    data += raw + struct.pack('<IIIIIIHHI', 0x1000, 0x2000, 0x200, int(offset, 16), 0, 0, 0, 0, 0)\n"
	                               "open(sys.argv[1], 'wb').write(data)\n";
	std::ofstream(p_dir.file("make_pe.py")) << script;
	run("python3 " + p_dir.file("make_pe.py") + " " + path + " '" + p_sections + "' " + std::to_string(p_optional_header));
	return path;
}

TEST(EmbeddedPackTest, ThePckSectionGivesItsRawDataOffset) {
	TempDir dir;
	struct Case {
		const char *sections; // hexadecimal names : raw-data offsets
		int optional_header;
		uint64_t offset;
	};
	const Case cases[] = {
	    {"2e74657874:400,70636b:52CA400", 240, 0x52CA400}, // .text, pck
	    {"70636b00ffffffff:1234", 112, 0x1234},            // "pck" then any bytes
	    {"70636b31:1234", 240, 0},                         // "pck1" is another name
	    {"2e74657874:400", 240, 0},                        // no pck section
	    {"", 240, 0},
	};
	for (const Case &c : cases) {
		const std::string path = write_pe(dir, c.sections, c.optional_header);
		EXPECT_EQ(OS_Windows::find_pe_pack_offset(String::utf8(path.c_str())), c.offset) << c.sections;
	}
	EXPECT_EQ(OS_Windows::find_pe_pack_offset(String::utf8(write_pe(dir, "70636b:1234", 240, "PX\\0\\0").c_str())), 0u);
}

TEST(EmbeddedPackTest, ElfAndMissingExecutablesGiveZero) {
	EXPECT_EQ(os->get_embedded_pck_offset(), 0u); // this test program is ELF
	EXPECT_EQ(OS_Windows::find_pe_pack_offset("/surely/missing.exe"), 0u);
	TempDir dir;
	std::ofstream(dir.file("short.exe")) << "MZ";
	EXPECT_EQ(OS_Windows::find_pe_pack_offset(String::utf8(dir.file("short.exe").c_str())), 0u);
}

} // namespace test_embedded_pack
