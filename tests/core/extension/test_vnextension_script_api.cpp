#include "core/config/project_settings.h"
#include "core/extension/vnextension.h"
#include "core/object/class_db.h"

#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_vnextension_script_api {

// The signatures older scripts were compiled against, to find the kept
// binds by their hashes.
class OlderExtensionShape : public Object {
	VNCLASS(OlderExtensionShape, Object);

public:
	Error open_library(const String &, const String &) { return OK; }
	void close_library() {}
	void initialize_library(VNExtension::InitializationLevel) {}
};

template <typename M>
uint32_t older_hash(M p_method) {
	MethodBind *bind = create_method_bind(p_method);
	const uint32_t hash = bind->get_compatibility_hash();
	memdelete(bind);
	return hash;
}

TEST(ExtensionScriptApiTest, OlderLibraryCallsResolveAndDoNothing) {
	ClassDB::register_class<VNExtension>();
	const struct {
		const char *name;
		uint32_t hash;
		Variant first_argument; // Nil: the method takes none
		Variant result;
	} cases[] = {
		{ "open_library", older_hash(&OlderExtensionShape::open_library), Variant("res://demo.vnextension"), Variant(int64_t(ERR_UNAVAILABLE)) },
		{ "close_library", older_hash(&OlderExtensionShape::close_library), Variant(), Variant() },
		{ "initialize_library", older_hash(&OlderExtensionShape::initialize_library), Variant(int64_t(VNExtension::INITIALIZATION_LEVEL_SCENE)), Variant() },
	};
	Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		bool exists = false;
		bool deprecated = false;
		MethodBind *bind = ClassDB::get_method_with_compatibility("VNExtension", c.name, c.hash, &exists, &deprecated);
		ASSERT_NE(bind, nullptr);
		EXPECT_TRUE(deprecated);
		// Only the kept binds: the current API has no such method.
		EXPECT_EQ(ClassDB::get_method("VNExtension", c.name), nullptr);

		const Variant second("entry");
		const Variant *args[] = { &c.first_argument, &second };
		Callable::CallError error;
		ErrorCapture capture;
		const Variant result = bind->call(extension.ptr(), args, bind->get_argument_count(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result, c.result);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_FALSE(extension->is_library_open());
		EXPECT_EQ(extension->get_level_initialized(), -1);
	}
}

class ExtensionListPathTest : public FileSystemTest {};

TEST_F(ExtensionListPathTest, TheListLivesInTheProjectDataFolder) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	{
		ErrorCapture capture;
		EXPECT_EQ(VNExtension::get_extension_list_path(), "");
		EXPECT_EQ(capture.count(), 1u);
	}
	std::filesystem::create_directories(root + "/hidden");
	std::filesystem::create_directories(root + "/visible");
	write("visible/project.vantor", "[application]\nconfig/use_hidden_project_data_directory=false\n");
	const struct {
		const char *project;
		const char *list;
	} cases[] = {
		{ "hidden", "res://.vantor/extension_list.cfg" },
		{ "visible", "res://vantor/extension_list.cfg" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.project);
		ProjectSettings *settings = memnew(ProjectSettings);
		ErrorCapture capture; // the hidden project has no project file
		settings->setup(path(c.project), "");
		EXPECT_EQ(VNExtension::get_extension_list_path(), c.list);
		memdelete(settings);
	}
}

} // namespace test_vnextension_script_api
