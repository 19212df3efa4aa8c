#pragma once

// Loads the C test library through a configuration file, as a project would.

#include "core/extension/vnextension.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"

#include "tests/core/io/test_file_access_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

// Opens libraries with the system loader, as the platform layer will.
class LibraryOS : public ScratchOS {
public:
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options) override {
		p_library_handle = dlopen(p_path.utf8().get_data(), RTLD_NOW | RTLD_LOCAL);
		if (p_library_handle == nullptr) {
			return ERR_CANT_OPEN;
		}
		if (p_options && p_options->resolved_path_out) {
			*p_options->resolved_path_out = p_path;
		}
		return OK;
	}
	Error close_dynamic_library(void *p_library_handle) override { return dlclose(p_library_handle) == 0 ? OK : FAILED; }
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool) override {
		p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
		return p_symbol_handle ? OK : ERR_CANT_RESOLVE;
	}
	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "linux" || p_feature == "x86_64"; }
};

class NativeLibraryTest : public FileSystemTest {
protected:
	LibraryOS library_os; // made last, so it is the OS the engine sees
	VNExtensionManager *manager = nullptr;

	void SetUp() override {
		FileSystemTest::SetUp();
		library_os.temp_dir = os.temp_dir;
		library_os.data_path = os.data_path;
		// The library's class derives from Object and creates it by name.
		ClassDB::register_class<Object>();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		manager = memnew(VNExtensionManager);
		manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	}
	void TearDown() override {
		manager->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
		memdelete(manager);
		VNExtension::clear_interface_registry();
		FileSystemTest::TearDown();
	}
	String describe(const char *p_entry) {
		write("counter.vnextension", std::string("[configuration]\nentry_symbol=\"") + p_entry + "\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nlinux.x86_64=\"" VANTOR_TEST_EXTENSION_DIR "/test_extension.linux.x86_64.so\"\n[icons]\nExtCounter=\"icons/counter.svg\"\n");
		return path("counter.vnextension");
	}
	static Variant call(Object *p_object, const char *p_method, const Vector<Variant> &p_args, Callable::CallError &r_error) {
		Vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		return p_object->callp(p_method, const_cast<const Variant **>(args.ptr()), int(args.size()), r_error);
	}
};
