#pragma once

// Makes an implementation object the way the class database makes a class:
// the post-initialize notification only when asked for.

#include "core/object/object.h"

template <typename T>
T *mbedtls_new(bool p_notify_postinitialize) {
	T *object = ::new ("") T;
	object->initialize();
	if (p_notify_postinitialize) {
		object->postinitialize_tail();
	}
	return object;
}
