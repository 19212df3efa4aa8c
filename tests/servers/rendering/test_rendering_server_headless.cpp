#include "servers/rendering/rendering_server_headless.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_rendering_server_headless {

using CreateFn = RID (*)(RenderingServer *);

struct Creator {
	const char *name;
	CreateFn create;
};

// One creator per family of server objects the scene side makes.
const Creator creators[] = {
    {"canvas", [](RenderingServer *rs) { return rs->canvas_create(); }},
    {"canvas_item", [](RenderingServer *rs) { return rs->canvas_item_create(); }},
    {"canvas_light", [](RenderingServer *rs) { return rs->canvas_light_create(); }},
    {"canvas_texture", [](RenderingServer *rs) { return rs->canvas_texture_create(); }},
    {"viewport", [](RenderingServer *rs) { return rs->viewport_create(); }},
    {"camera", [](RenderingServer *rs) { return rs->camera_create(); }},
    {"scenario", [](RenderingServer *rs) { return rs->scenario_create(); }},
    {"instance", [](RenderingServer *rs) { return rs->instance_create(); }},
    {"texture", [](RenderingServer *rs) { return rs->texture_2d_placeholder_create(); }},
    {"mesh", [](RenderingServer *rs) { return rs->mesh_create(); }},
    {"material", [](RenderingServer *rs) { return rs->material_create(); }},
    {"shader", [](RenderingServer *rs) { return rs->shader_create(); }},
    {"light", [](RenderingServer *rs) { return rs->omni_light_create(); }},
    {"instance_create2", [](RenderingServer *rs) { return rs->instance_create2(RID(), RID()); }},
};

TEST(RenderingServerHeadlessTest, EveryCreatorHandsOutADistinctLiveRidThatFreeReleases) {
	RenderingServerHeadless server;
	EXPECT_EQ(RenderingServer::get_singleton(), &server);
	std::vector<RID> made;
	for (const Creator &c : creators) {
		SCOPED_TRACE(c.name);
		const RID rid = c.create(&server);
		EXPECT_TRUE(rid.is_valid());
		EXPECT_TRUE(server.owns(rid));
		for (const RID &other : made) {
			EXPECT_NE(other, rid);
		}
		made.push_back(rid);
	}
	EXPECT_EQ(server.get_object_count(), uint32_t(made.size()));
	for (const RID &rid : made) {
		server.free_rid(rid);
		EXPECT_FALSE(server.owns(rid));
	}
	EXPECT_EQ(server.get_object_count(), 0u);
}

TEST(RenderingServerHeadlessTest, FreeingARidTwiceIsReportedAndANullRidIsIgnored) {
	RenderingServerHeadless server;
	const RID rid = server.canvas_item_create();
	server.free_rid(rid);
	ErrorCapture capture;
	server.free_rid(RID());
	EXPECT_EQ(capture.count(), 0u);
	server.free_rid(rid);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!objects.owns(p_object)\" is true.");
}

TEST(RenderingServerHeadlessTest, TheSingletonIsClearedOnlyByItsOwnServer) {
	auto *first = memnew(RenderingServerHeadless);
	{
		RenderingServerHeadless second;
		EXPECT_EQ(RenderingServer::get_singleton(), &second);
	}
	// The second server took the slot and cleared it on the way out.
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
	memdelete(first);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
}

TEST(RenderingServerHeadlessTest, QueriesAnswerNeutralValuesAndTheRenderLoopFlagIsKept) {
	RenderingServerHeadless server;
	EXPECT_TRUE(server.is_render_loop_enabled());
	server.set_render_loop_enabled(false);
	EXPECT_FALSE(server.is_render_loop_enabled());
	EXPECT_FALSE(server.has_os_feature("s3tc"));
	EXPECT_EQ(server.viewport_get_render_info(RID(), RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
	EXPECT_TRUE(server.texture_2d_get(RID()).is_null());
	EXPECT_EQ(server.min_extent_3d, Vector3(0.00001f, 0.00001f, 0.00001f));
	EXPECT_EQ(double(server.min_extent_2d.x), 9.999999747378752e-06);
}

} // namespace test_rendering_server_headless
