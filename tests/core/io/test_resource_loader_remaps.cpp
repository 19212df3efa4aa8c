#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/string/translation_server.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace resource_loader_remaps {

// A project folder with a loader of ".smp" files that numbers each file by
// the digits of its name, so a test sees which file a load read.
class ResourceRemapTest : public FileSystemTest {
protected:
	ProjectSettings settings;
	TranslationServer translations;
	ScopedLoaders loaders;
	// Reloads name the class as the type they expect.
	Ref<SampleFormatLoader> loader = SampleFormatLoader::make({ "smp" }, "SampleResource");

	void SetUp() override {
		FileSystemTest::SetUp();
		settings.set_resource_path(String::utf8(root.c_str()));
		translations.set_locale("de");
		loader->on_load = [](const String &p_path, Error *r_error) {
			*r_error = OK;
			return Ref<Resource>(SampleResource::make(p_path.get_file().to_int()).ptr());
		};
		loaders.add(loader);
	}
	void TearDown() override {
		ResourceLoader::drop_translation_remaps();
		FileSystemTest::TearDown();
	}

	void remap(const char *p_path, std::initializer_list<const char *> p_targets) {
		Array targets;
		for (const char *E : p_targets) {
			targets.push_back(E);
		}
		Dictionary remaps;
		remaps[p_path] = targets;
		settings.set_setting("internationalization/locale/translation_remaps", remaps);
		ResourceLoader::read_translation_remaps();
	}
};

TEST_F(ResourceRemapTest, TranslationRemapPicksTheBestLocaleLaterOnTies) {
	for (const char *name : { "en1.smp", "de2.smp", "de3.smp" }) {
		write(name, "x");
	}
	const struct {
		const char *locale;
		std::initializer_list<const char *> targets;
		const char *expected;
	} cases[] = {
		{ "de", { "res://en1.smp:en", "res://de2.smp:de", "no colon here" }, "res://de2.smp" },
		{ "de", { "res://de2.smp: de ", "res://de3.smp:de" }, "res://de2.smp" },
		{ "de_AT", { "res://de2.smp: de ", "res://de3.smp:de" }, "res://de3.smp" },
		{ "en", { "res://en1.smp:en", "res://de2.smp:de" }, "res://en1.smp" },
		{ "fr", { "res://en1.smp:en", "res://de2.smp:de" }, "res://text.smp" },
		{ "de", { "res://missing.smp:de" }, "res://text.smp" },
	};
	for (const auto &c : cases) {
		translations.set_locale(c.locale);
		remap("res://text.smp", c.targets);
		bool remapped = false;
		ErrorCapture capture; // the missing target warns
		EXPECT_EQ(ResourceLoader::_path_remap("res://text.smp", &remapped), c.expected) << c.locale << " " << c.expected;
		EXPECT_TRUE(remapped);
	}
	bool remapped = false;
	EXPECT_EQ(ResourceLoader::_path_remap("res://other.smp", &remapped), "res://other.smp");
	EXPECT_FALSE(remapped);
}

TEST_F(ResourceRemapTest, MissingTranslationTargetFallsBackWithAWarning) {
	remap("res://text.smp", { "res://missing.smp:de" });
	ErrorCapture capture;
	EXPECT_EQ(ResourceLoader::path_remap("res://text.smp"), "res://text.smp");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Translation remap 'res://missing.smp' does not exist. Falling back to 'res://text.smp'.");
}

TEST_F(ResourceRemapTest, RemapFileNamesThePathToLoad) {
	const struct {
		const char *text;
		const char *expected;
		const char *report;
	} cases[] = {
		{ "[remap]\n\npath=\"res://elsewhere.smp\"\n", "res://elsewhere.smp", "" },
		{ "[remap]\n\ntype=\"Resource\"\n", "res://a.smp", "" },
		{ "[other]\npath=\"res://elsewhere.smp\"\n", "res://a.smp", "" },
		{ "[remap]\n\npath=(\n", "res://a.smp", "Parse error: res://a.smp.remap:2 error: " },
	};
	for (const auto &c : cases) {
		write("a.smp.remap", c.text);
		ErrorCapture capture;
		EXPECT_EQ(ResourceLoader::path_remap("res://a.smp"), c.expected) << c.text;
		if (*c.report) {
			ASSERT_EQ(capture.count(), 1u) << c.text;
			EXPECT_EQ(capture.reports[0].error.rfind(c.report, 0), 0u) << capture.reports[0].error;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.text;
		}
	}
}

TEST_F(ResourceRemapTest, UidTextsAndRemapFilesMeetInOneLoad) {
	ResourceUID *uid = memnew(ResourceUID);
	uid->add_id(34, "res://named7.smp");
	write("named7.smp.remap", "[remap]\npath=\"res://built8.smp\"\n");
	EXPECT_EQ(ResourceLoader::path_remap("uid://ba"), "res://built8.smp");
	const Ref<Resource> res = ResourceLoader::load("res://named7.smp", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(Object::cast_to<SampleResource>(res.ptr())->value, 8);
	EXPECT_EQ(res->get_path(), "res://named7.smp");
	EXPECT_EQ(loader->last_original_path, "res://named7.smp");
	memdelete(uid);
}

TEST_F(ResourceRemapTest, ReloadAfterALocaleChangeKeepsTheObject) {
	write("en1.smp", "x");
	write("de2.smp", "x");
	remap("res://text.smp", { "res://en1.smp:en", "res://de2.smp:de" });
	const Ref<Resource> res = ResourceLoader::load("res://text.smp");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(Object::cast_to<SampleResource>(res.ptr())->value, 2);
	EXPECT_TRUE(res->is_translation_remapped());
	translations.set_locale("en");
	ResourceLoader::reload_translation_remapped();
	EXPECT_EQ(ResourceCache::get_ref("res://text.smp"), res);
	EXPECT_EQ(Object::cast_to<SampleResource>(res.ptr())->value, 1);
	ResourceLoader::drop_translation_remaps();
	EXPECT_FALSE(res->is_translation_remapped());
}

TEST_F(ResourceRemapTest, OnlyResourceFilesReloadFromDisk) {
	const struct {
		const char *path;
		int64_t value_after;
	} cases[] = {
		{ "res://5.smp", 5 },
		{ "res://5.smp::sub", 0 },
		{ "user://5.smp", 0 },
		{ "local://5.smp", 0 },
	};
	for (const auto &c : cases) {
		Ref<SampleResource> res = SampleResource::make(0);
		res->set_path_cache(c.path);
		res->reload_from_disk();
		EXPECT_EQ(res->value, c.value_after) << c.path;
		EXPECT_EQ(res->get_path(), c.path);
	}
}

TEST_F(ResourceRemapTest, DirectoryListsLoadableNamesOnceSorted) {
	std::filesystem::create_directories(root + "/dir/sub");
	for (const char *name : { "dir/b.smp", "dir/b.smp.remap", "dir/a.smp.import", "dir/c.txt", "dir/d.smp.uid", "dir/s.vnc" }) {
		write(name, "x");
	}
	Ref<SampleFormatLoader> scripts = SampleFormatLoader::make({ "vn" });
	loaders.add(scripts);
	const Vector<String> names = ResourceLoader::list_directory("res://dir");
	EXPECT_EQ(names, (Vector<String>{ "a.smp", "b.smp", "d.smp", "s.vn", "sub/" }));
	EXPECT_TRUE(ResourceLoader::list_directory("res://nowhere").is_empty());
}

TEST_F(ResourceRemapTest, UidSideFileAnswersForLoadersWithoutUidsOfTheirOwn) {
	write("a.png", "x");
	write("a.png.uid", "uid://ba\nignored");
	EXPECT_FALSE(loader->has_own_uid_support());
	EXPECT_EQ(loader->get_resource_uid("res://a.png"), 34);
	EXPECT_EQ(loader->get_resource_uid("res://b.png"), -1);
}

TEST_F(ResourceRemapTest, ExistsAsksTheCacheThenTheLoaders) {
	write("on_disk.smp", "x");
	EXPECT_TRUE(ResourceLoader::exists("res://on_disk.smp"));
	EXPECT_FALSE(ResourceLoader::exists("res://absent.smp"));
	const Ref<SampleResource> cached = SampleResource::make(1, "res://only_cached.smp");
	EXPECT_TRUE(ResourceLoader::exists("only_cached.smp"));
	EXPECT_FALSE(ResourceLoader::exists("res://on_disk.txt"));
}

} // namespace resource_loader_remaps
