#pragma once

// The boot splash the second stage shows while the servers and scene classes
// come up: a background colour and an image, drawn once by the renderer.

#include "core/object/ref_counted.h"

class Image;

// The built-in splash, decoded from the program's own PNG.
Ref<Image> load_default_boot_splash();
// Shows the splash the project asks for, else the built-in one.
void setup_boot_logo();
