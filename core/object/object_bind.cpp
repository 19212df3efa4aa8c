// Object's registration: the methods, signals and constants every
// script-visible object has.

#include "core/object/object.h"

#include "core/object/class_db.h"

void Object::_bind_methods() {
}
