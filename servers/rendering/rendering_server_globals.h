#pragma once

// The storages of the running renderer, for the front-end code that reads
// them without a server object at hand.

class RendererMeshStorage;
class RendererParticlesStorage;

struct RSG {
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
};
