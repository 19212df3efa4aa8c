#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/variant_parser.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/variant/variant_parser_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

Ref<Resource> sample_resource(int64_t p_value) {
	return Ref<Resource>(SampleResource::make(p_value).ptr());
}

int64_t value_of(const Ref<Resource> &p_resource) {
	const SampleResource *sample = Object::cast_to<SampleResource>(p_resource.ptr());
	return sample ? sample->value : -1;
}

// A loader whose every load makes a new resource numbered by the call.
Ref<SampleFormatLoader> counting_loader(std::initializer_list<const char *> p_extensions) {
	Ref<SampleFormatLoader> loader = SampleFormatLoader::make(p_extensions);
	SampleFormatLoader *raw = loader.ptr();
	loader->on_load = [raw](const String &, Error *r_error) {
		if (r_error) {
			*r_error = OK;
		}
		return sample_resource(raw->load_calls);
	};
	return loader;
}

// A loader that recognises every ".smp" file and reads each as corrupt.
Ref<SampleFormatLoader> corrupt_file_loader() {
	Ref<SampleFormatLoader> loader = SampleFormatLoader::make({"smp"});
	loader->on_load = [](const String &, Error *r_error) {
		*r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	};
	return loader;
}

TEST(ResourceFormatLoaderTest, RecognisesByExtensionIgnoringCase) {
	const struct {
		std::initializer_list<const char *> extensions;
		const char *path;
		bool recognised;
	} cases[] = {
	    {{"png"}, "a/b.PNG", true},
	    {{"png"}, "c.png", true},
	    {{"png"}, "c.xpng", false},
	    {{"res"}, "scene.tres", false},
	    {{".json"}, "data.json", true},
	    {{"json"}, "data.json", true},
	    {{"tar.gz"}, "DATA.TAR.GZ", true},
	    {{"tar.gz"}, "data.gz", false},
	    {{}, "anything.png", false},
	    {{"txt", "png"}, "x.png", true},
	};
	for (const auto &c : cases) {
		const Ref<SampleFormatLoader> loader = SampleFormatLoader::make(c.extensions);
		EXPECT_EQ(loader->recognize_path(c.path), c.recognised) << c.path;
	}
}

TEST(ResourceFormatLoaderTest, TypeHintNeedsAHandledType) {
	const Ref<SampleFormatLoader> loader = SampleFormatLoader::make({"png"}, "Image");
	EXPECT_TRUE(loader->recognize_path("a.png", "Image"));
	EXPECT_FALSE(loader->recognize_path("a.png", "Texture"));
	List<String> extensions;
	loader->get_recognized_extensions_for_type("Texture", &extensions);
	EXPECT_TRUE(extensions.is_empty());
	loader->get_recognized_extensions_for_type("", &extensions);
	EXPECT_EQ(extensions.size(), 1);
}

TEST(ResourceFormatLoaderTest, BaseLoadReportsOnceAndKeepsTheCallersError) {
	Ref<ResourceFormatLoader> loader(memnew(ResourceFormatLoader));
	ErrorCapture capture;
	Error err = ERR_BUSY;
	EXPECT_TRUE(loader->load("res://a.x", "", &err).is_null());
	EXPECT_TRUE(loader->load("res://a.x", "", &err).is_null());
	EXPECT_EQ(err, ERR_BUSY);
	// Once per process: an earlier test may already have used it up.
	ASSERT_LE(capture.count(), 1u);
	if (capture.count() == 1) {
		EXPECT_EQ(capture.reports[0].error, "Required virtual method ResourceFormatLoader::_load must be overridden before calling.");
		EXPECT_EQ(capture.reports[0].function, "_vnvirtual__load_call");
	}
}

TEST(ResourceLoaderRegistryTest, FrontLoaderWinsAndRemovalRestoresOrder) {
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> back = counting_loader({"smp"});
	back->handled_type = "Back";
	Ref<SampleFormatLoader> front = counting_loader({"smp"});
	front->handled_type = "Front";
	loaders.add(back);
	loaders.add(front, true);
	EXPECT_EQ(ResourceLoader::get_resource_type("res://a.smp"), "Front");
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(front.ptr()));
	EXPECT_EQ(ResourceLoader::get_resource_type("res://a.smp"), "Back");
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(front.ptr()));
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	EXPECT_EQ(extensions.size(), 2);
}

TEST(ResourceLoaderRegistryTest, RefusesNullOverflowAndUnknownLoaders) {
	const int before = ResourceLoader::get_loader_count();
	ScopedLoaders loaders;
	{
		ErrorCapture capture;
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
		ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>());
		ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(SampleFormatLoader::make({"x"}).ptr()));
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{
		                                "Condition \"p_format_loader.is_null()\" is true.",
		                                "Condition \"p_format_loader.is_null()\" is true.",
		                                "Condition \"i >= loader_count\" is true.",
		                            }));
	}
	Ref<SampleFormatLoader> same = SampleFormatLoader::make({"x"});
	while (ResourceLoader::get_loader_count() < ResourceLoader::MAX_LOADERS) {
		loaders.add(same);
	}
	ErrorCapture capture;
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(same.ptr()));
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"loader_count >= MAX_LOADERS\" is true.");
	EXPECT_GE(ResourceLoader::MAX_LOADERS - before, 1);
}

TEST(ResourceLoaderTest, UnrecognisedPathNamesTheExpectedType) {
	const struct {
		const char *hint;
		const char *shown;
	} cases[] = {{"", "unknown"}, {"Texture2D", "Texture2D"}};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load("nothing.zzz", c.hint, ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Ref<Resource>()");
		EXPECT_EQ(capture.reports[0].message, std::string("No loader found for resource: res://nothing.zzz (expected type: ") + c.shown + ")");
	}
}

TEST(ResourceLoaderTest, FailingLoaderKeepsItsErrorAndNextLoaderMayAnswer) {
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> failing = corrupt_file_loader();
	loaders.add(failing);
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load("res://fail.smp", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"found\" is true. Returning: Ref<Resource>()");
		EXPECT_EQ(capture.reports[0].message, "Failed loading resource: res://fail.smp.");
	}
	Ref<SampleFormatLoader> working = counting_loader({"smp"});
	loaders.add(working);
	Error err = ERR_BUG;
	const Ref<Resource> res = ResourceLoader::load("res://fail.smp", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(value_of(res), 1);
	EXPECT_EQ(working->last_path, "res://fail.smp");
	EXPECT_EQ(working->last_original_path, "res://fail.smp");
}

TEST(ResourceLoaderTest, CacheModes) {
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> loader = counting_loader({"smp"});
	loaders.add(loader);

	// Reuse: the first load caches, the second finds it without loading.
	const Ref<Resource> first = ResourceLoader::load("modes.smp");
	EXPECT_EQ(first->get_path(), "res://modes.smp");
	EXPECT_EQ(ResourceCache::get_ref("res://modes.smp"), first);
	EXPECT_EQ(ResourceLoader::load("res://modes.smp"), first);
	EXPECT_EQ(loader->load_calls, 1);
	EXPECT_EQ(loader->last_cache_mode, ResourceFormatLoader::CACHE_MODE_REUSE);

	// Ignore: a new object with the path, the cached one stays.
	const Ref<Resource> ignored = ResourceLoader::load("res://modes.smp", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_NE(ignored, first);
	EXPECT_EQ(ignored->get_path(), "res://modes.smp");
	EXPECT_EQ(ResourceCache::get_ref("res://modes.smp"), first);

	// Replace: the cached object keeps its identity and takes the content.
	const Ref<Resource> replaced = ResourceLoader::load("res://modes.smp", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced, first);
	EXPECT_EQ(value_of(first), 3);
	EXPECT_EQ(loader->load_calls, 3);
}

TEST(ResourceLoaderTest, FailedLoadOfACachedPathGivesTheCachedResource) {
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> failing = corrupt_file_loader();
	loaders.add(failing);
	Ref<SampleResource> cached = SampleResource::make(42, "res://kept.smp");
	ErrorCapture capture;
	Error err = OK;
	const Ref<Resource> res = ResourceLoader::load("res://kept.smp", "", ResourceFormatLoader::CACHE_MODE_REPLACE, &err);
	EXPECT_EQ(res.ptr(), cached.ptr());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(ResourceLoader::load("res://kept.smp", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
}

TEST(ResourceLoaderTest, ResourceThatNeedsItselfGetsBusyAtOnce) {
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> loader = SampleFormatLoader::make({"smp"});
	Error inner_error = OK;
	bool inner_null = false;
	loader->on_load = [&](const String &p_path, Error *r_error) {
		inner_null = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &inner_error).is_null();
		*r_error = OK;
		return sample_resource(1);
	};
	loaders.add(loader);
	const Ref<Resource> res = ResourceLoader::load("res://self.smp");
	EXPECT_TRUE(res.is_valid());
	EXPECT_TRUE(inner_null);
	EXPECT_EQ(inner_error, ERR_BUSY);
	EXPECT_EQ(loader->load_calls, 1);
}

// --- Text values that name resources ---

class ResourceTextValueTest : public ::testing::Test {
protected:
	ResourceUID *uid = nullptr;
	ScopedLoaders loaders;
	Ref<SampleFormatLoader> loader = counting_loader({"smp"});

	void SetUp() override {
		uid = memnew(ResourceUID);
		uid->set_use_reverse_cache(true);
		loaders.add(loader);
	}
	void TearDown() override { memdelete(uid); }
};

TEST_F(ResourceTextValueTest, UidWinsAndThePathIsTheFallback) {
	uid->add_id(34, "res://by_uid.smp");
	const struct {
		const char *text;
		const char *loaded_path;
	} cases[] = {
	    {"Resource(\"uid://ba\", \"res://by_path.smp\")", "res://by_uid.smp"},
	    {"Resource(\"res://by_path.smp\", \"uid://ba\")", "res://by_uid.smp"},
	    {"Resource(\"uid://bb\", \"res://by_path.smp\")", "res://by_path.smp"},
	    {"Resource(\"res://by_path.smp\")", "res://by_path.smp"},
	};
	Vector<Ref<Resource>> alive; // cached only while held
	for (const auto &c : cases) {
		ErrorCapture capture; // the unknown id is reported
		const variant_parser_test::ReadResult read = variant_parser_test::read_text(c.text);
		ASSERT_EQ(read.error, OK) << c.text << " " << variant_parser_test::utf8(read.error_text);
		const Ref<Resource> res = read.value;
		ASSERT_TRUE(res.is_valid()) << c.text;
		EXPECT_EQ(res->get_path(), c.loaded_path) << c.text;
		alive.push_back(res);
	}
	// Both paths were loaded once each and then came from the cache.
	EXPECT_EQ(loader->load_calls, 2);
}

TEST_F(ResourceTextValueTest, NothingLoadableIsAParseError) {
	ErrorCapture capture;
	const variant_parser_test::ReadResult read = variant_parser_test::read_text("Resource(\"uid://bb\", \"res://none.zzz\")");
	EXPECT_EQ(read.error, ERR_PARSE_ERROR);
	EXPECT_EQ(read.error_text, "Can't load resource at path: res://none.zzz with uid: uid://bb");
}

TEST_F(ResourceTextValueTest, WriterNamesTheRegisteredUid) {
	uid->add_id(1156, "res://known.smp");
	EXPECT_EQ(VariantWriter::resource_path_reference("res://known.smp"), "Resource(\"uid://baa\", \"res://known.smp\")");
	EXPECT_EQ(VariantWriter::resource_path_reference("known.smp"), "Resource(\"uid://baa\", \"known.smp\")");
	EXPECT_EQ(VariantWriter::resource_path_reference("res://other.smp"), "Resource(\"res://other.smp\")");
}

} // namespace

namespace resource_loader_hooks {

// A plain loader answered by a stand-in script (the loader owns it).
StubScriptInstance *attach_script(ResourceFormatLoader *p_loader, std::initializer_list<StubScriptInstance::Answer> p_answers) {
	StubScriptInstance *script = memnew(StubScriptInstance);
	for (const StubScriptInstance::Answer &E : p_answers) {
		script->answers.push_back(E);
	}
	p_loader->set_script_instance(script);
	return script;
}

TEST(ResourceFormatLoaderHookTest, LoadAnswersBecomeResultsOrErrors) {
	Ref<SampleResource> sample = SampleResource::make(1);
	Object *plain = memnew(Object);
	const struct {
		const char *name;
		Variant answer;
		Error error;
		bool resource;
	} cases[] = {
		{ "integer", 7, Error(7), false },
		{ "resource", Variant(sample.ptr()), OK, true },
		{ "null", Variant(), OK, false },
		{ "float", 7.0, OK, false },
		{ "bool", true, OK, false },
		{ "string", "text", OK, false },
		{ "other object", Variant(plain), OK, false },
	};
	for (const auto &c : cases) {
		Ref<ResourceFormatLoader> loader(memnew(ResourceFormatLoader));
		StubScriptInstance *script = attach_script(loader.ptr(), { { StringName("_load"), c.answer } });
		Error err = ERR_BUG;
		const Ref<Resource> res = loader->load("res://a.x", "res://src.x", &err, true, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(res.ptr(), c.resource ? sample.ptr() : nullptr) << c.name;
		ASSERT_EQ(script->call_args.size(), 1) << c.name;
		EXPECT_EQ(script->call_args[0], (Vector<Variant>{ "res://a.x", "res://src.x", true, int(ResourceFormatLoader::CACHE_MODE_REPLACE) })) << c.name;
	}
	memdelete(plain);
}

TEST(ResourceFormatLoaderHookTest, ScriptAnswersComeBeforeTheDefaults) {
	Ref<ResourceFormatLoader> loader(memnew(ResourceFormatLoader));
	PackedStringArray extensions;
	extensions.push_back("tbl");
	attach_script(loader.ptr(), {
	                                    { StringName("_get_recognized_extensions"), extensions },
	                                    { StringName("_handles_type"), true },
	                                    { StringName("_get_resource_type"), "Table" },
	                                    { StringName("_get_resource_uid"), 34 },
	                                    { StringName("_exists"), false },
	                                    { StringName("_rename_dependencies"), int(ERR_FILE_CORRUPT) },
	                            });
	EXPECT_TRUE(loader->recognize_path("res://a.TBL", "AnyType"));
	EXPECT_FALSE(loader->recognize_path("res://a.png"));
	EXPECT_EQ(loader->get_resource_type("res://a.tbl"), "Table");
	EXPECT_TRUE(loader->has_own_uid_support());
	EXPECT_TRUE(loader->reports_own_uids());
	EXPECT_EQ(loader->get_resource_uid("res://a.tbl"), 34);
	EXPECT_FALSE(loader->exists("res://a.tbl"));
	HashMap<String, String> renames;
	renames["res://old"] = "res://new";
	EXPECT_EQ(loader->rename_dependencies("res://a.tbl", renames), ERR_FILE_CORRUPT);
	HashMap<StringName, bool> classes;
	loader->get_classes_used("res://a.tbl", &classes);
	EXPECT_TRUE(classes.has("Table"));
}

TEST(ResourceFormatLoaderHookTest, FailedScriptCallFallsBackToTheExtensionList) {
	Ref<SampleFormatLoader> loader = SampleFormatLoader::make({ "png" });
	attach_script(loader.ptr(), { { StringName("_recognize_path"), false, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS } });
	EXPECT_TRUE(loader->recognize_path("res://a.png"));
	Ref<ResourceFormatLoader> plain(memnew(ResourceFormatLoader));
	EXPECT_EQ(plain->rename_dependencies("res://a.png", HashMap<String, String>()), OK);
	HashMap<StringName, bool> classes;
	plain->get_classes_used("res://a.png", &classes);
	EXPECT_TRUE(classes.is_empty());
}

} // namespace resource_loader_hooks
