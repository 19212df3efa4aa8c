#pragma once

// A whole set of buses as a resource: names, switches, volumes, sends and
// effect chains, stored through "bus/<i>/..." properties.

#include "core/io/resource.h"
#include "servers/audio/audio_effect.h"

class AudioBusLayout : public Resource {
	VNCLASS(AudioBusLayout, Resource);

public:
	struct Effect {
		Ref<AudioEffect> effect;
		bool enabled = false;
	};

	struct Bus {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass = false;
		Vector<Effect> effects;
		float volume_db = 0.0f;
		StringName send;
	};

	Vector<Bus> buses;

protected:
	static void _bind_methods() {}
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	AudioBusLayout();
};
