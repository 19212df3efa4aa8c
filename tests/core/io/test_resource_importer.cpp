#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/resource_uid.h"
#include "tests/core/io/test_resource_format_binary_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::set<std::string> platform_features;

bool has_test_feature(const String &p_feature) {
	return platform_features.count(u8(p_feature)) > 0;
}

// Files open for reading as usual; every open for writing fails.
class NoWriteFileAccess : public TestFileAccess {
public:
	Error open_internal(const String &p_path, int p_mode_flags) override {
		if (p_mode_flags & WRITE) {
			return ERR_FILE_CANT_WRITE;
		}
		return TestFileAccess::open_internal(p_path, p_mode_flags);
	}
};

class SilentImporter : public ResourceImporter {
public:
	String id;
	String output;
	int order = 0;
	float priority = 1.0f;
	Vector<String> extensions;

	String get_importer_identifier() const override { return id; }
	void get_source_extensions(List<String> *p_extensions) const override {
		for (const String &E : extensions) {
			p_extensions->push_back(E);
		}
	}
	String get_output_extension() const override { return output; }
	String get_produced_type() const override { return "BagResource"; }
	float get_selection_priority() const override { return priority; }
	int get_sort_order() const override { return order; }
};

} // namespace

class ImporterTest : public BinaryResourceTest {
protected:
	Ref<ResourceFormatImporter> importer;

	void SetUp() override {
		BinaryResourceTest::SetUp();
		importer = Ref<ResourceFormatImporter>::instantiate();
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(importer.ptr()), true);
		platform_features.clear();
		os.set_has_server_feature_callback(has_test_feature);
	}
	void TearDown() override {
		os.set_has_server_feature_callback(nullptr);
		ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(importer.ptr()));
		BinaryResourceTest::TearDown();
	}

	// A converted file with one property, as an importer would leave it.
	void converted(const std::string &p_name, int p_value) {
		Ref<BagResource> bag = BagResource::make();
		bag->values["v"] = p_value;
		std::filesystem::create_directories(std::filesystem::path(root + "/" + p_name).parent_path());
		ASSERT_EQ(ResourceSaver::save(res_of(bag), String::utf8(("res://" + p_name).c_str())), OK);
	}
};


TEST_F(ImporterTest, PackedGameRemapLoadsTheConvertedFileUnderTheSourcePath) {
	converted(".vantor/imported/icon.res", 11);
	write("icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"BagResource\"\nuid=\"uid://b1\"\npath=\"res://.vantor/imported/icon.res\"\n");

	EXPECT_TRUE(importer->recognize_path("res://icon.png"));
	EXPECT_TRUE(importer->exists("res://icon.png"));
	EXPECT_FALSE(importer->recognize_path("res://other.png"));
	EXPECT_TRUE(importer->handles_type(""));
	EXPECT_EQ(importer->get_resource_type("res://icon.png"), "BagResource");
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), ResourceUID::text_to_id("uid://b1"));
	EXPECT_EQ(importer->get_imported_file_path("res://icon.png"), "res://.vantor/imported/icon.res");

	Error err = FAILED;
	Ref<Resource> res = importer->load("res://icon.png", String(), &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get("v"), Variant(11));

	err = OK;
	EXPECT_TRUE(importer->load("res://missing.png", String(), &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_EQ(importer->get_resource_uid("res://missing.png"), ResourceUID::INVALID_ID);
	EXPECT_EQ(importer->get_resource_type("res://missing.png"), "");
}

TEST_F(ImporterTest, FirstUsablePathKeyInFileOrderWins) {
	const struct {
		const char *what;
		const char *keys;
		std::set<std::string> features;
		const char *query_path;
	} cases[] = {
		{ "s3tc first, both present", "path.s3tc=\"res://s.res\"\npath.etc2=\"res://e.res\"\n", { "s3tc", "etc2" }, "res://s.res" },
		{ "only etc2 present", "path.s3tc=\"res://s.res\"\npath.etc2=\"res://e.res\"\n", { "etc2" }, "res://e.res" },
		{ "plain path first beats a feature path", "path=\"res://p.res\"\npath.s3tc=\"res://s.res\"\n", { "s3tc" }, "res://p.res" },
		{ "feature key with a tail", "path.etc2.more=\"res://e.res\"\n", { "etc2" }, "res://e.res" },
		{ "no feature present", "path.s3tc=\"res://s.res\"\n", {}, "" },
	};
	for (const auto &c : cases) {
		platform_features = c.features;
		write("tex.png.import", std::string("[remap]\n\ntype=\"BagResource\"\n") + c.keys);
		EXPECT_EQ(importer->get_imported_file_path("res://tex.png"), String(c.query_path)) << c.what;
	}
}

TEST_F(ImporterTest, ValidityFlagAndGroupComeFromTheRemap) {
	converted("a.res", 1);
	write("a.png.import", "[remap]\n\ntype=\"BagResource\"\npath=\"res://a.res\"\ngroup_file=\"res://atlas.group\"\nvalid=false\n");
	write("b.png.import", "[remap]\n\ntype=\"BagResource\"\npath=\"res://a.res\"\ngroup_file=\"res://atlas.group\"\nmetadata={\"vram\": true}\n");
	EXPECT_FALSE(importer->check_import_valid("res://a.png"));
	EXPECT_EQ(importer->get_import_group("res://a.png"), "");
	EXPECT_TRUE(importer->load("res://a.png").is_valid());

	EXPECT_TRUE(importer->check_import_valid("res://b.png"));
	EXPECT_EQ(importer->get_import_group("res://b.png"), "res://atlas.group");
	EXPECT_EQ(Dictionary(importer->get_import_metadata("res://b.png"))["vram"], Variant(true));
	EXPECT_FALSE(importer->check_import_valid("res://none.png"));
}

TEST_F(ImporterTest, FurtherSectionsMakeTheRemapChecked) {
	SilentImporter *writes_nothing = memnew(SilentImporter);
	writes_nothing->id = "silent";
	Ref<ResourceImporter> silent(writes_nothing);
	importer->add_importer(silent);
	const struct {
		const char *what;
		const char *text;
		Error expected;
	} cases[] = {
		{ "remap only, no type", "[remap]\n\nimporter=\"x\"\n", OK },
		{ "further section, no path nor importer", "[remap]\n\ntype=\"BagResource\"\n\n[deps]\n\nsource_file=\"res://a.png\"\n", ERR_FILE_CORRUPT },
		{ "further section, no type", "[remap]\n\npath=\"res://a.res\"\n\n[deps]\n", ERR_FILE_CORRUPT },
		{ "further section, with path", "[remap]\n\ntype=\"BagResource\"\npath=\"res://a.res\"\n\n[deps]\n", OK },
		{ "further section, unknown importer", "[remap]\n\ntype=\"BagResource\"\nimporter=\"nobody\"\n\n[deps]\n", ERR_FILE_CORRUPT },
		{ "further section, importer writing no file", "[remap]\n\ntype=\"BagResource\"\nimporter=\"silent\"\n\n[deps]\n", OK },
	};
	for (const auto &c : cases) {
		write("c.png.import", c.text);
		Error err = FAILED;
		ErrorCapture quiet;
		importer->load("res://c.png", String(), &err);
		if (c.expected != OK) {
			EXPECT_EQ(err, c.expected) << c.what;
		} else {
			// The remap passed; what remains is the converted file's load.
			EXPECT_NE(err, ERR_FILE_CORRUPT) << c.what;
		}
	}
	importer->remove_importer(silent);
}

TEST_F(ImporterTest, SyntaxErrorIsReportedWithTheLine) {
	write("bad.png.import", "[remap]\n\npath=\"res://a.res\"\ntype=\n=\n");
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(importer->load("res://bad.png", String(), &err).is_null());
	EXPECT_NE(err, OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("ResourceFormatImporter::load - res://bad.png.import:", 0), 0u) << capture.reports[0].error;
}

TEST_F(ImporterTest, SortOrderComesFromTheResponsibleImporter) {
	EXPECT_EQ(importer->get_import_sort_order("res://x.png"), 0);
	SilentImporter *low = memnew(SilentImporter);
	low->id = "low";
	low->extensions.push_back("png");
	low->order = 5;
	low->priority = 1.0f;
	SilentImporter *high = memnew(SilentImporter);
	high->id = "high";
	high->extensions.push_back("PNG");
	high->order = 100;
	high->priority = 2.0f;
	Ref<ResourceImporter> low_ref(low), high_ref(high);
	importer->add_importer(low_ref);
	importer->add_importer(high_ref);
	EXPECT_EQ(importer->get_import_sort_order("res://x.png"), 100);
	EXPECT_EQ(importer->get_import_sort_order("res://x.ogg"), 0);
	// With a remap file the importer it names decides.
	write("y.png.import", "[remap]\n\nimporter=\"low\"\ntype=\"BagResource\"\n");
	EXPECT_EQ(importer->get_import_sort_order("res://y.png"), 5);
	List<String> extensions;
	importer->get_recognized_extensions(&extensions);
	EXPECT_EQ(extensions.size(), 2);
	importer->remove_importer(low_ref);
	importer->remove_importer(high_ref);
}

TEST_F(ImporterTest, SaverStoresTheUidInTheRemapAndReportsAFailedWrite) {
	write("s.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"BagResource\"\npath=\"res://s.res\"\n\n[params]\n\nflag=true\n");
	Ref<ResourceFormatImporterSaver> remap_saver = Ref<ResourceFormatImporterSaver>::instantiate();
	EXPECT_EQ(remap_saver->set_uid("res://s.png", 12345), OK);
	EXPECT_EQ(importer->get_resource_uid("res://s.png"), 12345);
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	ASSERT_EQ(cf->load(path("s.png.import")), OK);
	EXPECT_EQ(cf->get_value("params", "flag"), Variant(true));
	EXPECT_EQ(cf->get_value("remap", "path"), Variant("res://s.res"));

	EXPECT_NE(remap_saver->set_uid("res://none.png", 1), OK);
	EXPECT_FALSE(on_disk("none.png.import"));

	// Reading works, writing fails: the failure reaches the caller.
	FileAccess::make_default<NoWriteFileAccess>(FileAccess::ACCESS_RESOURCES);
	ErrorCapture capture;
	EXPECT_NE(remap_saver->set_uid("res://s.png", 999), OK);
	FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_RESOURCES);
	EXPECT_EQ(importer->get_resource_uid("res://s.png"), 12345);
	ASSERT_GE(capture.count(), 1u);
}
