#include "core/math/vector3i.h"

#include "core/string/ustring.h"

Vector3i::operator String() const {
	return "(" + String::itos(x) + ", " + String::itos(y) + ", " + String::itos(z) + ")";
}
