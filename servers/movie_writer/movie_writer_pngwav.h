#pragma once

// The built-in writer for movie paths ending in ".png": every frame becomes
// a numbered PNG file and the soundtrack one 32-bit PCM WAV file beside them.

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

class MovieWriterPNGWAV : public MovieWriter {
	VNCLASS(MovieWriterPNGWAV, MovieWriter);

	uint32_t mix_rate = 48000;
	AudioServer::SpeakerMode speaker_mode = AudioServer::SPEAKER_MODE_STEREO;
	String base_path;
	uint32_t frame_count = 0;
	uint32_t fps = 0;
	uint32_t audio_block_size = 0; // WAV bytes per movie frame
	Ref<FileAccess> f_wav;
	uint32_t data_size_position = 0;

	String _frame_file(uint32_t p_frame) const;

protected:
	uint32_t get_audio_mix_rate() const override;
	AudioServer::SpeakerMode get_audio_speaker_mode() const override;
	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;

public:
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	MovieWriterPNGWAV();
};
