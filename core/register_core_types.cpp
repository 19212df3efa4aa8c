#include "core/register_core_types.h"

#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"

void register_core_types() {
	// Resources: the UID registry and the loader.

	// Foundation: the time singleton, translations and main loop.

	// Math: generators, meshes, path finding and expressions.
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<Expression>();
	// Stored data and scripts may still name the graph class by its old name.
	ClassDB::add_compatibility_class("AStar", "AStar3D");
}

void unregister_core_types() {
	// Resources.

	// Foundation.

	// Math: the classes hold no start-up state; their records go with the
	// class database.
}
