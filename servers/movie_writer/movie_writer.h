#pragma once

// MovieWriter records the running game as a movie: one image per main-loop
// iteration at a fixed frame rate, each with the block of audio that belongs
// to it. This class keeps the registry of writers, fits the captured image
// to the movie size, sums the timings and prints the report; the output
// format comes from a subclass (or a script or extension through the hooks).

#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/templates/vector.h"
#include "servers/audio/audio_server.h"

class Image;

class MovieWriter : public Object {
	VNCLASS(MovieWriter, Object);

public:
	static constexpr uint32_t MAX_WRITERS = 8;

private:
	static uint32_t writer_count;
	static MovieWriter *writers[MAX_WRITERS];

	uint64_t fps = 0;
	uint64_t mix_rate = 0;
	uint32_t channel_count = 0;
	Vector2i movie_size;
	float cpu_render_time = 0.0f; // milliseconds
	float gpu_render_time = 0.0f; // milliseconds
	uint64_t encoding_time = 0;   // microseconds
	String application_name;
	Vector<int32_t> mix_buffer;

	// The image of the main window's viewport; null while nothing renders it.
	Ref<Image> _capture_main_viewport();

protected:
	VNVIRTUAL_REQUIRED_CONST(_get_audio_mix_rate, uint32_t());
	VNVIRTUAL_REQUIRED_CONST(_get_audio_speaker_mode, AudioServer::SpeakerMode());
	VNVIRTUAL_REQUIRED_CONST(_handles_file, bool(const String &));
	VNVIRTUAL_REQUIRED_CONST(_get_supported_extensions, Vector<String>());
	VNVIRTUAL_REQUIRED(_write_begin, Error(const Size2i &, uint32_t, const String &));
	VNVIRTUAL_REQUIRED(_write_frame, Error(const Ref<Image> &, const void *));
	VNVIRTUAL_REQUIRED(_write_end, void());

	virtual uint32_t get_audio_mix_rate() const;
	virtual AudioServer::SpeakerMode get_audio_speaker_mode() const;
	virtual Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	virtual Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data);
	virtual void write_end();

	static void _bind_methods();

public:
	virtual bool handles_file(const String &p_path) const;
	virtual void get_supported_extensions(List<String> *r_extensions) const;

	static void add_writer(MovieWriter *p_writer);
	// The last registered writer that handles the path, null when none does.
	static MovieWriter *writer_for_path(const String &p_path);
	static uint32_t get_writer_count() { return writer_count; }

	void begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	void capture_frame();
	// Fits the image to the movie size, mixes one frame's audio and writes both.
	void record_frame(const Ref<Image> &p_image);
	void finish();

	// "hh:mm:ss:ff" of the frames drawn so far at the recording rate.
	String get_movie_time_text() const;
	// The image cropped to the movie's aspect ratio (middle part) and scaled
	// to the movie size; unchanged when it already has that size.
	static void fit_to_movie_size(const Ref<Image> &p_image, const Size2i &p_movie_size);
	// Audio frames per movie frame; the remainder is dropped each frame.
	uint64_t get_audio_frames_per_frame() const { return fps == 0 ? 0 : mix_rate / fps; }
	uint32_t get_channel_count() const { return channel_count; }
	const Vector<int32_t> &get_mix_buffer() const { return mix_buffer; }

	// Channels per audio frame of a speaker layout; any other value is stereo.
	static uint32_t channel_count_for(AudioServer::SpeakerMode p_mode);
	// Defines the editor/movie_writer/ settings with their defaults.
	static void define_settings();

	// A writer deleted while registered leaves the registry with it.
	~MovieWriter() override;
};
