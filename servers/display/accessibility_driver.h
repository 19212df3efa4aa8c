#pragma once

// The interface of an accessibility driver: the element tree through which
// the display server describes the interface to assistive technology. The
// display server forwards its accessibility operations here unchanged; an
// operation a driver leaves out does nothing and answers the empty value.

#include "servers/display/display_server.h"

class AccessibilityDriver {
public:
	typedef DisplayServer::WindowID WindowID;
	typedef DisplayServer::AccessibilityRole AccessibilityRole;
	typedef DisplayServer::AccessibilityLiveMode AccessibilityLiveMode;
	typedef DisplayServer::AccessibilityAction AccessibilityAction;
	typedef DisplayServer::AccessibilityPopupType AccessibilityPopupType;
	typedef DisplayServer::AccessibilityFlags AccessibilityFlags;

#include "servers/display/accessibility_driver_ops.gen.inc"

	virtual ~AccessibilityDriver() {}
};
