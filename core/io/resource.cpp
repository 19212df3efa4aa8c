#include "core/io/resource.h"

Resource::Resource() {
	_define_ancestry(RESOURCE);
}
