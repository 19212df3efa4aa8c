#include "servers/audio/audio_driver.h"

#include "core/config/project_settings.h"
#include "core/object/property_info.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/templates/singleton_slot.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

AudioDriver *AudioDriver::singleton = nullptr;

AudioDriver::~AudioDriver() {
	singleton_clear(singleton, this);
}

void AudioDriver::mix_block(int p_frames, int32_t *p_buffer) {
	last_mix_frames = p_frames;
	if (OS::get_singleton()) {
		last_mix_time_usec = OS::get_singleton()->get_ticks_usec();
	}
	if (AudioServer::get_singleton()) {
		AudioServer::get_singleton()->_driver_process(p_frames, p_buffer);
	}
}

void AudioDriver::input_buffer_setup(int p_frames) {
	// Four capture periods of stereo frames.
	input_buffer.resize(p_frames * 8);
	input_buffer.fill(0);
	input_position = 0;
	input_filled = 0;
}

void AudioDriver::input_buffer_write(int32_t p_sample) {
	if ((int)input_position < input_buffer.size()) {
		input_buffer.write[input_position++] = p_sample;
		if ((int)input_position >= input_buffer.size()) {
			input_position = 0;
		}
		if ((int)input_filled < input_buffer.size()) {
			input_filled++;
		}
	} else {
		WARN_PRINT("input_buffer_write: Invalid input_position=" + String::itos(input_position) + " input_buffer.size()=" + String::itos(input_buffer.size()));
	}
}

int AudioDriver::_get_configured_mix_rate() {
	static const char *setting = "audio/driver/mix_rate";
	const int fallback = 44100;
	if (!ProjectSettings::get_singleton()) {
		return fallback;
	}
	const Variant value = GLOBAL_GET(setting);
	int rate = 0;
	switch (value.get_type()) {
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
		rate = int(value);
		break;
	case Variant::STRING:
		rate = String(value).to_int();
		break;
	default:
		break;
	}
	if (rate < 1) {
		WARN_PRINT("Invalid mix rate of " + String::itos(rate) + ", consider reassigning setting '" + String(setting) + "'. \nDefaulting mix rate to value " + String::itos(fallback) + ".");
		return fallback;
	}
	return rate;
}

// A driver without device selection offers the one default device.
static PackedStringArray default_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

PackedStringArray AudioDriver::get_output_device_list() {
	return default_device_list();
}

String AudioDriver::get_output_device() {
	return "Default";
}

PackedStringArray AudioDriver::get_input_device_list() {
	return default_device_list();
}

String AudioDriver::get_input_device() {
	return "Default";
}

int AudioDriver::total_channels_for_speaker_mode(SpeakerMode p_mode) {
	switch (p_mode) {
	case SPEAKER_SURROUND_31:
		return 4;
	case SPEAKER_SURROUND_51:
		return 6;
	case SPEAKER_SURROUND_71:
		return 8;
	default:
		return 2;
	}
}

AudioDriver::SpeakerMode AudioDriver::speaker_mode_for_total_channels(int p_channels) {
	switch (p_channels) {
	case 4:
		return SPEAKER_SURROUND_31;
	case 6:
		return SPEAKER_SURROUND_51;
	case 8:
		return SPEAKER_SURROUND_71;
	default:
		return SPEAKER_MODE_STEREO;
	}
}

// Constructed before any start-up code runs, destroyed at exit.
static AudioDriverDummy fallback_driver;

AudioDriver *AudioDriverManager::drivers[MAX_DRIVERS] = {&fallback_driver};
int AudioDriverManager::driver_count = 1;

AudioDriverDummy *AudioDriverManager::get_fallback_driver() {
	return &fallback_driver;
}

void AudioDriverManager::add_driver(AudioDriver *p_driver) {
	ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
	// The fallback driver moves up so it stays last.
	drivers[driver_count - 1] = p_driver;
	drivers[driver_count] = &fallback_driver;
	driver_count++;
}

void AudioDriverManager::initialize(int p_driver) {
	if (ProjectSettings::get_singleton()) {
		GLOBAL_DEF_RST("audio/driver/enable_input", false);
		define_setting(PropertyInfo(Variant::INT, "audio/driver/mix_rate", PROPERTY_HINT_RANGE, "11025,192000,1,or_greater,suffix:Hz"), 44100, true);
		define_setting(PropertyInfo(Variant::INT, "audio/driver/mix_rate.web", PROPERTY_HINT_RANGE, "0,192000,1,or_greater,suffix:Hz"), 0, true);
	}

	int failed = -1;
	if (p_driver >= 0 && p_driver < driver_count) {
		if (drivers[p_driver]->init() == OK) {
			AudioDriver::singleton = drivers[p_driver];
			return;
		}
		failed = p_driver;
	}
	for (int i = 0; i < driver_count; i++) {
		if (i == failed) {
			continue;
		}
		if (drivers[i]->init() == OK) {
			AudioDriver::singleton = drivers[i];
			break;
		}
	}
	if (driver_count > 1 && AudioDriver::singleton && String(AudioDriver::singleton->get_name()) == "Dummy") {
		WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
	}
}

void AudioDriverManager::make_current(AudioDriver *p_driver) {
	AudioDriver::singleton = p_driver;
}

AudioDriver *AudioDriverManager::get_driver(int p_driver) {
	ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
	return drivers[p_driver];
}

void AudioDriver::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	if (p_playback.is_null()) {
		WARN_PRINT_ED("Trying to play a null sample playback from a driver that don't support sample playback.");
	} else if (p_playback->stream.is_valid()) {
		WARN_PRINT_ED(vformat("Trying to play stream (%s) as a sample (%s), but the driver doesn't support sample playback.", uint64_t(p_playback->get_instance_id()), uint64_t(p_playback->stream->get_instance_id())));
	} else {
		WARN_PRINT_ED(vformat("Trying to play stream (%s) as a null sample, but the driver doesn't support sample playback.", uint64_t(p_playback->get_instance_id())));
	}
}
