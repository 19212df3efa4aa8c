#pragma once

// Resource classes and a scratch project for the binary resource format
// tests: a resource whose stored properties are whatever the test puts in
// it, a resource with a typed array property, and the binary loader and
// saver registered for the test's lifetime.

#include "core/config/project_settings.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/test_file_access_fixture.h"

// Every entry of `values` is a stored property, listed in insertion order.
class BagResource : public Resource {
	VNCLASS(BagResource, Resource);

public:
	Dictionary values;

protected:
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		for (const Variant &key : values.keys()) {
			const Variant &value = values[key];
			p_list->push_back(PropertyInfo(value.get_type(), String(key)));
		}
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (!values.has(String(p_name))) {
			return false;
		}
		r_ret = values[String(p_name)];
		return true;
	}
	bool _set(const StringName &p_name, const Variant &p_value) override {
		values[String(p_name)] = p_value;
		return true;
	}

public:
	static Ref<BagResource> make() {
		ClassDB::register_class<BagResource>();
		return Ref<BagResource>(memnew(BagResource));
	}
};

// Holds an Array typed to StringName, as a bound typed property would.
class TypedListResource : public Resource {
	VNCLASS(TypedListResource, Resource);

public:
	Array names;

	TypedListResource() { names.set_typed(Variant::STRING_NAME, StringName(), Variant()); }

protected:
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		p_list->push_back(PropertyInfo(Variant::ARRAY, "names"));
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name != StringName("names")) {
			return false;
		}
		r_ret = names;
		return true;
	}
	bool _set(const StringName &p_name, const Variant &p_value) override {
		if (p_name != StringName("names")) {
			return false;
		}
		names = p_value;
		return true;
	}

public:
	static Ref<TypedListResource> make() {
		ClassDB::register_class<TypedListResource>();
		return Ref<TypedListResource>(memnew(TypedListResource));
	}
};

class BinaryResourceTest : public FileSystemTest {
protected:
	ProjectSettings *settings = nullptr;
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;

	void SetUp() override {
		FileSystemTest::SetUp();
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
		ProjectSettings::get_singleton()->set_resource_path(String::utf8(root.c_str()));
		ClassDB::register_class<BagResource>();
		ClassDB::register_class<TypedListResource>();
		ClassDB::add_resource_base_extension("res", "Resource");
		loader = Ref<ResourceFormatLoaderBinary>::instantiate();
		saver = Ref<ResourceFormatSaverBinary>::instantiate();
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(loader.ptr()), true);
		ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(saver.ptr()), true);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(loader.ptr()));
		ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(saver.ptr()));
		ResourceLoader::set_abort_on_missing_resources(true);
		ResourceLoader::set_dependency_error_notify_func(nullptr);
		if (settings) {
			memdelete(settings);
		}
		FileSystemTest::TearDown();
	}

	template <typename T>
	static Ref<Resource> res_of(const Ref<T> &p_res) {
		return Ref<Resource>(p_res.ptr());
	}
	Ref<Resource> load_fresh(const String &p_path, Error *r_error = nullptr) {
		return loader->load(p_path, String(), r_error, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	}
	static Variant value_of(const Ref<Resource> &p_res, const char *p_name) {
		return p_res->get(StringName(p_name));
	}
	std::string bytes_of(const std::string &p_name) const { return read(p_name); }
};
