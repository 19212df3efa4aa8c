// The input road for key events: Input::parse_input_event walking an action
// map of 200 key actions, then an action query per event, against a
// hand-written std::unordered_map from key to action with a held flag per
// action.

#include "core/input/input.h"
#include "core/input/input_map.h"

#include "bench_variant_setup.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int ACTION_COUNT = 200;
constexpr int EVENT_COUNT = 100000;

Key action_key(int p_action) {
	// Character keys from U+0100 on: one per action.
	return Key(0x100 + p_action);
}

struct KeyStroke {
	int action;
	bool pressed;
};

const std::vector<KeyStroke> &strokes() {
	static const std::vector<KeyStroke> list = [] {
		std::vector<KeyStroke> l;
		std::mt19937 rng(11);
		std::vector<bool> held(ACTION_COUNT, false);
		for (int i = 0; i < EVENT_COUNT; i++) {
			const int action = int(rng() % ACTION_COUNT);
			held[action] = !held[action];
			l.push_back({ action, bool(held[action]) });
		}
		return l;
	}();
	return list;
}

void BM_InputParseKeyEvents(benchmark::State &state) {
	InputMap map;
	Input input;
	input.set_use_accumulated_input(false);
	std::vector<StringName> names;
	for (int i = 0; i < ACTION_COUNT; i++) {
		names.push_back(StringName(String("action_") + String::itos(i)));
		map.add_action(names.back());
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_keycode(action_key(i));
		map.action_add_event(names.back(), Ref<InputEvent>(k.ptr()));
	}
	// Events made once, as a display server hands over ready events.
	std::vector<Ref<InputEvent>> events;
	for (const KeyStroke &s : strokes()) {
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_keycode(action_key(s.action));
		k->set_pressed(s.pressed);
		events.push_back(Ref<InputEvent>(k.ptr()));
	}
	const std::vector<KeyStroke> &list = strokes();
	for (auto _ : state) {
		int held = 0;
		for (size_t i = 0; i < events.size(); i++) {
			input.parse_input_event(events[i]);
			held += input.is_action_pressed(names[list[i].action]);
		}
		benchmark::DoNotOptimize(held);
	}
	state.SetItemsProcessed(state.iterations() * EVENT_COUNT);
}
BENCHMARK(BM_InputParseKeyEvents)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapKeyActions(benchmark::State &state) {
	std::unordered_map<uint32_t, int> key_to_action;
	for (int i = 0; i < ACTION_COUNT; i++) {
		key_to_action[uint32_t(action_key(i))] = i;
	}
	struct RawKey {
		uint32_t code;
		bool pressed;
	};
	std::vector<RawKey> events;
	for (const KeyStroke &s : strokes()) {
		events.push_back({ uint32_t(action_key(s.action)), s.pressed });
	}
	const std::vector<KeyStroke> &list = strokes();
	std::vector<bool> pressed(ACTION_COUNT, false);
	for (auto _ : state) {
		int held = 0;
		for (size_t i = 0; i < events.size(); i++) {
			auto found = key_to_action.find(events[i].code);
			if (found != key_to_action.end()) {
				pressed[found->second] = events[i].pressed;
			}
			held += pressed[list[i].action];
		}
		benchmark::DoNotOptimize(held);
	}
	state.SetItemsProcessed(state.iterations() * EVENT_COUNT);
}
BENCHMARK(BM_UnorderedMapKeyActions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
