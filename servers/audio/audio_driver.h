#pragma once

// The audio back ends: the driver base every device driver derives from, and
// the manager that keeps the registered drivers and picks the one that runs,
// falling back to the dummy driver.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "servers/audio/audio_frame.h"
#include "servers/audio/audio_speaker_mode.h"

class StringName;
class AudioDriverDummy;
class AudioStream;
class AudioSample;
class AudioSamplePlayback;

class AudioDriver {
public:
	typedef AudioSpeakerMode SpeakerMode;

private:
	static AudioDriver *singleton;
	friend class AudioDriverManager;

	uint64_t last_mix_time_usec = 0;
	uint64_t last_mix_frames = 0;

protected:
	// Captured samples, interleaved left and right, each in the upper bits of
	// its 32-bit slot. Written and read under the driver's lock.
	Vector<int32_t> input_buffer;
	uint32_t input_position = 0;
	uint32_t input_filled = 0;

	// Runs one block of the server's mix; a driver calls it under its lock.
	void mix_block(int p_frames, int32_t *p_buffer);
	void input_buffer_setup(int p_frames);
	void input_buffer_write(int32_t p_sample);
	int _get_configured_mix_rate();

public:
	static AudioDriver *get_singleton() { return singleton; }

	uint64_t get_last_mix_time_usec() const { return last_mix_time_usec; }
	uint64_t get_last_mix_frames() const { return last_mix_frames; }
	const Vector<int32_t> &get_input_buffer() const { return input_buffer; }
	uint32_t get_input_position() const { return input_position; }
	uint32_t get_input_size() const { return input_filled; }

	virtual const char *get_name() const = 0;
	virtual Error init() = 0;
	virtual void start() = 0;
	virtual int get_mix_rate() const = 0;
	virtual int get_input_mix_rate() const { return get_mix_rate(); }
	virtual SpeakerMode get_speaker_mode() const = 0;
	virtual float get_latency() { return 0.0f; }
	virtual void lock() = 0;
	virtual void unlock() = 0;
	virtual void finish() = 0;

	virtual PackedStringArray get_output_device_list();
	virtual String get_output_device();
	virtual void set_output_device(const String & /*p_name*/) {}

	virtual Error input_start() { return FAILED; }
	virtual Error input_stop() { return FAILED; }
	virtual PackedStringArray get_input_device_list();
	virtual String get_input_device();
	virtual void set_input_device(const String & /*p_name*/) {}

	// Samples played by the driver itself; a driver that cannot play samples
	// keeps these answers.
	virtual bool is_stream_registered_as_sample(const Ref<AudioStream> & /*p_stream*/) const { return false; }
	virtual void register_sample(const Ref<AudioSample> & /*p_sample*/) {}
	virtual void unregister_sample(const Ref<AudioSample> & /*p_sample*/) {}
	virtual void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	virtual void stop_sample_playback(const Ref<AudioSamplePlayback> & /*p_playback*/) {}
	virtual void set_sample_playback_pause(const Ref<AudioSamplePlayback> & /*p_playback*/, bool /*p_paused*/) {}
	virtual bool is_sample_playback_active(const Ref<AudioSamplePlayback> & /*p_playback*/) { return false; }
	virtual double get_sample_playback_position(const Ref<AudioSamplePlayback> & /*p_playback*/) { return 0.0; }
	virtual void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> & /*p_playback*/, float /*p_pitch_scale*/) {}
	virtual void set_sample_playback_bus_volumes_linear(const Ref<AudioSamplePlayback> & /*p_playback*/, const HashMap<StringName, Vector<AudioFrame>> & /*p_bus_volumes*/) {}

	// The bus list mirrored for a driver that plays samples itself.
	virtual void set_sample_bus_count(int /*p_count*/) {}
	virtual void remove_sample_bus(int /*p_bus*/) {}
	virtual void add_sample_bus(int /*p_at_pos = -1*/) {}
	virtual void move_sample_bus(int /*p_bus*/, int /*p_to_pos*/) {}
	virtual void set_sample_bus_send(int /*p_bus*/, const StringName & /*p_send*/) {}
	virtual void set_sample_bus_volume_db(int /*p_bus*/, float /*p_volume_db*/) {}
	virtual void set_sample_bus_solo(int /*p_bus*/, bool /*p_enable*/) {}
	virtual void set_sample_bus_mute(int /*p_bus*/, bool /*p_enable*/) {}

	static int total_channels_for_speaker_mode(SpeakerMode p_mode);
	static SpeakerMode speaker_mode_for_total_channels(int p_channels);

	AudioDriver() = default;
	AudioDriver(const AudioDriver &) = delete;
	AudioDriver &operator=(const AudioDriver &) = delete;
	virtual ~AudioDriver();
};

class AudioDriverManager {
public:
	enum {
		MAX_DRIVERS = 10,
	};

private:
	static AudioDriver *drivers[MAX_DRIVERS];
	static int driver_count;

public:
	static void add_driver(AudioDriver *p_driver);
	static void initialize(int p_driver);
	static AudioDriver *get_driver(int p_driver);
	// Makes an already initialised driver the current one, for code that
	// drives a driver by hand (the movie writer, tests).
	static void make_current(AudioDriver *p_driver);
	static int get_driver_count() { return driver_count; }
	// The last resort, always the last entry of the table.
	static AudioDriverDummy *get_fallback_driver();
};
