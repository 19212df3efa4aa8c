#include "core/config/engine.h"

Dictionary Engine::get_author_info() const {
	return Dictionary();
}

Array Engine::get_copyright_info() const {
	return Array();
}

Dictionary Engine::get_donor_info() const {
	return Dictionary();
}

Dictionary Engine::get_license_info() const {
	return Dictionary();
}

String Engine::get_license_text() const {
	return String();
}
