#include "servers/rendering/dummy/storage/texture_storage.h"

#include "core/io/image.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_dummy_texture_storage {

using RendererDummy::TextureStorage;

TEST(DummyTextureStorageTest, A2DTextureKeepsItsOwnCopyOfTheImage) {
	TextureStorage storage;
	EXPECT_EQ(TextureStorage::get_singleton(), &storage);
	Ref<Image> image = Image::create_empty(4, 2, false, Image::FORMAT_RGBA8);
	image->set_pixel(1, 1, Color(1, 0, 0, 1));
	RID texture = storage.texture_allocate();
	ASSERT_TRUE(texture.is_valid());
	EXPECT_TRUE(storage.texture_2d_get(texture).is_null());
	storage.texture_2d_initialize(texture, image);
	Ref<Image> stored = storage.texture_2d_get(texture);
	ASSERT_TRUE(stored.is_valid());
	EXPECT_NE(stored.ptr(), image.ptr());
	EXPECT_EQ(stored->get_width(), 4);
	EXPECT_EQ(stored->get_pixel(1, 1), Color(1, 0, 0, 1));
	// The caller's later edits stay with the caller; reads share one image.
	image->set_pixel(1, 1, Color(0, 1, 0, 1));
	EXPECT_EQ(storage.texture_2d_get(texture)->get_pixel(1, 1), Color(1, 0, 0, 1));
	EXPECT_EQ(storage.texture_2d_get(texture).ptr(), stored.ptr());
	EXPECT_EQ(storage.texture_get_format(texture), int(Image::FORMAT_MAX));
	EXPECT_EQ(int(Image::FORMAT_MAX), 47);
	storage.texture_free(texture);
}

TEST(DummyTextureStorageTest, RefusedCallsReportAndChangeNothing) {
	TextureStorage storage;
	RID texture = storage.texture_allocate();
	RID gone = storage.texture_allocate();
	storage.texture_free(gone);
	struct Case {
		const char *name;
		std::function<void()> call;
		const char *error;
	};
	const Case cases[] = {
	    {"null image", [&] { storage.texture_2d_initialize(texture, Ref<Image>()); }, "Condition \"p_image.is_null()\" is true."},
	    {"initialise a freed texture", [&] { storage.texture_2d_initialize(gone, Image::create_empty(1, 1, false, Image::FORMAT_L8)); }, "Parameter \"t\" is null."},
	    {"read a freed texture", [&] { storage.texture_2d_get(gone); }, "Parameter \"t\" is null."},
	    {"free twice", [&] { storage.texture_free(gone); }, "Parameter \"texture\" is null."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
	}
	EXPECT_TRUE(storage.texture_2d_get(texture).is_null());
	storage.texture_free(texture);
}

TEST(DummyTextureStorageTest, ReplaceFreesOnlyTheReplacement) {
	TextureStorage storage;
	RendererDummy::Utilities utilities;
	RID first = storage.texture_allocate();
	RID second = storage.texture_allocate();
	storage.texture_2d_initialize(first, Image::create_empty(2, 2, false, Image::FORMAT_L8));
	storage.texture_replace(first, second);
	EXPECT_FALSE(storage.owns_texture(second));
	EXPECT_TRUE(storage.texture_2d_get(first).is_valid());
	// The utilities free textures through the storage.
	EXPECT_EQ(utilities.get_base_type(first), RenderingServer::INSTANCE_NONE);
	EXPECT_TRUE(utilities.free(first));
	EXPECT_FALSE(storage.owns_texture(first));
	EXPECT_FALSE(utilities.free(first));
}

TEST(DummyTextureStorageTest, OtherKindsGetNoHandles) {
	TextureStorage storage;
	ErrorCapture capture;
	EXPECT_TRUE(storage.canvas_texture_allocate().is_null());
	EXPECT_TRUE(storage.decal_allocate().is_null());
	EXPECT_TRUE(storage.render_target_create().is_null());
	EXPECT_EQ(storage.render_target_get_size(RID()), Size2i());
	EXPECT_EQ(storage.render_target_get_clear_request_color(RID()), Color(0, 0, 0, 1));
	EXPECT_EQ(storage.render_target_get_sdf_rect(RID()), Rect2i());
	EXPECT_EQ(storage.texture_size_with_proxy(RID()), Size2());
	EXPECT_TRUE(storage.texture_2d_layer_get(RID(), 0).is_null());
	EXPECT_TRUE(storage.texture_3d_get(RID()).is_empty());
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace test_dummy_texture_storage
