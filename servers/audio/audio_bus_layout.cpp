#include "servers/audio/audio_bus_layout.h"

#include "core/string/vformat.h"
#include "servers/audio/audio_server.h"

AudioBusLayout::AudioBusLayout() {
	buses.resize(1);
	buses.write[0].name = "Master";
}

bool AudioBusLayout::_set(const StringName &p_name, const Variant &p_value) {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}
	const int64_t index = s.get_slicec('/', 1).to_int();
	if (index < 0) {
		return false;
	}
	// The index comes from a file: a layout never holds more buses than the
	// server accepts, so a larger one is refused instead of sized.
	ERR_FAIL_COND_V_MSG(index >= AudioServer::MAX_BUS_COUNT - 1, false, vformat("Bus index %d in a bus layout is out of range.", index));
	const int bus_index = int(index);
	if (bus_index >= buses.size()) {
		buses.resize(bus_index + 1);
	}
	Bus &bus = buses.write[bus_index];
	const String what = s.get_slicec('/', 2);
	if (what == "solo") {
		bus.solo = !p_value.is_zero();
	} else if (what == "mute") {
		bus.mute = !p_value.is_zero();
	} else if (what == "bypass_fx") {
		bus.bypass = !p_value.is_zero();
	} else if (what == "volume_db") {
		bus.volume_db = float(p_value);
	} else if (what == "name") {
		bus.name = StringName(p_value);
	} else if (what == "send") {
		bus.send = StringName(p_value);
	} else if (what == "effect") {
		const int64_t effect_index = s.get_slicec('/', 3).to_int();
		if (effect_index < 0) {
			return false;
		}
		ERR_FAIL_COND_V_MSG(effect_index >= AudioServer::MAX_BUS_EFFECTS, false, vformat("Effect index %d in a bus layout is out of range.", effect_index));
		if (effect_index >= bus.effects.size()) {
			bus.effects.resize(int(effect_index) + 1);
		}
		Effect &fx = bus.effects.write[int(effect_index)];
		const String fxwhat = s.get_slicec('/', 4);
		if (fxwhat == "effect") {
			fx.effect = Ref<AudioEffect>(Object::cast_to<AudioEffect>(p_value.get_validated_object()));
		} else if (fxwhat == "enabled") {
			fx.enabled = !p_value.is_zero();
		} else {
			return false;
		}
	} else {
		return false;
	}
	return true;
}

bool AudioBusLayout::_get(const StringName &p_name, Variant &r_ret) const {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}
	const int64_t index = s.get_slicec('/', 1).to_int();
	if (index < 0 || index >= buses.size()) {
		return false;
	}
	const Bus &bus = buses[int(index)];
	const String what = s.get_slicec('/', 2);
	if (what == "solo") {
		r_ret = bus.solo;
	} else if (what == "mute") {
		r_ret = bus.mute;
	} else if (what == "bypass_fx") {
		r_ret = bus.bypass;
	} else if (what == "volume_db") {
		r_ret = bus.volume_db;
	} else if (what == "name") {
		r_ret = bus.name;
	} else if (what == "send") {
		r_ret = bus.send;
	} else if (what == "effect") {
		const int64_t effect_index = s.get_slicec('/', 3).to_int();
		if (effect_index < 0 || effect_index >= bus.effects.size()) {
			return false;
		}
		const Effect &fx = bus.effects[int(effect_index)];
		const String fxwhat = s.get_slicec('/', 4);
		if (fxwhat == "effect") {
			r_ret = fx.effect;
		} else if (fxwhat == "enabled") {
			r_ret = fx.enabled;
		} else {
			return false;
		}
	} else {
		return false;
	}
	return true;
}

void AudioBusLayout::_get_property_list(List<PropertyInfo> *p_list) const {
	const uint32_t usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	for (int i = 0; i < buses.size(); i++) {
		const String prefix = "bus/" + String::itos(i);
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "/name", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/solo", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/mute", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/bypass_fx", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "/volume_db", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "/send", PROPERTY_HINT_NONE, "", usage));
		for (int j = 0; j < buses[i].effects.size(); j++) {
			const String fx = prefix + "/effect/" + String::itos(j);
			p_list->push_back(PropertyInfo(Variant::OBJECT, fx + "/effect", PROPERTY_HINT_NONE, "", usage));
			p_list->push_back(PropertyInfo(Variant::BOOL, fx + "/enabled", PROPERTY_HINT_NONE, "", usage));
		}
	}
}
