#pragma once

// NativeMenu: menus drawn by the operating system (global menu bars and
// native popups). The base class answers every operation as a platform
// without native menus; a platform subclass overrides what it supports.
// The operation list comes from scripts/gen_display_server.py.

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/keyboard.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"

class Texture2D;

class NativeMenu : public Object {
	VNCLASS(NativeMenu, Object);

	static NativeMenu *singleton;

protected:
	static void _bind_methods();

public:
	static NativeMenu *get_singleton() { return singleton; }

#include "servers/display/native_menu_ops.gen.inc"

	NativeMenu();
	~NativeMenu() override;
};
