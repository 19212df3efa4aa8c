#pragma once

// Start-up and clean-up of the scene layer: the scene's string names, the
// node name counter and the scene classes in the class database.

void register_scene_types();
void unregister_scene_types();
