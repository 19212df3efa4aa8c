#pragma once

// Destructors of Variant values held in their native form (a bare String,
// Dictionary or packed array rather than a Variant), by type code.

#include "core/variant/variant.h"

// Fills the table once at start-up; it is never emptied.
void register_variant_destructors();
