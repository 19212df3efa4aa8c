#pragma once

// Loads the C test library through a configuration file, as a project would.

#include "core/extension/vnextension.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"

#include "tests/core/io/test_file_access_fixture.h"
#include "tests/core/os/test_dynamic_library_os.h"

#include <gtest/gtest.h>

#include <string>

class LibraryOS : public DynamicLibraryOS<ScratchOS> {};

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
