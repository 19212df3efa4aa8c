#include "scene/main/node.h"

TEST(NodeSmokeTest, ChildIsListed) {
	Node *parent = memnew(Node);
	Node *child = memnew(Node);
	child->set_name("A");
	parent->add_child(child);
	EXPECT_EQ(parent->get_child_count(), 1);
	memdelete(parent);
}
