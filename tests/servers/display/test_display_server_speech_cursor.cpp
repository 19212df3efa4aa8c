#include "servers/display/display_server.h"

#include "core/io/image.h"
#include "core/object/message_queue.h"
#include "core/variant/typed_array.h"
#include "scene/resources/texture.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/servers/display/recording_callable.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_display_server {

class SpeakingDisplayServer : public MinimalDisplayServer {
public:
	TypedArray<Dictionary> voices;
	TypedArray<Dictionary> tts_get_voices() const override { return voices; }
};

static Dictionary voice(const Variant &p_id, const Variant &p_language) {
	Dictionary d;
	if (p_id.get_type() != Variant::NIL) {
		d["id"] = p_id;
	}
	if (p_language.get_type() != Variant::NIL) {
		d["language"] = p_language;
	}
	return d;
}

TEST(DisplayServerSpeechTest, VoicesForALanguageMatchByPrefixInOrder) {
	SpeakingDisplayServer server;
	server.voices.push_back(voice("us", "en_US"));
	server.voices.push_back(voice("gb", "en_GB"));
	server.voices.push_back(voice("de", "de_DE"));
	server.voices.push_back(voice(Variant(), "en_AU")); // no id: never listed
	server.voices.push_back(voice("none", Variant()));  // no language: never listed
	const struct {
		const char *language;
		std::vector<String> ids;
	} cases[] = {
	    {"en", {"us", "gb"}},
	    {"en_US", {"us"}},
	    {"", {"us", "gb", "de"}},
	    {"EN", {}},
	    {"fr", {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.language);
		EXPECT_EQ(to_std(server.tts_get_voices_for_language(c.language)), c.ids);
	}
}

TEST(DisplayServerSpeechTest, VoicesForALanguageOnAServerWithoutSpeechReportOnce) {
	MinimalDisplayServer server;
	ErrorCapture capture;
	EXPECT_TRUE(server.tts_get_voices_for_language("en").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "TTS is not supported by this display server.");
}

TEST(DisplayServerSpeechTest, UtteranceEventsRunTheirCallbackDeferred) {
	MessageQueue queue;
	MinimalDisplayServer server;
	auto ended = std::make_shared<CallLog>();
	auto boundary = std::make_shared<CallLog>();
	server.tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, recording_callable(ended));
	server.tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, recording_callable(boundary));

	ErrorCapture capture;
	server.tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 7, 0);
	server.tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, 7, 12);
	server.tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 8, 0); // no callback: nothing
	EXPECT_TRUE(ended->empty());
	EXPECT_TRUE(boundary->empty());
	queue.flush();
	ASSERT_EQ(ended->size(), 1u);
	EXPECT_EQ((*ended)[0], std::vector<Variant>{Variant(7)});
	ASSERT_EQ(boundary->size(), 1u);
	EXPECT_EQ((*boundary)[0], (std::vector<Variant>{Variant(12), Variant(7)}));
	EXPECT_EQ(capture.count(), 0u);

	// An empty callable clears the entry.
	server.tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, Callable());
	server.tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 9, 0);
	queue.flush();
	EXPECT_EQ(ended->size(), 1u);
}

TEST(DisplayServerSpeechTest, EventsOutsideTheRangeAreRefusedAndChangeNothing) {
	MessageQueue queue;
	MinimalDisplayServer server;
	auto log = std::make_shared<CallLog>();
	server.tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_STARTED, recording_callable(log));
	ErrorCapture capture;
	for (int event : {-1, 4}) {
		server.tts_set_utterance_callback(DisplayServer::TTSUtteranceEvent(event), Callable());
		server.tts_post_utterance_event(DisplayServer::TTSUtteranceEvent(event), 1, 0);
	}
	ASSERT_EQ(capture.count(), 4u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_NE(report.error.find("Index p_event = "), std::string::npos) << report.error;
		EXPECT_NE(report.error.find("DisplayServer::TTS_UTTERANCE_MAX"), std::string::npos) << report.error;
	}
	server.tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 5, 0);
	queue.flush();
	ASSERT_EQ(log->size(), 1u); // the started callback survived
}

class CursorServer : public MinimalDisplayServer {
public:
	using DisplayServer::_get_cursor_image_from_resource;
};

class ImageTexture2D : public Texture2D {
public:
	Ref<Image> image;
	Ref<Image> get_image() const override { return image; }
};

// References do not convert to their base class on their own.
template <typename T>
static Ref<Resource> as_resource(const Ref<T> &p_ref) {
	Ref<Resource> resource;
	resource.reference_ptr(p_ref.ptr());
	return resource;
}

static void fake_bc_decompress(Image *p_image) {
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8);
}

TEST(DisplayServerCursorTest, CursorImagesAreCheckedInOrder) {
	const Ref<Image> small = Image::create_empty(32, 32, false, Image::FORMAT_RGBA8);
	const Ref<Image> wide = Image::create_empty(257, 16, false, Image::FORMAT_RGBA8);
	const Ref<Image> square = Image::create_empty(256, 256, false, Image::FORMAT_RGBA8);
	Ref<ImageTexture2D> texture;
	texture = decltype(texture)::instantiate();
	texture->image = small;
	Ref<ImageTexture2D> empty_texture;
	empty_texture = decltype(empty_texture)::instantiate();
	Ref<Resource> other;
	other = decltype(other)::instantiate();

	const char *hotspot_low = "Condition \"p_hotspot.x < 0 || p_hotspot.y < 0\" is true. Returning: image";
	const char *no_image = "Condition \"image.is_null()\" is true. Returning: image";
	const char *hotspot_high = "Condition \"p_hotspot.x > image_size.width || p_hotspot.y > image_size.height\" is true. Returning: image";
	const char *too_big = "Condition \"image_size.width > 256 || image_size.height > 256\" is true. Returning: image";
	const struct {
		const char *name;
		Ref<Resource> cursor;
		Vector2 hotspot;
		const char *error;
		const char *message;
		Ref<Image> expected;
	} cases[] = {
	    {"negative hotspot", as_resource(small), Vector2(-1, 0), hotspot_low, "Hotspot outside cursor image.", Ref<Image>()},
	    {"neither texture nor image", other, Vector2(), no_image, "", Ref<Image>()},
	    {"null resource", Ref<Resource>(), Vector2(), no_image, "", Ref<Image>()},
	    {"texture without pixels", as_resource(empty_texture), Vector2(), no_image, "", Ref<Image>()},
	    {"hotspot on the far corner", as_resource(small), Vector2(32, 32), nullptr, nullptr, small},
	    {"hotspot beyond the edge", as_resource(small), Vector2(33, 0), hotspot_high, "Hotspot outside cursor image.", small},
	    {"too wide", as_resource(wide), Vector2(), too_big, "Cursor image too big. Max supported size is 256x256.", wide},
	    {"too wide, hotspot outside: only the hotspot", as_resource(wide), Vector2(300, 0), hotspot_high, "Hotspot outside cursor image.", wide},
	    {"largest size", as_resource(square), Vector2(), nullptr, nullptr, square},
	    {"texture", as_resource(texture), Vector2(1, 1), nullptr, nullptr, small},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const Ref<Image> result = CursorServer::_get_cursor_image_from_resource(c.cursor, c.hotspot);
		EXPECT_EQ(result.ptr(), c.expected.ptr());
		if (c.error == nullptr) {
			EXPECT_EQ(capture.count(), 0u);
			continue;
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(capture.reports[0].function, "_get_cursor_image_from_resource");
		EXPECT_EQ(capture.reports[0].file, "servers/display/display_server.cpp");
	}
}

TEST(DisplayServerCursorTest, CompressedCursorsAreDecompressedCopies) {
	const Ref<Image> compressed = Image::create_empty(16, 16, false, Image::FORMAT_DXT5);
	Image::DecompressFunc saved = Image::_image_decompress_bc_func;
	Image::_image_decompress_bc_func = nullptr;
	{
		ErrorCapture capture;
		EXPECT_TRUE(CursorServer::_get_cursor_image_from_resource(as_resource(compressed), Vector2()).is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"err != OK\" is true. Returning: Ref<Image>()");
		EXPECT_EQ(capture.reports[0].message, "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock.");
	}
	Image::_image_decompress_bc_func = &fake_bc_decompress;
	const Ref<Image> result = CursorServer::_get_cursor_image_from_resource(as_resource(compressed), Vector2());
	Image::_image_decompress_bc_func = saved;
	ASSERT_TRUE(result.is_valid());
	EXPECT_NE(result.ptr(), compressed.ptr());
	EXPECT_EQ(result->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT5); // the caller's image is untouched
}

} // namespace test_display_server
