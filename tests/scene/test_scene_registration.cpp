#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"
#include "scene/scene_string_names.h"
#include "tests/test_utils.h"

#include <string>
#include <vector>

namespace {

// --- Scene string names ---------------------------------------------------------

TEST(SceneStringNamesTest, MembersAreInternedFromTheirTexts) {
	const SceneStringNames *names = SceneStringNames::get_singleton();
	ASSERT_NE(names, nullptr);
	const struct {
		const StringName &member;
		const char *text;
	} cases[] = {
	    {names->resized, "resized"},
	    {names->_ready, "_ready"},
	    {names->ready, "ready"},
	    {names->RESET, "RESET"},
	    {names->default_, "default"},
	    {names->output, "output"},
	    {names->Master, "Master"},
	    {names->Start, "Start"},
	    {names->End, "End"},
	    {names->FlatButton, "FlatButton"},
	    {names->update, "update"},
	    {names->updated, "updated"},
	    {names->_shader_overrides_group_active_, "_shader_overrides_group_active_"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.member, StringName(c.text)) << c.text;
	}
	EXPECT_NE(names->ready, names->_ready);
	EXPECT_NE(names->update, names->updated);
	EXPECT_FALSE(names->parent_path.is_absolute());
	ASSERT_EQ(names->parent_path.get_name_count(), 1);
	EXPECT_EQ(names->parent_path.get_name(0), StringName(".."));
	EXPECT_GE(Node::node_hrcr_count.load(), 1u);
}

// --- Class registration chains ----------------------------------------------------

std::vector<std::string> hook_log;

class ChainBase : public Node {
	VNCLASS(ChainBase, Node);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_base_value", "value"), &ChainBase::set_base_value);
		ClassDB::bind_method(D_METHOD("get_base_value"), &ChainBase::get_base_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "base_value"), "set_base_value", "get_base_value");
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		VN_UNUSED(p_value);
		hook_log.push_back("base_set");
		return p_name == StringName("shared");
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		hook_log.push_back("base_get");
		if (p_name == StringName("shared")) {
			r_ret = "base";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "base_dynamic")); }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE || p_what == NOTIFICATION_PREDELETE) {
			hook_log.push_back("base_" + std::to_string(p_what));
		}
	}

public:
	int base_value = 0;
	void set_base_value(int p_value) { base_value = p_value; }
	int get_base_value() const { return base_value; }
};

class ChainMid : public ChainBase {
	VNCLASS(ChainMid, ChainBase);

protected:
	static void _bind_methods() {}
};

class ChainLeaf : public ChainMid {
	VNCLASS(ChainLeaf, ChainMid);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_leaf_value", "value"), &ChainLeaf::set_leaf_value);
		ClassDB::bind_method(D_METHOD("get_leaf_value"), &ChainLeaf::get_leaf_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "leaf_value"), "set_leaf_value", "get_leaf_value");
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		VN_UNUSED(p_name);
		VN_UNUSED(p_value);
		hook_log.push_back("leaf_set");
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		hook_log.push_back("leaf_get");
		if (p_name == StringName("shared") || p_name == StringName("leaf_only")) {
			r_ret = "leaf";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "leaf_dynamic")); }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE || p_what == NOTIFICATION_PREDELETE) {
			hook_log.push_back("leaf_" + std::to_string(p_what));
		}
	}

public:
	int leaf_value = 0;
	void set_leaf_value(int p_value) { leaf_value = p_value; }
	int get_leaf_value() const { return leaf_value; }
};

class ClassRegistrationTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<ChainBase>();
		ClassDB::register_class<ChainMid>();
		ClassDB::register_class<ChainLeaf>();
		hook_log.clear();
	}
};

TEST_F(ClassRegistrationTest, SetAsksRootFirstAndGetMostDerivedFirst) {
	ChainLeaf *leaf = memnew(ChainLeaf);
	hook_log.clear();
	leaf->set("shared", 1);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"base_set"}));
	hook_log.clear();
	leaf->set("other", 1);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"base_set", "leaf_set"}));

	hook_log.clear();
	EXPECT_EQ(String(leaf->get("shared")), "leaf");
	EXPECT_EQ(hook_log, (std::vector<std::string>{"leaf_get"}));
	hook_log.clear();
	bool valid = false;
	leaf->get("nothing", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"leaf_get", "base_get"}));
	memdelete(leaf);
}

static std::vector<std::string> class_sections(const List<PropertyInfo> &p_list) {
	std::vector<std::string> out;
	for (const PropertyInfo &info : p_list) {
		if (info.usage == PROPERTY_USAGE_CATEGORY) {
			out.push_back("[" + u8(info.name) + "]");
		} else if (info.name == "base_value" || info.name == "base_dynamic" || info.name == "leaf_value" || info.name == "leaf_dynamic") {
			out.push_back(u8(info.name));
		}
	}
	return out;
}

TEST_F(ClassRegistrationTest, PropertyListIsBuiltClassByClass) {
	ChainLeaf *leaf = memnew(ChainLeaf);
	List<PropertyInfo> list;
	leaf->get_property_list(&list);
	const std::vector<std::string> forward = {"[Node]", "[ChainBase]", "base_value", "base_dynamic", "[ChainMid]", "[ChainLeaf]", "leaf_value", "leaf_dynamic"};
	EXPECT_EQ(class_sections(list), forward);

	List<PropertyInfo> reversed;
	leaf->get_property_list(&reversed, true);
	const std::vector<std::string> backward = {"[ChainLeaf]", "leaf_value", "leaf_dynamic", "[ChainMid]", "[ChainBase]", "base_value", "base_dynamic", "[Node]"};
	EXPECT_EQ(class_sections(reversed), backward);
	memdelete(leaf);
}

TEST_F(ClassRegistrationTest, NotificationsRunBaseFirstAndPredeleteMostDerivedFirst) {
	Object *obj = ClassDB::instantiate("ChainLeaf");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"base_0", "leaf_0"}));
	hook_log.clear();
	memdelete(obj);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"leaf_1", "base_1"}));
}

TEST_F(ClassRegistrationTest, ClassTagsCoverTheWholeChain) {
	ChainLeaf *leaf = memnew(ChainLeaf);
	EXPECT_TRUE(leaf->is_class_ptr(ChainLeaf::get_class_ptr_static()));
	EXPECT_TRUE(leaf->is_class_ptr(ChainMid::get_class_ptr_static()));
	EXPECT_TRUE(leaf->is_class_ptr(Node::get_class_ptr_static()));
	EXPECT_TRUE(leaf->is_class_ptr(Object::get_class_ptr_static()));
	EXPECT_FALSE(leaf->is_class_ptr(Viewport::get_class_ptr_static()));
	const VNType *type = ChainLeaf::get_type_record_static();
	ASSERT_EQ(type->ancestry_names.size(), 5);
	EXPECT_EQ(type->ancestry_names[0], StringName("ChainLeaf"));
	EXPECT_EQ(type->ancestry_names[4], StringName("Object"));
	memdelete(leaf);
}

TEST_F(ClassRegistrationTest, AbstractViewportCannotBeCreatedByName) {
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Viewport"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Class 'Viewport' or its base class cannot be instantiated.");
	EXPECT_FALSE(ClassDB::can_instantiate("Viewport"));
	EXPECT_TRUE(ClassDB::can_instantiate("Node"));
}

// --- Resource base extensions --------------------------------------------------------

class SceneTestMaterial : public Resource {
	VNCLASS(SceneTestMaterial, Resource);
	RES_BASE_EXTENSION("scntmat");

protected:
	static void _bind_methods() {}
};

class SceneTestSubMaterial : public SceneTestMaterial {
	VNCLASS(SceneTestSubMaterial, SceneTestMaterial);

protected:
	static void _bind_methods() {}
};

TEST(SceneResourceRegistrationTest, RegistrationRecordsTheDeclaringClassesExtension) {
	EXPECT_FALSE(ClassDB::has_resource_extension("scntmat"));
	// The subclass registers first; the entry still names the declarer.
	ClassDB::register_class<SceneTestSubMaterial>();
	EXPECT_TRUE(ClassDB::has_resource_extension("scntmat"));
	ClassDB::register_abstract_class<SceneTestMaterial>();
	List<String> extensions;
	ClassDB::get_resource_extensions_for_class("SceneTestMaterial", &extensions);
	bool listed = false;
	for (const String &extension : extensions) {
		listed = listed || extension == "scntmat";
	}
	EXPECT_TRUE(listed);
	SceneTestSubMaterial *material = memnew(SceneTestSubMaterial);
	EXPECT_EQ(material->get_base_extension(), "scntmat");
	memdelete(material);
}

} // namespace
