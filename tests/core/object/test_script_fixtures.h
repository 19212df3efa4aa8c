#pragma once

// A small script language for the script tests: its scripts are described
// by tables the test fills (methods, property defaults, constants, signals)
// rather than by source code.

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include <vector>

namespace script_test {

class TableScriptLanguage : public ScriptLanguage {
	VNCLASS(TableScriptLanguage, ScriptLanguage);

public:
	String name = "Table";
	String type = "TableScript";
	String extension = "tbl";
	int init_count = 0;
	int finish_count = 0;

	String get_name() const override { return name; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void init() override { init_count++; }
	void finish() override { finish_count++; }
};

class TableScript : public Script {
	VNCLASS(TableScript, Script);

public:
	Ref<Script> base;
	// Method name and argument count.
	HashMap<StringName, int> methods;
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, Variant> constants;
	List<PropertyInfo> properties;
	List<MethodInfo> signals;
	Variant rpc_config;
	bool fallback = false;
	ScriptLanguage *language = nullptr;
	std::vector<ScriptInstance *> erased_placeholders;

	void placeholder_erased(ScriptInstance *p_placeholder) override { erased_placeholders.push_back(p_placeholder); }
	Ref<Script> get_base_script() const override { return base; }
	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const int *count = methods.getptr(p_method);
		if (count == nullptr) {
			return MethodInfo();
		}
		MethodInfo info(p_method);
		for (int i = 0; i < *count; i++) {
			info.arguments.push_back(PropertyInfo(Variant::INT, "arg" + String::num_int64(i)));
		}
		return info;
	}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, int> &E : methods) {
			p_list->push_back(get_method_info(E.key));
		}
	}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (value) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const PropertyInfo &E : properties) {
			p_list->push_back(E);
		}
	}
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const MethodInfo &E : signals) {
			r_signals->push_back(E);
		}
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &E : constants) {
			(*p_constants)[E.key] = E.value;
		}
	}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	Variant get_rpc_config() const override { return rpc_config; }
	ScriptLanguage *get_language() const override { return language; }
};

} // namespace script_test
