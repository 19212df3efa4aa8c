// The script language's binary token files: the reader, then the parser
// over whatever the reader accepted.

#include "tests/fuzz/fuzz_targets.h"

#include "modules/vnscript/vnscript_parser.h"

namespace fuzz {

void vnscript_tokens(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	VNScriptParser parser;
	parser.parse_binary(bytes, "res://fuzz.vnc");
}

} // namespace fuzz
