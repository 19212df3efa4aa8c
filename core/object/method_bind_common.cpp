#include "core/object/method_bind.h"

VN_METHOD_BIND_COMMON(template)
