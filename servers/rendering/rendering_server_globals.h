#pragma once

// The storages of the running renderer, for the front-end code that reads
// them without a server object at hand.

class RendererLightStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererUtilities;

struct RSG {
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererLightStorage *light_storage;
	static RendererUtilities *utilities;
};
