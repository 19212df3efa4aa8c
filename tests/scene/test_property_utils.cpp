#include "scene/property_utils.h"

#include "tests/scene/scene_test_utils.h"

namespace {

TEST(PropertyUtilsTest, ValuesDifferAsSavingSeesThem) {
	const struct {
		const char *what;
		Variant a;
		Variant b;
		bool differs;
	} cases[] = {
	    {"within the relative tolerance", 100000.0, 100000.5, false},
	    {"at the absolute tolerance", 0.0, 0.00001, true},
	    {"below float precision", 1.0, 1.0000001, false},
	    {"doubles beyond float precision", 1.0, 1.00000000001, false},
	    {"NaN", Math::NaN, Math::NaN, true},
	    {"int and float", 1, 1.0, true},
	    {"null object and nil", Variant(static_cast<Object *>(nullptr)), Variant(), false},
	    {"strings", "a", "b", true},
	    {"equal strings", "a", "a", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(PropertyUtils::property_value_differs(nullptr, c.a, c.b), c.differs);
	}
}

class PropertyUtilsTreeTest : public SceneTreeFixture {};

TEST_F(PropertyUtilsTreeTest, NodePathsMatchTheNodesTheyReach) {
	Node *owner = memnew(Node);
	owner->set_name("Owner");
	Node *player = memnew(Node);
	player->set_name("Player");
	root()->add_child(owner);
	owner->add_child(player);
	Object plain;
	const struct {
		const char *what;
		const Object *object;
		Variant a;
		Variant b;
		bool differs;
	} cases[] = {
	    {"path to the node", owner, NodePath("Player"), player, false},
	    {"path to another node", owner, NodePath("Other"), player, true},
	    {"non-node object", &plain, NodePath("Player"), player, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(PropertyUtils::property_value_differs(c.object, c.a, c.b), c.differs);
	}
	Array paths;
	paths.push_back(NodePath("Player"));
	Array nodes;
	nodes.push_back(player);
	EXPECT_FALSE(PropertyUtils::property_value_differs(owner, paths, nodes));
	nodes.push_back(player);
	EXPECT_TRUE(PropertyUtils::property_value_differs(owner, paths, nodes));
}

TEST_F(PropertyUtilsTreeTest, DefaultsComeFromTheClassAndNumberedNamesAreValid) {
	Node *node = memnew(Node);
	root()->add_child(node);
	const struct {
		const char *property;
		bool valid;
	} cases[] = {
	    {"surfaces/2", true},
	    {"surfaces/x", false},
	    {"surfaces/", false},
	    {"nothing", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.property);
		bool valid = !c.valid;
		bool class_default = false;
		const Variant value = PropertyUtils::get_property_default_value(node, c.property, &valid, &class_default);
		EXPECT_EQ(value, Variant());
		EXPECT_EQ(valid, c.valid);
		EXPECT_TRUE(class_default);
	}
	bool valid = false;
	const Variant mode = PropertyUtils::get_property_default_value(node, "process_mode", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(mode, Variant(int64_t(Node::PROCESS_MODE_INHERIT)));
}

} // namespace
