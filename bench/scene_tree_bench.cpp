// The node tree against a plain C++ tree of structs (std::vector children,
// std::string names) doing the same work: adding and removing children flat
// and 10 deep, indexed child access, a 10-deep path lookup, propagating a
// notification over the tree, and calling a group.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/string/node_path.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SceneSetup {
	SceneSetup() {
		Thread::make_main_thread();
		Variant::register_services();
		memnew(MessageQueue);
		register_scene_types();
	}
};

const SceneSetup &scene_setup() {
	static SceneSetup setup;
	return setup;
}

// The baseline: what a hand-written tree keeps for the same operations.
struct PlainNode {
	std::string name;
	PlainNode *parent = nullptr;
	std::vector<std::unique_ptr<PlainNode>> children;
	int64_t notified = 0;
	bool in_group = false;

	PlainNode *add_child(std::unique_ptr<PlainNode> p_child) {
		p_child->parent = this;
		children.push_back(std::move(p_child));
		return children.back().get();
	}
	std::unique_ptr<PlainNode> remove_child(PlainNode *p_child) {
		auto it = std::find_if(children.begin(), children.end(), [&](const auto &c) { return c.get() == p_child; });
		std::unique_ptr<PlainNode> out = std::move(*it);
		children.erase(it);
		out->parent = nullptr;
		return out;
	}
	PlainNode *find(const std::string &p_name) {
		for (auto &c : children) {
			if (c->name == p_name) {
				return c.get();
			}
		}
		return nullptr;
	}
	void propagate(int p_what) {
		notified += p_what;
		for (auto &c : children) {
			c->propagate(p_what);
		}
	}
};

// Counts the notifications it receives.
class CountNode : public Node {
	VNCLASS(CountNode, Node);

public:
	int64_t notified = 0;
	void bump() { notified++; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("bump"), &CountNode::bump); }
	void _notification(int p_what) {
		if (p_what == 9999) {
			notified++;
		}
	}
};

std::vector<std::string> names(int p_count) {
	std::vector<std::string> out;
	for (int i = 0; i < p_count; i++) {
		std::string name = "N";
		name += std::to_string(i);
		out.push_back(name);
	}
	return out;
}

std::string chain_name(int p_chain) {
	std::string name = "C";
	name += std::to_string(p_chain);
	return name;
}

std::string level_name(int p_level, int p_sibling) {
	std::string name = "L";
	name += std::to_string(p_level);
	name += '_';
	name += std::to_string(p_sibling);
	return name;
}

constexpr int FLAT = 100000;
constexpr int DEEP_CHAINS = 10000;
constexpr int DEPTH = 10;

void BM_AddRemoveFlat_Node(benchmark::State &state) {
	scene_setup();
	const std::vector<std::string> n = names(FLAT);
	std::vector<StringName> sn;
	for (const std::string &s : n) {
		sn.push_back(StringName(s.c_str()));
	}
	for (auto _ : state) {
		Node *parent = memnew(Node);
		std::vector<Node *> kids(FLAT);
		for (int i = 0; i < FLAT; i++) {
			kids[i] = memnew(Node);
			kids[i]->set_name(sn[i]);
			parent->add_child(kids[i]);
		}
		for (int i = FLAT - 1; i >= 0; i--) {
			parent->remove_child(kids[i]);
			memdelete(kids[i]);
		}
		memdelete(parent);
	}
	state.SetItemsProcessed(state.iterations() * FLAT);
}
BENCHMARK(BM_AddRemoveFlat_Node)->Unit(benchmark::kMillisecond);

void BM_AddRemoveFlat_Plain(benchmark::State &state) {
	const std::vector<std::string> n = names(FLAT);
	for (auto _ : state) {
		PlainNode parent;
		std::vector<PlainNode *> kids(FLAT);
		for (int i = 0; i < FLAT; i++) {
			auto c = std::make_unique<PlainNode>();
			c->name = n[i];
			// Names are unique among siblings: the plain tree checks too.
			kids[i] = parent.add_child(std::move(c));
		}
		for (int i = FLAT - 1; i >= 0; i--) {
			parent.remove_child(kids[i]);
		}
	}
	state.SetItemsProcessed(state.iterations() * FLAT);
}
BENCHMARK(BM_AddRemoveFlat_Plain)->Unit(benchmark::kMillisecond);

void BM_AddRemoveDeep_Node(benchmark::State &state) {
	scene_setup();
	for (auto _ : state) {
		Node *root = memnew(Node);
		for (int c = 0; c < DEEP_CHAINS; c++) {
			Node *at = root;
			for (int d = 0; d < DEPTH; d++) {
				Node *n = memnew(Node);
				n->set_name(d == 0 ? StringName(chain_name(c).c_str()) : SNAME("D"));
				at->add_child(n);
				at = n;
			}
		}
		memdelete(root);
	}
	state.SetItemsProcessed(state.iterations() * DEEP_CHAINS * DEPTH);
}
BENCHMARK(BM_AddRemoveDeep_Node)->Unit(benchmark::kMillisecond);

void BM_AddRemoveDeep_Plain(benchmark::State &state) {
	for (auto _ : state) {
		PlainNode root;
		for (int c = 0; c < DEEP_CHAINS; c++) {
			PlainNode *at = &root;
			for (int d = 0; d < DEPTH; d++) {
				auto n = std::make_unique<PlainNode>();
				n->name = d == 0 ? chain_name(c) : std::string("D");
				at = at->add_child(std::move(n));
			}
		}
	}
	state.SetItemsProcessed(state.iterations() * DEEP_CHAINS * DEPTH);
}
BENCHMARK(BM_AddRemoveDeep_Plain)->Unit(benchmark::kMillisecond);

void BM_GetChild_Node(benchmark::State &state) {
	scene_setup();
	Node *parent = memnew(Node);
	for (int i = 0; i < 1000; i++) {
		parent->add_child(memnew(Node));
	}
	for (auto _ : state) {
		for (int i = 0; i < 1000; i++) {
			benchmark::DoNotOptimize(parent->get_child(i));
		}
	}
	memdelete(parent);
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GetChild_Node);

void BM_GetChild_Plain(benchmark::State &state) {
	PlainNode parent;
	for (int i = 0; i < 1000; i++) {
		parent.add_child(std::make_unique<PlainNode>());
	}
	for (auto _ : state) {
		for (int i = 0; i < 1000; i++) {
			benchmark::DoNotOptimize(parent.children[i].get());
		}
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GetChild_Plain);

// A 10-deep path, each level with 16 siblings to look through.
void BM_GetNodeDeep_Node(benchmark::State &state) {
	scene_setup();
	Node *root = memnew(Node);
	Node *at = root;
	String path;
	for (int d = 0; d < DEPTH; d++) {
		Node *next = nullptr;
		for (int s = 0; s < 16; s++) {
			Node *n = memnew(Node);
			n->set_name(StringName(level_name(d, s).c_str()));
			at->add_child(n);
			next = n;
		}
		path += (d ? "/" : "") + String(next->get_name());
		at = next;
	}
	const NodePath np(path);
	for (auto _ : state) {
		benchmark::DoNotOptimize(root->get_node_or_null(np));
	}
	memdelete(root);
}
BENCHMARK(BM_GetNodeDeep_Node);

void BM_GetNodeDeep_Plain(benchmark::State &state) {
	PlainNode root;
	PlainNode *at = &root;
	std::vector<std::string> path;
	for (int d = 0; d < DEPTH; d++) {
		PlainNode *next = nullptr;
		for (int s = 0; s < 16; s++) {
			auto n = std::make_unique<PlainNode>();
			n->name = level_name(d, s);
			next = at->add_child(std::move(n));
		}
		path.push_back(next->name);
		at = next;
	}
	for (auto _ : state) {
		PlainNode *cur = &root;
		for (const std::string &name : path) {
			cur = cur->find(name);
		}
		benchmark::DoNotOptimize(cur);
	}
}
BENCHMARK(BM_GetNodeDeep_Plain);

void BM_PropagateNotification_Node(benchmark::State &state) {
	scene_setup();
	ClassDB::register_class<CountNode>();
	Node *root = memnew(CountNode);
	std::vector<Node *> level = {root};
	int count = 1;
	while (count < FLAT) {
		std::vector<Node *> next;
		for (Node *p : level) {
			for (int i = 0; i < 10 && count < FLAT; i++, count++) {
				Node *n = memnew(CountNode);
				p->add_child(n);
				next.push_back(n);
			}
		}
		level = next;
	}
	for (auto _ : state) {
		root->propagate_notification(9999);
	}
	memdelete(root);
	state.SetItemsProcessed(state.iterations() * FLAT);
}
BENCHMARK(BM_PropagateNotification_Node)->Unit(benchmark::kMillisecond);

void BM_PropagateNotification_Plain(benchmark::State &state) {
	PlainNode root;
	std::vector<PlainNode *> level = {&root};
	int count = 1;
	while (count < FLAT) {
		std::vector<PlainNode *> next;
		for (PlainNode *p : level) {
			for (int i = 0; i < 10 && count < FLAT; i++, count++) {
				next.push_back(p->add_child(std::make_unique<PlainNode>()));
			}
		}
		level = next;
	}
	for (auto _ : state) {
		root.propagate(1);
		benchmark::DoNotOptimize(root.notified);
	}
	state.SetItemsProcessed(state.iterations() * FLAT);
}
BENCHMARK(BM_PropagateNotification_Plain)->Unit(benchmark::kMillisecond);

constexpr int GROUP = 10000;

void BM_GroupCall_Node(benchmark::State &state) {
	scene_setup();
	ClassDB::register_class<CountNode>();
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	for (int i = 0; i < GROUP; i++) {
		Node *n = memnew(CountNode);
		n->add_to_group("enemies");
		tree->get_root()->add_child(n);
	}
	for (auto _ : state) {
		tree->call_group("enemies", "bump");
	}
	memdelete(tree);
	state.SetItemsProcessed(state.iterations() * GROUP);
}
BENCHMARK(BM_GroupCall_Node)->Unit(benchmark::kMicrosecond);

// The baseline keeps the group as a vector of members and calls a virtual.
struct PlainBumper {
	virtual ~PlainBumper() = default;
	virtual void bump() = 0;
};
struct PlainCounter : PlainBumper {
	int64_t notified = 0;
	void bump() override { notified++; }
};

void BM_GroupCall_Plain(benchmark::State &state) {
	std::vector<std::unique_ptr<PlainCounter>> owned;
	std::vector<PlainBumper *> group;
	for (int i = 0; i < GROUP; i++) {
		owned.push_back(std::make_unique<PlainCounter>());
		group.push_back(owned.back().get());
	}
	for (auto _ : state) {
		const std::vector<PlainBumper *> snapshot = group;
		for (PlainBumper *b : snapshot) {
			b->bump();
		}
	}
	state.SetItemsProcessed(state.iterations() * GROUP);
}
BENCHMARK(BM_GroupCall_Plain)->Unit(benchmark::kMicrosecond);

} // namespace
