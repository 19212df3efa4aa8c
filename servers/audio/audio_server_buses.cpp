// The bus graph: bus list, names, routing, switches and effect chains.

#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_compressor.h"

AudioServer::Bus *AudioServer::_make_bus(const StringName &p_name) const {
	Bus *bus = memnew(Bus);
	bus->name = p_name;
	bus->channels.resize(channel_count);
	for (int k = 0; k < channel_count; k++) {
		bus->channels.write[k].buffer.resize(buffer_size);
	}
	return bus;
}

void AudioServer::_delete_bus(Bus *p_bus) {
	memdelete(p_bus);
}

String AudioServer::_free_bus_name(const String &p_base, int p_count) const {
	// The first of "base", "base 2", "base 3"... that none of the first
	// p_count buses carries.
	String attempt = p_base;
	int n = 1;
	while (true) {
		bool taken = false;
		for (int i = 0; i < p_count; i++) {
			if (String(buses[i]->name) == attempt) {
				taken = true;
				break;
			}
		}
		if (!taken) {
			return attempt;
		}
		n++;
		attempt = p_base + " " + String::itos(n);
	}
}

void AudioServer::set_bus_count(int p_count) {
	ERR_FAIL_COND(p_count < 1);
	ERR_FAIL_INDEX(p_count, 256);

	lock();
	const int old = buses.size();
	for (int i = p_count; i < old; i++) {
		bus_by_name.erase(buses[i]->name);
		_delete_bus(buses[i]);
	}
	buses.resize(p_count);
	for (int i = old; i < p_count; i++) {
		Bus *bus = _make_bus(_free_bus_name("New Bus", i));
		if (i > 0) {
			bus->send = "Master";
		}
		buses.write[i] = bus;
		bus_by_name[bus->name] = bus;
	}
	unlock();

	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_bus_count(p_count);
	}
	emit_signal("bus_layout_changed");
}

int AudioServer::get_bus_count() const {
	return buses.size();
}

void AudioServer::remove_bus(int p_index) {
	ERR_FAIL_INDEX(p_index, buses.size());
	ERR_FAIL_COND(p_index == 0);

	lock();
	bus_by_name.erase(buses[p_index]->name);
	_delete_bus(buses[p_index]);
	buses.remove_at(p_index);
	unlock();

	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->remove_sample_bus(p_index);
	}
	emit_signal("bus_layout_changed");
}

void AudioServer::add_bus(int p_at_pos) {
	if (p_at_pos >= buses.size()) {
		p_at_pos = -1;
	} else if (p_at_pos == 0) {
		p_at_pos = buses.size() > 1 ? 1 : -1;
	}
	// Below -1 is no position at all: such a call appends.
	if (p_at_pos < -1) {
		p_at_pos = -1;
	}

	Bus *bus = _make_bus(_free_bus_name("New Bus", buses.size()));
	lock();
	bus_by_name[bus->name] = bus;
	if (p_at_pos == -1) {
		buses.push_back(bus);
	} else {
		buses.insert(p_at_pos, bus);
	}
	unlock();

	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->add_sample_bus(p_at_pos);
	}
	emit_signal("bus_layout_changed");
}

void AudioServer::move_bus(int p_bus, int p_to_pos) {
	ERR_FAIL_COND(p_bus < 1 || p_bus >= buses.size());
	ERR_FAIL_COND(p_to_pos != -1 && (p_to_pos < 1 || p_to_pos > buses.size()));
	if (p_bus == p_to_pos) {
		return;
	}

	lock();
	Bus *bus = buses[p_bus];
	buses.remove_at(p_bus);
	if (p_to_pos == -1) {
		buses.push_back(bus);
	} else if (p_to_pos > p_bus) {
		buses.insert(p_to_pos - 1, bus);
	} else {
		buses.insert(p_to_pos, bus);
	}
	unlock();

	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->move_sample_bus(p_bus, p_to_pos);
	}
	emit_signal("bus_layout_changed");
}

void AudioServer::set_bus_name(int p_bus, const String &p_name) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	if (p_bus == 0 && p_name != "Master") {
		return; // the master bus keeps its name
	}

	lock();
	if (String(buses[p_bus]->name) == p_name) {
		unlock();
		return;
	}
	const String attempt = _free_bus_name(p_name, buses.size());
	const StringName old_name = buses[p_bus]->name;
	bus_by_name.erase(old_name);
	buses[p_bus]->name = attempt;
	bus_by_name[buses[p_bus]->name] = buses[p_bus];
	unlock();

	emit_signal("bus_renamed", p_bus, old_name, attempt);
}

String AudioServer::get_bus_name(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), String());
	return buses[p_bus]->name;
}

int AudioServer::get_bus_index(const StringName &p_bus_name) const {
	for (int i = 0; i < buses.size(); i++) {
		if (buses[i]->name == p_bus_name) {
			return i;
		}
	}
	return -1;
}

int AudioServer::get_bus_channels(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->channels.size();
}

void AudioServer::set_bus_volume_db(int p_bus, float p_volume_db) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->volume_db = p_volume_db;
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_bus_volume_db(p_bus, p_volume_db);
	}
}

float AudioServer::get_bus_volume_db(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->volume_db;
}

void AudioServer::set_bus_volume_linear(int p_bus, float p_volume_linear) {
	set_bus_volume_db(p_bus, audio_linear_to_db(p_volume_linear));
}

float AudioServer::get_bus_volume_linear(int p_bus) const {
	return audio_db_to_linear(get_bus_volume_db(p_bus));
}

void AudioServer::set_bus_send(int p_bus, const StringName &p_send) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	lock();
	buses[p_bus]->send = p_send;
	unlock();
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_bus_send(p_bus, p_send);
	}
}

StringName AudioServer::get_bus_send(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), StringName());
	return buses[p_bus]->send;
}

void AudioServer::set_bus_solo(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->solo = p_enable;
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_bus_solo(p_bus, p_enable);
	}
}

bool AudioServer::is_bus_solo(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->solo;
}

void AudioServer::set_bus_mute(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->mute = p_enable;
	if (AudioDriver *driver = AudioDriver::get_singleton()) {
		driver->set_sample_bus_mute(p_bus, p_enable);
	}
}

bool AudioServer::is_bus_mute(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->mute;
}

void AudioServer::set_bus_bypass_effects(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->bypass = p_enable;
}

bool AudioServer::is_bus_bypassing_effects(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->bypass;
}

void AudioServer::add_bus_effect(int p_bus, const Ref<AudioEffect> &p_effect, int p_at_pos) {
	ERR_FAIL_COND(p_effect.is_null());
	ERR_FAIL_INDEX(p_bus, buses.size());

	lock();
	Bus::Effect entry;
	entry.effect = p_effect;
	entry.enabled = true;
	Vector<Bus::Effect> &effects = buses[p_bus]->effects;
	if (p_at_pos < 0 || p_at_pos >= effects.size()) {
		effects.push_back(entry);
	} else {
		effects.insert(p_at_pos, entry);
	}
	rebuild_bus_effects(p_bus);
	unlock();
}

void AudioServer::remove_bus_effect(int p_bus, int p_effect) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	lock();
	buses[p_bus]->effects.remove_at(p_effect);
	rebuild_bus_effects(p_bus);
	unlock();
}

int AudioServer::get_bus_effect_count(int p_bus) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->effects.size();
}

Ref<AudioEffect> AudioServer::get_bus_effect(int p_bus, int p_effect) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffect>());
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffect>());
	return buses[p_bus]->effects[p_effect].effect;
}

Ref<AudioEffectInstance> AudioServer::get_bus_effect_instance(int p_bus, int p_effect, int p_channel) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffectInstance>());
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffectInstance>());
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), Ref<AudioEffectInstance>());
	return buses[p_bus]->channels[p_channel].effect_instances[p_effect];
}

void AudioServer::swap_bus_effects(int p_bus, int p_effect, int p_by_effect) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
	ERR_FAIL_INDEX(p_by_effect, buses[p_bus]->effects.size());

	lock();
	Vector<Bus::Effect> &effects = buses[p_bus]->effects;
	const Bus::Effect held = effects[p_effect];
	effects.write[p_effect] = effects[p_by_effect];
	effects.write[p_by_effect] = held;
	rebuild_bus_effects(p_bus);
	unlock();
}

void AudioServer::set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
	buses[p_bus]->effects.write[p_effect].enabled = p_enabled;
}

bool AudioServer::is_bus_effect_enabled(int p_bus, int p_effect) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), false);
	return buses[p_bus]->effects[p_effect].enabled;
}

float AudioServer::get_bus_peak_volume_left_db(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
	return buses[p_bus]->channels[p_channel].peak_volume.left;
}

float AudioServer::get_bus_peak_volume_right_db(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
	return buses[p_bus]->channels[p_channel].peak_volume.right;
}

bool AudioServer::is_bus_channel_active(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), false);
	return buses[p_bus]->channels[p_channel].active;
}

void AudioServer::rebuild_bus_effects(int p_bus) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	Bus *bus = buses[p_bus];
	for (int i = 0; i < bus->channels.size(); i++) {
		Bus::Channel &channel = bus->channels.write[i];
		channel.effect_instances.resize(bus->effects.size());
		for (int j = 0; j < bus->effects.size(); j++) {
			Ref<AudioEffectInstance> instance = bus->effects[j].effect->instantiate();
			if (AudioEffectCompressorInstance *compressor = Object::cast_to<AudioEffectCompressorInstance>(instance.ptr())) {
				compressor->set_channel_index(i);
			}
			channel.effect_instances.write[j] = instance;
		}
	}
}

// Whole layouts.

void AudioServer::set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout) {
	ERR_FAIL_COND(p_bus_layout.is_null() || p_bus_layout->buses.is_empty());

	lock();
	for (Bus *bus : buses) {
		_delete_bus(bus);
	}
	const int count = p_bus_layout->buses.size();
	buses.resize(count);
	bus_by_name.clear();
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver) {
		driver->set_sample_bus_count(count);
	}
	for (int i = 0; i < count; i++) {
		const AudioBusLayout::Bus &source = p_bus_layout->buses[i];
		Bus *bus = memnew(Bus);
		if (i > 0) {
			bus->name = source.name;
			bus->send = source.send;
			if (driver) {
				driver->set_sample_bus_send(i, bus->send);
			}
		} else {
			bus->name = "Master";
		}
		bus->solo = source.solo;
		bus->mute = source.mute;
		bus->bypass = source.bypass;
		bus->volume_db = source.volume_db;
		if (driver) {
			driver->set_sample_bus_solo(i, bus->solo);
			driver->set_sample_bus_mute(i, bus->mute);
			driver->set_sample_bus_volume_db(i, bus->volume_db);
		}
		for (const AudioBusLayout::Effect &slot : source.effects) {
			if (slot.effect.is_valid()) {
				Bus::Effect entry;
				entry.effect = slot.effect;
				entry.enabled = slot.enabled;
				bus->effects.push_back(entry);
			}
		}
		bus_by_name[bus->name] = bus;
		buses.write[i] = bus;
		bus->channels.resize(channel_count);
		for (int k = 0; k < channel_count; k++) {
			bus->channels.write[k].buffer.resize(buffer_size);
		}
		rebuild_bus_effects(i);
	}
	unlock();
}

Ref<AudioBusLayout> AudioServer::generate_bus_layout() const {
	Ref<AudioBusLayout> layout = Ref<AudioBusLayout>::instantiate();
	layout->buses.resize(buses.size());
	for (int i = 0; i < buses.size(); i++) {
		AudioBusLayout::Bus &target = layout->buses.write[i];
		target.name = buses[i]->name;
		target.send = buses[i]->send;
		target.mute = buses[i]->mute;
		target.solo = buses[i]->solo;
		target.bypass = buses[i]->bypass;
		target.volume_db = buses[i]->volume_db;
		for (const Bus::Effect &entry : buses[i]->effects) {
			AudioBusLayout::Effect slot;
			slot.effect = entry.effect;
			slot.enabled = entry.enabled;
			target.effects.push_back(slot);
		}
	}
	return layout;
}
