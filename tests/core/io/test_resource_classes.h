#pragma once

// Resource classes for the resource tests: one with stored properties of
// every kind a copy treats differently, one marked as a script, and a
// format loader driven by the test.

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <functional>

class SampleResource : public Resource {
	VNCLASS(SampleResource, Resource);

public:
	int64_t value = 0;
	Variant sub;      // any resource, copied by the mode's rule
	Variant never;    // never copied
	Variant always;   // always copied
	Variant unstored; // listed without storage: never touched by a copy
	Array list;
	Dictionary dict;
	PackedInt32Array packed;

protected:
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		p_list->push_back(PropertyInfo(Variant::INT, "value"));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "sub"));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "unstored", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR));
		p_list->push_back(PropertyInfo(Variant::ARRAY, "list"));
		p_list->push_back(PropertyInfo(Variant::DICTIONARY, "dict"));
		p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "packed"));
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		const String name = p_name;
		if (name == "value") {
			r_ret = value;
		} else if (name == "sub") {
			r_ret = sub;
		} else if (name == "never") {
			r_ret = never;
		} else if (name == "always") {
			r_ret = always;
		} else if (name == "unstored") {
			r_ret = unstored;
		} else if (name == "list") {
			r_ret = list;
		} else if (name == "dict") {
			r_ret = dict;
		} else if (name == "packed") {
			r_ret = packed;
		} else {
			return false;
		}
		return true;
	}
	bool _set(const StringName &p_name, const Variant &p_value) override {
		const String name = p_name;
		if (name == "value") {
			value = p_value;
		} else if (name == "sub") {
			sub = p_value;
		} else if (name == "never") {
			never = p_value;
		} else if (name == "always") {
			always = p_value;
		} else if (name == "unstored") {
			unstored = p_value;
		} else if (name == "list") {
			list = p_value;
		} else if (name == "dict") {
			dict = p_value;
		} else if (name == "packed") {
			packed = p_value;
		} else {
			return false;
		}
		emit_changed();
		return true;
	}
public:
	// Registered on each use: copies are made by class name, and a test may
	// have emptied the class database.
	static Ref<SampleResource> make(int64_t p_value, const String &p_path = String()) {
		ClassDB::register_class<SampleResource>();
		Ref<SampleResource> r(memnew(SampleResource));
		r->value = p_value;
		if (!p_path.is_empty()) {
			r->set_path(p_path);
		}
		return r;
	}
};

// Carries the script class mark, so the sub-resource modes never copy it.
class SampleScriptResource : public Resource {
	VNCLASS(SampleScriptResource, Resource);

public:
	SampleScriptResource() { _define_ancestry(SCRIPT); }

	static Ref<SampleScriptResource> make() {
		ClassDB::register_class<SampleScriptResource>();
		return Ref<SampleScriptResource>(memnew(SampleScriptResource));
	}
};

// Never registered, so the class database cannot make another of its kind.
class SampleUninstantiableResource : public Resource {
	VNCLASS(SampleUninstantiableResource, Resource);
};

// Answers loads through a function the test sets; counts the calls.
class SampleFormatLoader : public ResourceFormatLoader {
	VNCLASS(SampleFormatLoader, ResourceFormatLoader);

public:
	Vector<String> extensions;
	String handled_type;
	std::function<Ref<Resource>(const String &, Error *)> on_load;
	int load_calls = 0;
	String last_path;
	String last_original_path;
	CacheMode last_cache_mode = CACHE_MODE_IGNORE;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		VN_UNUSED(p_use_sub_threads);
		VN_UNUSED(r_progress);
		load_calls++;
		last_path = p_path;
		last_original_path = p_original_path;
		last_cache_mode = p_cache_mode;
		return on_load ? on_load(p_path, r_error) : Ref<Resource>();
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &E : extensions) {
			p_extensions->push_back(E);
		}
	}
	bool handles_type(const String &p_type) const override { return !handled_type.is_empty() && p_type == handled_type; }
	String get_resource_type(const String &p_path) const override { return recognize_path(p_path) ? handled_type : String(); }

	static Ref<SampleFormatLoader> make(std::initializer_list<const char *> p_extensions, const String &p_type = String()) {
		Ref<SampleFormatLoader> loader(memnew(SampleFormatLoader));
		for (const char *E : p_extensions) {
			loader->extensions.push_back(E);
		}
		loader->handled_type = p_type;
		return loader;
	}
};

// Registers loaders for one test and removes them after it.
class ScopedLoaders {
	Vector<Ref<ResourceFormatLoader>> added;

public:
	template <typename T>
	void add(const Ref<T> &p_loader, bool p_at_front = false) {
		const Ref<ResourceFormatLoader> loader(p_loader.ptr());
		ResourceLoader::add_resource_format_loader(loader, p_at_front);
		added.push_back(loader);
	}
	~ScopedLoaders() {
		for (const Ref<ResourceFormatLoader> &E : added) {
			ResourceLoader::remove_resource_format_loader(E);
		}
	}
};
