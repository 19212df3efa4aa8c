// String's address test, kept with the address parser so String's own
// units need not include the I/O layer.

#include "core/io/ip_address.h"
#include "core/string/ustring.h"

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_ip_address(*this);
}
