// String's address test, kept with the address parser so String's own
// units need not include the I/O layer.

#include "core/io/ip_address.h"
#include "core/string/ustring.h"

// Scripts' test takes texts one character longer than the constructor does
// (40, not 39); the grammars decide the rest.
bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_ip_address(*this, IPAddress::MAX_TEXT_LENGTH + 1);
}
