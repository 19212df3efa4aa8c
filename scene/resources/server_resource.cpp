#include "scene/resources/server_resource.h"

RenderingObjectResource::RenderingObjectResource() {
	// The rendering server's create call comes with the renderer.
	rid = RID::from_uint64(RID_AllocBase::_gen_id());
}
