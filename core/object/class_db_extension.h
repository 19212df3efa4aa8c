#pragma once

// The record a native extension fills for each class it defines
// (ExtensionClassRecord, declared with Object): the class database reads its
// names, flags and creation callbacks; the object model reads its hooks. The
// extension owns the record and keeps it alive while the class is registered.

#include "core/object/object.h"
