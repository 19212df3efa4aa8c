#include "servers/rendering/dummy/storage/light_storage.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_dummy_light_storage {

using RendererDummy::LightStorage;

TEST(DummyLightStorageTest, ConstructionBuildsEmptyPoolsAndTheSingleton) {
	EXPECT_EQ(LightStorage::get_singleton(), nullptr);
	{
		LightStorage storage;
		EXPECT_EQ(LightStorage::get_singleton(), &storage);
		const auto &lightmaps = storage.get_lightmap_owner();
		const auto &instances = storage.get_lightmap_instance_owner();
		EXPECT_EQ(lightmaps.get_rid_count(), 0u);
		EXPECT_EQ(lightmaps.get_chunk_count(), 0u);
		EXPECT_EQ(lightmaps.get_elements_in_chunk(), 65536u);
		EXPECT_EQ(lightmaps.get_chunk_limit(), 5u);
		EXPECT_TRUE(lightmaps.has_tables());
		EXPECT_EQ(instances.get_elements_in_chunk(), 8192u);
		EXPECT_FALSE(instances.has_tables());
		EXPECT_EQ(lightmaps.get_description(), nullptr);
	}
	EXPECT_EQ(LightStorage::get_singleton(), nullptr);
}

TEST(DummyLightStorageTest, LightmapHandlesLiveFromInitialiseToFree) {
	LightStorage storage;
	RID lightmap = storage.lightmap_allocate();
	ASSERT_TRUE(lightmap.is_valid());
	storage.lightmap_initialize(lightmap);
	EXPECT_TRUE(storage.owns_lightmap(lightmap));
	EXPECT_TRUE(storage.free(lightmap));
	EXPECT_FALSE(storage.owns_lightmap(lightmap));

	struct Case {
		const char *name;
		bool initialise_first;
		bool free_first;
	};
	const Case cases[] = {
	    {"freed twice", true, true},
	    {"never initialised", false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RID rid = storage.lightmap_allocate();
		if (c.initialise_first) {
			storage.lightmap_initialize(rid);
		}
		if (c.free_first) {
			storage.lightmap_free(rid);
		}
		ErrorCapture capture;
		storage.lightmap_free(rid);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, "Attempted to free an uninitialized or invalid RID");
		if (!c.initialise_first) {
			// Still reserved: it can be made live and freed after all.
			EXPECT_TRUE(storage.owns_lightmap(rid));
			storage.lightmap_initialize(rid);
			storage.lightmap_free(rid);
		}
	}
	ErrorCapture capture;
	RID live = storage.lightmap_allocate();
	storage.lightmap_initialize(live);
	storage.lightmap_initialize(live);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Initializing already initialized RID");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
	storage.lightmap_free(live);
}

TEST(DummyLightStorageTest, LightmapsStopAtFiveChunks) {
	LightStorage storage;
	std::vector<RID> rids;
	rids.reserve(5 * 65536);
	for (int i = 0; i < 5 * 65536; i++) {
		rids.push_back(storage.lightmap_allocate());
		storage.lightmap_initialize(rids.back());
	}
	EXPECT_TRUE(rids.back().is_valid());
	EXPECT_EQ(storage.get_lightmap_owner().get_chunk_count(), 5u);
	ErrorCapture capture;
	EXPECT_TRUE(storage.lightmap_allocate().is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: RID()");
	EXPECT_EQ(capture.reports[0].message, "Element limit reached.");
	for (RID rid : rids) {
		storage.lightmap_free(rid);
	}
	// Instances have no limit: each 8192 more add a chunk.
	std::vector<RID> instances;
	for (int i = 0; i < 8193; i++) {
		instances.push_back(storage.lightmap_instance_create(RID()));
	}
	EXPECT_EQ(storage.get_lightmap_instance_owner().get_chunk_count(), 2u);
	for (RID rid : instances) {
		storage.lightmap_instance_free(rid);
	}
}

TEST(DummyLightStorageTest, InstancesAcceptAnyLightmapAndFreeOnlyTheirOwn) {
	LightStorage storage;
	RID instance = storage.lightmap_instance_create(RID());
	ASSERT_TRUE(instance.is_valid());
	EXPECT_TRUE(storage.owns_lightmap_instance(instance));
	EXPECT_FALSE(storage.owns_lightmap(instance));
	EXPECT_FALSE(storage.free(RID::from_uint64(0x300000001)));
	EXPECT_FALSE(storage.free(RID()));
	EXPECT_TRUE(storage.free(instance));
	EXPECT_FALSE(storage.owns_lightmap_instance(instance));
}

TEST(DummyLightStorageTest, FixedAnswersEvenForTheEmptyRID) {
	LightStorage storage;
	ErrorCapture capture;
	EXPECT_EQ(storage.light_get_type(RID()), RenderingServer::LIGHT_OMNI);
	EXPECT_EQ(storage.light_get_shadow_caster_mask(RID()), 0xFFFFFFFFu);
	EXPECT_EQ(storage.light_get_color(RID()), Color(0, 0, 0, 1));
	EXPECT_TRUE(storage.light_instances_can_render_shadow_cube());
	EXPECT_TRUE(storage.reflection_probe_instance_postprocess_step(RID()));
	EXPECT_TRUE(storage.omni_light_allocate().is_null());
	EXPECT_TRUE(storage.shadow_atlas_create().is_null());
	EXPECT_FALSE(storage.lightmap_is_interior(RID()));
	Color sh[9];
	for (Color &c : sh) {
		c = Color(0.25, 0.5, 0.75, 1);
	}
	storage.lightmap_tap_sh_light(RID(), Vector3(1, 2, 3), sh);
	for (const Color &c : sh) {
		EXPECT_EQ(c, Color(0.25, 0.5, 0.75, 1));
	}
	EXPECT_EQ(int(RenderingServer::INSTANCE_LIGHTMAP), 9);
	EXPECT_EQ(int(RenderingServer::INSTANCE_GEOMETRY_MASK), 14);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(DummyLightStorageTest, LiveHandlesAreReportedInstancesFirst) {
	PrintLineCapture lines;
	{
		LightStorage storage;
		RID lightmap = storage.lightmap_allocate();
		storage.lightmap_initialize(lightmap);
		storage.lightmap_instance_create(lightmap);
		storage.lightmap_instance_create(lightmap);
	}
	ASSERT_EQ(lines.lines.size(), 2u);
	EXPECT_EQ(lines.lines[0].text, "ERROR: 2 RID allocations of type 'RendererDummy::LightStorage::LightmapInstance' were leaked at exit.");
	EXPECT_EQ(lines.lines[1].text, "ERROR: 1 RID allocations of type 'RendererDummy::LightStorage::Lightmap' were leaked at exit.");
}

} // namespace test_dummy_light_storage

#include "servers/rendering/dummy/storage/utilities.h"

namespace test_dummy_utilities {

TEST(DummyUtilitiesTest, FreesLightmapsThroughTheirStorageAndTellsTheirKind) {
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage storage;
	RID lightmap = storage.lightmap_allocate();
	storage.lightmap_initialize(lightmap);
	RID instance = storage.lightmap_instance_create(lightmap);
	EXPECT_EQ(utilities.get_base_type(lightmap), RenderingServer::INSTANCE_LIGHTMAP);
	EXPECT_EQ(utilities.get_base_type(instance), RenderingServer::INSTANCE_NONE);
	ErrorCapture capture;
	EXPECT_FALSE(utilities.free(RID()));
	EXPECT_TRUE(utilities.free(instance));
	EXPECT_TRUE(utilities.free(lightmap));
	EXPECT_EQ(utilities.get_base_type(lightmap), RenderingServer::INSTANCE_NONE);
	// Gone: a second free finds no owner and says nothing.
	EXPECT_FALSE(utilities.free(lightmap));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(DummyUtilitiesTest, ReportsTheCompressionFormatsExactly) {
	RendererDummy::Utilities utilities;
	struct Case {
		const char *feature;
		bool has;
	};
	const Case cases[] = {
	    {"rgtc", true},
	    {"bptc", true},
	    {"s3tc", true},
	    {"etc2", true},
	    {"S3TC", false},
	    {"astc", false},
	    {"etc", false},
	    {"", false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utilities.has_os_feature(c.feature), c.has) << c.feature;
	}
	EXPECT_EQ(utilities.get_maximum_shader_varyings(), 31u);
	EXPECT_EQ(utilities.get_maximum_uniform_buffer_size(), 65536u);
}

} // namespace test_dummy_utilities
