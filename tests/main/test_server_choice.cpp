#include "main/main_server_choice.h"
#include "main/main_state.h"

#include "core/config/project_settings.h"
#include "servers/text/text_server_dummy.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_server_choice {

// A text server with a name, a feature count and support data of its own.
class NamedTextServer : public TextServerDummy {
	String name;
	int64_t features;

public:
	std::vector<std::string> *loaded = nullptr;

	NamedTextServer(const String &p_name, int64_t p_features)
	    : name(p_name), features(p_features) {}
	String get_name() const override { return name; }
	int64_t get_features() const override { return features; }
	bool has_feature(Feature p_feature) const override { return (features & p_feature) != 0; }
	String get_support_data_filename() const override { return name + ".dat"; }
	bool load_support_data(const String &p_filename) override {
		loaded->push_back(u8(p_filename));
		return true;
	}
};

TEST(ServerChoiceTest, TheTextDriverComesFromItsNameElseTheMostFeatures) {
	const int64_t support = TextServer::FEATURE_USE_SUPPORT_DATA;
	struct Server {
		const char *name;
		int64_t features;
	};
	const struct Case {
		std::vector<Server> servers;
		const char *option;
		const char *setting;
		int chosen;
		const char *hint;
		std::vector<std::string> loaded;
	} cases[] = {
	    {{{"Dummy", 0}, {"Advanced", 0x7 | support}}, "", "", 1, "Advanced", {"res://Advanced.dat"}},
	    {{{"Dummy", 0}, {"Advanced", 0x7}}, "Dummy", "", 0, "Advanced", {}}, // the hint never lists it
	    {{{"Dummy", 0}, {"Advanced", 0x7}}, "", "Dummy", 0, "Advanced", {}},
	    {{{"Dummy", 0}, {"Advanced", 0x7}}, "advanced", "", 1, "Advanced", {}},       // case counts: features decide
	    {{{"Dummy", 0}, {"A", 0x3}, {"B", 0x5}, {"C", 0x1}}, "", "", 2, "A,B,C", {}}, // a tie: the later one
	    {{{"Dummy", 0}}, "Nothing", "", 0, "", {}},
	    {{{"Dummy", 0}, {"Other", 0}}, "", "", 1, "Other", {}}, // every count 0: the last
	};
	for (const Case &c : cases) {
		ProjectSettings settings;
		TextServerManager manager;
		std::vector<std::string> loaded;
		for (const Server &s : c.servers) {
			Ref<NamedTextServer> server = memnew(NamedTextServer(s.name, s.features));
			server->loaded = &loaded;
			manager.add_interface(Ref<TextServer>(server.ptr()));
		}
		if (*c.setting) {
			settings.set_setting("internationalization/rendering/text_driver", String(c.setting));
		}
		startup_options.text_driver = c.option;
		ASSERT_EQ(choose_text_server(), OK);
		EXPECT_EQ(text_driver_index, c.chosen) << c.option << "/" << c.setting;
		EXPECT_EQ(manager.get_primary_interface(), manager.get_interface(c.chosen));
		EXPECT_EQ(loaded, c.loaded);
		bool found = false;
		List<PropertyInfo> properties;
		settings.get_property_list(&properties);
		for (const PropertyInfo &info : properties) {
			if (info.name == "internationalization/rendering/text_driver") {
				found = true;
				EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
				EXPECT_EQ(u8(info.hint_string), c.hint);
			}
		}
		EXPECT_TRUE(found);
		manager.set_primary_interface(Ref<TextServer>());
	}
	startup_options.text_driver = String();
}

TEST(ServerChoiceTest, NoTextServerFailsTheStage) {
	ProjectSettings settings;
	TextServerManager manager;
	ErrorCapture capture;
	EXPECT_EQ(choose_text_server(), ERR_CANT_CREATE);
	EXPECT_EQ(text_driver_index, -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "setup2");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_CANT_CREATE");
	EXPECT_EQ(capture.reports[0].message, "TextServer: Unable to create TextServer interface.");
}

} // namespace test_server_choice
