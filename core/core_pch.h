#pragma once

// Precompiled into every engine unit: the headers nearly all of them include
// (directly or through Variant and Object), parsed once per build.

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/string/vformat.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <atomic>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>
