#pragma once

// Start-up and shut-down of the core classes that scripts can see: class
// registration, the core singletons and their clean-up.

void register_core_types();
void unregister_core_types();
