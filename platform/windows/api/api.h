#pragma once

// The platform bridge classes and their engine singletons, registered in the
// platform step of start-up and deleted at clean-up.

void register_java_bridge_api();
void register_web_bridge_api();
void unregister_java_bridge_api();
void unregister_web_bridge_api();
