#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/image.h"

MovieWriterPNGWAV::MovieWriterPNGWAV() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		mix_rate = uint32_t(int64_t(settings->get_setting_with_override("editor/movie_writer/mix_rate")));
		speaker_mode = AudioServer::SpeakerMode(int(settings->get_setting_with_override("editor/movie_writer/speaker_mode")));
	}
}

uint32_t MovieWriterPNGWAV::get_audio_mix_rate() const {
	return mix_rate;
}

AudioServer::SpeakerMode MovieWriterPNGWAV::get_audio_speaker_mode() const {
	return speaker_mode;
}

bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("png");
}

String MovieWriterPNGWAV::_frame_file(uint32_t p_frame) const {
	return base_path + String::num_int64(p_frame).pad_zeros(8) + ".png";
}

Error MovieWriterPNGWAV::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	VN_UNUSED(p_movie_size);
	base_path = p_base_path.get_basename();
	if (!base_path.is_absolute_path()) {
		base_path = "res://" + base_path;
	}

	{
		Ref<DirAccess> d = DirAccess::open(base_path.get_base_dir());
		ERR_FAIL_COND_V(d.is_null(), FAILED);
		// Frames of an earlier recording under the same name would mix with
		// this one's: remove them, up to the first gap.
		const String file = base_path.get_file();
		for (uint32_t i = 0;; i++) {
			if (d->remove(file + String::num_int64(i).pad_zeros(8) + ".png") != OK) {
				break;
			}
		}
	}

	f_wav = FileAccess::open(base_path + ".wav", FileAccess::WRITE_READ);
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_CANT_OPEN);

	fps = p_fps;
	const uint32_t channels = channel_count_for(speaker_mode);
	f_wav->store_buffer(reinterpret_cast<const uint8_t *>("RIFF"), 4);
	f_wav->store_32(36); // the RIFF size until write_end knows the data size
	f_wav->store_buffer(reinterpret_cast<const uint8_t *>("WAVE"), 4);
	f_wav->store_buffer(reinterpret_cast<const uint8_t *>("fmt "), 4);
	f_wav->store_32(16);
	f_wav->store_16(1); // PCM
	f_wav->store_16(uint16_t(channels));
	f_wav->store_32(mix_rate);
	f_wav->store_32(mix_rate * channels * 4);
	f_wav->store_16(uint16_t(channels * 4));
	f_wav->store_16(32);
	f_wav->store_buffer(reinterpret_cast<const uint8_t *>("data"), 4);
	f_wav->store_32(0);

	audio_block_size = (fps == 0 ? 0 : mix_rate / fps) * channels * 4;
	data_size_position = uint32_t(f_wav->get_position());
	return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	const Vector<uint8_t> png = p_image->save_png_to_buffer();
	{
		Ref<FileAccess> fi = FileAccess::open(_frame_file(frame_count), FileAccess::WRITE);
		ERR_FAIL_COND_V(fi.is_null(), ERR_CANT_CREATE);
		fi->store_buffer(png.ptr(), uint64_t(png.size()));
	}
	if (audio_block_size > 0) {
		f_wav->store_buffer(reinterpret_cast<const uint8_t *>(p_audio_data), audio_block_size);
	}
	frame_count++;
	return OK;
}

void MovieWriterPNGWAV::write_end() {
	if (f_wav.is_null()) {
		return;
	}
	const uint32_t data_size = uint32_t(f_wav->get_position()) - data_size_position;
	f_wav->seek(4);
	f_wav->store_32(data_size + 36);
	f_wav->seek(40);
	f_wav->store_32(data_size);
}
