#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

uint32_t MovieWriter::writer_count = 0;
MovieWriter *MovieWriter::writers[MovieWriter::MAX_WRITERS] = {};

// --- The registry.

void MovieWriter::add_writer(MovieWriter *p_writer) {
	ERR_FAIL_NULL(p_writer);
	ERR_FAIL_COND(writer_count == MAX_WRITERS);
	writers[writer_count++] = p_writer;
}

MovieWriter *MovieWriter::writer_for_path(const String &p_path) {
	// Later writers win: an extension can take over a built-in format.
	for (int i = int(writer_count) - 1; i >= 0; i--) {
		if (writers[i]->handles_file(p_path)) {
			return writers[i];
		}
	}
	return nullptr;
}

MovieWriter::~MovieWriter() {
	for (uint32_t i = 0; i < writer_count; i++) {
		if (writers[i] == this) {
			for (uint32_t j = i + 1; j < writer_count; j++) {
				writers[j - 1] = writers[j];
			}
			writers[--writer_count] = nullptr;
			break;
		}
	}
}

// --- Operations a format provides; here they ask the script or extension.

uint32_t MovieWriter::get_audio_mix_rate() const {
	uint32_t rate = 48000;
	_vnvirtual__get_audio_mix_rate_call(rate);
	return rate;
}

AudioServer::SpeakerMode MovieWriter::get_audio_speaker_mode() const {
	AudioServer::SpeakerMode mode = AudioServer::SPEAKER_MODE_STEREO;
	_vnvirtual__get_audio_speaker_mode_call(mode);
	return mode;
}

bool MovieWriter::handles_file(const String &p_path) const {
	bool handles = false;
	_vnvirtual__handles_file_call(p_path, handles);
	return handles;
}

void MovieWriter::get_supported_extensions(List<String> *r_extensions) const {
	Vector<String> extensions;
	if (_vnvirtual__get_supported_extensions_call(extensions)) {
		for (const String &extension : extensions) {
			r_extensions->push_back(extension);
		}
	}
}

Error MovieWriter::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	Error err = ERR_UNCONFIGURED;
	_vnvirtual__write_begin_call(p_movie_size, p_fps, p_base_path, err);
	return err;
}

Error MovieWriter::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	Error err = ERR_UNCONFIGURED;
	_vnvirtual__write_frame_call(p_image, static_cast<const void *>(p_audio_data), err);
	return err;
}

void MovieWriter::write_end() {
	_vnvirtual__write_end_call();
}

uint32_t MovieWriter::channel_count_for(AudioServer::SpeakerMode p_mode) {
	switch (p_mode) {
	case AudioServer::SPEAKER_SURROUND_31:
		return 4;
	case AudioServer::SPEAKER_SURROUND_51:
		return 6;
	case AudioServer::SPEAKER_SURROUND_71:
		return 8;
	default:
		return 2;
	}
}

// --- Recording.

void MovieWriter::begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	application_name = settings != nullptr ? String(settings->get_setting_with_override("application/config/name")) : String();
	movie_size = p_movie_size;
	print_line(vformat(U"Movie Maker mode enabled, recording movie in %s×%s @ %d FPS...", movie_size.x, movie_size.y, p_fps));

	String directory = p_base_path.get_base_dir();
	if (!directory.is_absolute_path()) {
		directory = "res://" + directory;
	}
	Ref<DirAccess> dir = DirAccess::open(directory);
	if (dir.is_valid()) {
		const uint64_t space_left = dir->get_space_left();
		if (space_left < 10737418240ULL) {
			WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie recording if the disk runs out of available space.", String::humanize_size(space_left)));
		}
	}

	cpu_render_time = 0.0f;
	gpu_render_time = 0.0f;
	encoding_time = 0;
	mix_rate = get_audio_mix_rate();
	const AudioServer::SpeakerMode speaker_mode = get_audio_speaker_mode();
	fps = p_fps;
	if (fps == 0 ? mix_rate != 0 : mix_rate % fps != 0) {
		WARN_PRINT("MovieWriter's audio mix rate (" + String::num_int64(int64_t(mix_rate)) + ") can not be divided by the recording FPS (" + String::num_int64(int64_t(fps)) + "). Audio may go out of sync over time.");
	}
	channel_count = channel_count_for(speaker_mode);
	mix_buffer.resize(fps == 0 ? 0 : int64_t(mix_rate * channel_count / fps));
	write_begin(movie_size, uint32_t(fps), p_base_path);
}

static String two_digits(int64_t p_value) {
	return String::num_int64(p_value).pad_zeros(2);
}

String MovieWriter::get_movie_time_text() const {
	const uint64_t frames = Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_frames_drawn() : 0;
	const int32_t seconds = fps == 0 ? 0 : int32_t(frames / fps);
	const int64_t frame = int64_t(frames) - int64_t(seconds) * int64_t(fps);
	return vformat("%s:%s:%s:%s", two_digits(seconds / 3600), two_digits((seconds % 3600) / 60), two_digits(seconds % 60), two_digits(frame));
}

void MovieWriter::fit_to_movie_size(const Ref<Image> &p_image, const Size2i &p_movie_size) {
	ERR_FAIL_COND(p_image.is_null());
	if (p_image->get_width() == p_movie_size.x && p_image->get_height() == p_movie_size.y) {
		return;
	}
	ERR_FAIL_COND(p_movie_size.x <= 0 || p_movie_size.y <= 0 || p_image->get_width() <= 0 || p_image->get_height() <= 0);
	const float image_aspect = float(p_image->get_width()) / float(p_image->get_height());
	const float movie_aspect = float(p_movie_size.x) / float(p_movie_size.y);
	if (image_aspect > movie_aspect) {
		const int new_width = int(movie_aspect * float(p_image->get_height()));
		p_image->crop_from_point((p_image->get_width() - new_width) / 2, 0, new_width, p_image->get_height());
	} else if (image_aspect < movie_aspect) {
		const int new_height = int(float(p_image->get_width()) / movie_aspect);
		p_image->crop_from_point(0, (p_image->get_height() - new_height) / 2, p_image->get_width(), new_height);
	}
	p_image->resize(p_movie_size.x, p_movie_size.y, Image::INTERPOLATE_BILINEAR);
}

Ref<Image> MovieWriter::_capture_main_viewport() {
	// The rendering server's main viewport texture is read here once it exists.
	return Ref<Image>();
}

void MovieWriter::capture_frame() {
	const Ref<Image> image = _capture_main_viewport();
	// Writers expect an image with every frame: without one the frame is skipped.
	if (image.is_null()) {
		return;
	}
	record_frame(image);
}

void MovieWriter::record_frame(const Ref<Image> &p_image) {
	ERR_FAIL_COND(p_image.is_null());
	fit_to_movie_size(p_image, movie_size);
	// The audio block stays as mixed last; the dummy audio driver fills it
	// one frame at a time when it runs.
	const uint64_t start = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_usec() : 0;
	write_frame(p_image, mix_buffer.ptr());
	if (OS::get_singleton() != nullptr) {
		encoding_time += OS::get_singleton()->get_ticks_usec() - start;
	}
}

void MovieWriter::finish() {
	OS *os = OS::get_singleton();
	const uint64_t start = os != nullptr ? os->get_ticks_usec() : 0;
	write_end();
	if (os != nullptr) {
		encoding_time += os->get_ticks_usec() - start;
	}
	const String rule = String("-").repeat(80);
	print_line(rule);

	String movie_path = Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_write_movie_path() : String();
	if (movie_path.is_relative_path() && ProjectSettings::get_singleton() != nullptr) {
		movie_path = ProjectSettings::get_singleton()->globalize_path("res://").path_join(movie_path);
	}
	print_line(vformat("Done recording movie at path: %s", movie_path));

	const String movie_time = get_movie_time_text();
	const int64_t real_seconds = os != nullptr ? int64_t(os->get_ticks_usec() / 1000000) : 0;
	const String real_time = vformat("%s:%s:%s", two_digits(real_seconds / 3600), two_digits((real_seconds % 3600) / 60), two_digits(real_seconds % 60));
	const uint64_t frames = Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_frames_drawn() : 0;
	const int64_t movie_seconds = fps == 0 ? 0 : int64_t(int32_t(frames / fps));
	const float speed = float(MAX(int64_t(1), movie_seconds)) / float(MAX(int64_t(1), real_seconds)) * 100.0f;
	print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", int64_t(frames), int64_t(fps), movie_time, real_time, int64_t(speed)));
	print_line(vformat("CPU render time: %.2f seconds (average: %.2f ms/frame)", cpu_render_time / 1000.0f, cpu_render_time / float(frames)));
	print_line(vformat("GPU render time: %.2f seconds (average: %.2f ms/frame)", gpu_render_time / 1000.0f, gpu_render_time / float(frames)));
	print_line(vformat("Encoding time: %.2f seconds (average: %.2f ms/frame)", float(encoding_time) / 1000000.0f, float(encoding_time) / 1000.0f / float(frames)));
	print_line(rule);
}

// --- Registration.

void MovieWriter::define_settings() {
	struct Setting {
		const char *name;
		Variant value;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		bool basic;
	};
	const Setting settings[] = {
	    {"editor/movie_writer/mix_rate", 48000, Variant::INT, PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz", false},
	    {"editor/movie_writer/speaker_mode", 0, Variant::INT, PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1", false},
	    {"editor/movie_writer/video_quality", 0.75, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,1.0,0.01", false},
	    {"editor/movie_writer/audio_bit_depth", 16, Variant::INT, PROPERTY_HINT_ENUM, "16:16,32:32", false},
	    {"editor/movie_writer/ogv/audio_quality", 0.5, Variant::FLOAT, PROPERTY_HINT_RANGE, "-0.1,1.0,0.01", false},
	    {"editor/movie_writer/ogv/encoding_speed", 4, Variant::INT, PROPERTY_HINT_ENUM, "Fastest (Lowest Efficiency):4,Fast (Low Efficiency):3,Slow (High Efficiency):2,Slowest (Highest Efficiency):1", false},
	    {"editor/movie_writer/ogv/keyframe_interval", 64, Variant::INT, PROPERTY_HINT_RANGE, "1,1024,1", false},
	    {"editor/movie_writer/movie_file", String(), Variant::STRING, PROPERTY_HINT_NONE, nullptr, true},
	    {"editor/movie_writer/disable_vsync", false, Variant::BOOL, PROPERTY_HINT_NONE, nullptr, true},
	    {"editor/movie_writer/fps", 60, Variant::INT, PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS", true},
	};
	ProjectSettings *project = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(project);
	for (const Setting &setting : settings) {
		define_setting(setting.name, setting.value, false, false, setting.basic, false);
		if (setting.hint_string != nullptr) {
			project->set_custom_property_info(PropertyInfo(setting.type, setting.name, setting.hint, setting.hint_string));
		}
	}
}

void MovieWriter::_bind_methods() {
	ClassDB::bind_static_method<MovieWriter>(D_METHOD("add_writer", "writer"), &MovieWriter::add_writer);
	const StringName self = get_class_static();
	ClassDB::add_virtual_method(self, VirtualHook<uint32_t()>::method_info("_get_audio_mix_rate", true, true));
	ClassDB::add_virtual_method(self, VirtualHook<AudioServer::SpeakerMode()>::method_info("_get_audio_speaker_mode", true, true));
	ClassDB::add_virtual_method(self, VirtualHook<bool(const String &)>::method_info("_handles_file", true, true), true, Vector<String>{"path"});
	ClassDB::add_virtual_method(self, VirtualHook<Vector<String>()>::method_info("_get_supported_extensions", true, true));
	ClassDB::add_virtual_method(self, VirtualHook<Error(const Size2i &, uint32_t, const String &)>::method_info("_write_begin", false, true), true, Vector<String>{"movie_size", "fps", "base_path"});
	ClassDB::add_virtual_method(self, VirtualHook<Error(const Ref<Image> &, const void *)>::method_info("_write_frame", false, true), true, Vector<String>{"frame_image", "audio_frame_block"});
	ClassDB::add_virtual_method(self, VirtualHook<void()>::method_info("_write_end", false, true));
	if (ProjectSettings::get_singleton() != nullptr) {
		define_settings();
	}
}
