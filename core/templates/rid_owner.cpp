#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/paged_allocator.h"

#include <cstdio>
#include <string>

namespace rid_owner_private {

void report_leak(uint32_t p_count, const char *p_description, std::string_view p_type_name) {
	if (!leak_reports_enabled) {
		return;
	}
	const std::string type = p_description != nullptr ? std::string(p_description) : std::string(p_type_name);
	char text[512];
	snprintf(text, sizeof(text), "ERROR: %u RID allocations of type '%s' were leaked at exit.", p_count, type.c_str());
	print_error(String::utf8(text));
}

void limit_message(char *r_buffer, size_t p_size, const char *p_description) {
	if (p_description != nullptr) {
		snprintf(r_buffer, p_size, "Element limit for RID of type '%s' reached.", p_description);
	} else {
		snprintf(r_buffer, p_size, "Element limit reached.");
	}
}

} // namespace rid_owner_private
