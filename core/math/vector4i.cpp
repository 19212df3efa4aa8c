#include "core/math/vector4i.h"

#include "core/string/ustring.h"

Vector4i::operator String() const {
	return "(" + String::itos(x) + ", " + String::itos(y) + ", " + String::itos(z) + ", " + String::itos(w) + ")";
}
