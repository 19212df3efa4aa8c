// The hot paths every later subsystem calls, each beside its anchor in the
// same process, so one run gives every ratio under one machine state:
//   BM_<Path>/...           the engine's path
//   BM_<Path>Anchor/...     the plain C++ doing the same work
// scripts/bench-hot-paths runs this program pinned and prints the ratios.
// The allocator state measured is in the run's context (bench_machine.h).

#include "bench/bench_machine.h"
#include "bench/bench_variant_setup.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace hot_paths {

// Keeps a call opaque to the optimiser, so an anchor is a real call.
template <typename T>
T *opaque(T *p_pointer) {
	asm volatile(""
	             : "+r"(p_pointer));
	return p_pointer;
}

// --- Object::callp of a bound method ------------------------------------------------

class Counter : public Object {
	VNCLASS(Counter, Object);

public:
	int64_t value = 0;
	__attribute__((noinline)) int64_t add(int64_t p_amount) {
		value += p_amount;
		return value;
	}
	__attribute__((noinline)) void on_hit(int64_t p_amount) { value += p_amount; }
	__attribute__((noinline)) void increment() { value++; }
	__attribute__((noinline)) void decrement() { value--; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "amount"), &Counter::add);
		ClassDB::bind_method(D_METHOD("increment"), &Counter::increment);
		ClassDB::bind_method(D_METHOD("decrement"), &Counter::decrement);
	}
};

void register_counter() {
	if (!ClassDB::class_exists("Counter")) {
		ClassDB::register_class<Counter>();
	}
}

void BM_Callp(benchmark::State &p_state) {
	register_counter();
	Counter *counter = memnew(Counter);
	const StringName method("add");
	const Variant one = 1;
	const Variant *args[] = {&one};
	for (auto _ : p_state) {
		Callable::CallError ce;
		Variant ret = counter->callp(method, args, 1, ce);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(counter);
}
BENCHMARK(BM_Callp);

// The same call through a std::function taking and giving Variants, as a
// by-name call does.
void BM_CallpAnchor(benchmark::State &p_state) {
	Counter *counter = memnew(Counter);
	std::function<Variant(const Variant &)> call = [counter](const Variant &p_amount) { return Variant(counter->add(int64_t(p_amount))); };
	std::function<Variant(const Variant &)> *through = opaque(&call);
	const Variant one = 1;
	for (auto _ : p_state) {
		Variant ret = (*through)(one);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(counter);
}
BENCHMARK(BM_CallpAnchor);

// --- emit_signal to 10 connections ---------------------------------------------------

constexpr int CONNECTIONS = 10;

void BM_EmitSignal(benchmark::State &p_state) {
	std::vector<Counter *> receivers;
	Object *emitter = memnew(Object);
	const StringName hit("hit");
	emitter->add_user_signal(MethodInfo(hit, PropertyInfo(Variant::INT, "amount")));
	for (int i = 0; i < CONNECTIONS; i++) {
		receivers.push_back(memnew(Counter));
		emitter->connect(hit, callable_mp(receivers.back(), &Counter::on_hit));
	}
	int64_t x = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(emitter->emit_signal(hit, ++x));
	}
	memdelete(emitter);
	for (Counter *r : receivers) {
		memdelete(r);
	}
}
BENCHMARK(BM_EmitSignal);

void BM_EmitSignalAnchor(benchmark::State &p_state) {
	std::vector<Counter *> receivers;
	std::vector<std::function<void(const Variant &)>> slots;
	for (int i = 0; i < CONNECTIONS; i++) {
		Counter *r = memnew(Counter);
		receivers.push_back(r);
		slots.push_back([r](const Variant &p_amount) { r->on_hit(int64_t(p_amount)); });
	}
	std::vector<std::function<void(const Variant &)>> *list = opaque(&slots);
	int64_t x = 0;
	for (auto _ : p_state) {
		const Variant amount = ++x;
		for (const std::function<void(const Variant &)> &slot : *list) {
			slot(amount);
		}
	}
	for (Counter *r : receivers) {
		memdelete(r);
	}
}
BENCHMARK(BM_EmitSignalAnchor);

// --- CallQueue push + flush ------------------------------------------------------------

constexpr int QUEUED_CALLS = 10000;

void BM_CallQueue(benchmark::State &p_state) {
	Counter *counter = memnew(Counter);
	const Callable callable = callable_mp(counter, &Counter::on_hit);
	CallQueue queue;
	for (auto _ : p_state) {
		for (int i = 0; i < QUEUED_CALLS; i++) {
			queue.push_callable(callable, 1);
		}
		queue.flush();
	}
	if (counter->value != int64_t(QUEUED_CALLS) * int64_t(p_state.iterations())) {
		p_state.SkipWithError("not every call was made");
	}
	memdelete(counter);
	p_state.SetItemsProcessed(p_state.iterations() * QUEUED_CALLS);
}
BENCHMARK(BM_CallQueue)->Unit(benchmark::kMicrosecond);

// A queue of closures each holding its Variant argument, drained in order.
void BM_CallQueueAnchor(benchmark::State &p_state) {
	Counter *counter = memnew(Counter);
	std::vector<std::function<void()>> queue;
	for (auto _ : p_state) {
		for (int i = 0; i < QUEUED_CALLS; i++) {
			Variant amount = 1;
			queue.emplace_back([counter, amount] { counter->on_hit(int64_t(amount)); });
		}
		for (const std::function<void()> &call : queue) {
			call();
		}
		queue.clear();
		benchmark::DoNotOptimize(queue.data());
	}
	memdelete(counter);
	p_state.SetItemsProcessed(p_state.iterations() * QUEUED_CALLS);
}
BENCHMARK(BM_CallQueueAnchor)->Unit(benchmark::kMicrosecond);

// --- UndoRedo commit / undo / redo of 10k actions ---------------------------------------

constexpr int ACTIONS = 10000;

void BM_UndoRedo(benchmark::State &p_state) {
	register_counter();
	Counter *counter = memnew(Counter);
	const Callable increment(counter, "increment");
	const Callable decrement(counter, "decrement");
	const String name = "Step";
	for (auto _ : p_state) {
		UndoRedo *history = memnew(UndoRedo);
		for (int i = 0; i < ACTIONS; i++) {
			history->create_action(name);
			history->add_do_method(increment);
			history->add_undo_method(decrement);
			history->commit_action();
		}
		while (history->undo()) {
		}
		while (history->redo()) {
		}
		memdelete(history);
	}
	if (counter->value != int64_t(ACTIONS) * int64_t(p_state.iterations())) {
		p_state.SkipWithError("the history did not make every call");
	}
	memdelete(counter);
	p_state.SetItemsProcessed(p_state.iterations() * ACTIONS);
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoAnchor(benchmark::State &p_state) {
	Counter *counter = memnew(Counter);
	for (auto _ : p_state) {
		std::vector<std::pair<std::string, std::pair<std::function<void()>, std::function<void()>>>> history;
		size_t current = 0;
		for (int i = 0; i < ACTIONS; i++) {
			history.emplace_back("Step", std::make_pair([counter] { counter->increment(); }, [counter] { counter->decrement(); }));
			history.back().second.first();
			current++;
		}
		while (current > 0) {
			history[--current].second.second();
		}
		while (current < history.size()) {
			history[current++].second.first();
		}
		benchmark::DoNotOptimize(history.data());
	}
	memdelete(counter);
	p_state.SetItemsProcessed(p_state.iterations() * ACTIONS);
}
BENCHMARK(BM_UndoRedoAnchor)->Unit(benchmark::kMicrosecond);

// --- WorkerThreadPool -------------------------------------------------------------------

constexpr int EMPTY_TASKS = 100000;
constexpr int ELEMENTS = 1000000;

// One mutex, one condition variable, a deque of std::function jobs.
class PlainPool {
	std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable idle;
	std::deque<std::function<void()>> jobs;
	std::vector<std::thread> threads;
	int pending = 0;
	bool stop = false;

	void worker() {
		std::unique_lock<std::mutex> lock(mutex);
		while (true) {
			wake.wait(lock, [this] { return stop || !jobs.empty(); });
			if (jobs.empty()) {
				return;
			}
			std::function<void()> job = std::move(jobs.front());
			jobs.pop_front();
			lock.unlock();
			job();
			lock.lock();
			if (--pending == 0) {
				idle.notify_all();
			}
		}
	}

public:
	void add(std::function<void()> p_job) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			jobs.push_back(std::move(p_job));
			pending++;
		}
		wake.notify_one();
	}
	void wait_all() {
		std::unique_lock<std::mutex> lock(mutex);
		idle.wait(lock, [this] { return pending == 0; });
	}
	explicit PlainPool(int p_threads) {
		for (int i = 0; i < p_threads; i++) {
			threads.emplace_back([this] { worker(); });
		}
	}
	~PlainPool() {
		{
			std::lock_guard<std::mutex> lock(mutex);
			stop = true;
		}
		wake.notify_all();
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
};

std::vector<float> &element_data() {
	static std::vector<float> data(ELEMENTS, 1.0f);
	return data;
}

void touch_element(void *p_data, uint32_t p_index) {
	float *data = static_cast<float *>(p_data);
	data[p_index] = data[p_index] * 1.0001f + 0.5f;
}

// Argument: worker threads. The 1-worker cases share one core between the
// submitting thread and the worker, as a pool on a one-core machine does.
void BM_PoolEmptyTasks(benchmark::State &p_state) {
	WorkerThreadPool pool;
	pool.init(int(p_state.range(0)));
	std::vector<WorkerThreadPool::TaskID> ids(EMPTY_TASKS);
	for (auto _ : p_state) {
		for (int i = 0; i < EMPTY_TASKS; i++) {
			ids[size_t(i)] = pool.add_function_task(
			    +[](void *) {}, nullptr, true);
		}
		for (WorkerThreadPool::TaskID id : ids) {
			pool.wait_for_task_completion(id);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * EMPTY_TASKS);
}
BENCHMARK(BM_PoolEmptyTasks)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PoolEmptyTasksAnchor(benchmark::State &p_state) {
	PlainPool pool(int(p_state.range(0)));
	for (auto _ : p_state) {
		for (int i = 0; i < EMPTY_TASKS; i++) {
			pool.add([] {});
		}
		pool.wait_all();
	}
	p_state.SetItemsProcessed(p_state.iterations() * EMPTY_TASKS);
}
BENCHMARK(BM_PoolEmptyTasksAnchor)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PoolGroupTask(benchmark::State &p_state) {
	if (!bench_machine::has_cpus_for(p_state, int(p_state.range(0)))) {
		return;
	}
	WorkerThreadPool pool;
	pool.init(int(p_state.range(0)));
	float *data = element_data().data();
	for (auto _ : p_state) {
		pool.wait_for_group_task_completion(pool.add_function_group_task(&touch_element, data, ELEMENTS, -1, true));
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENTS);
}
BENCHMARK(BM_PoolGroupTask)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same sharing the pool does: each job claims indices from one counter.
void BM_PoolGroupTaskAnchor(benchmark::State &p_state) {
	const int workers = int(p_state.range(0));
	if (!bench_machine::has_cpus_for(p_state, workers)) {
		return;
	}
	PlainPool pool(workers);
	float *data = element_data().data();
	for (auto _ : p_state) {
		std::atomic<uint32_t> next{0};
		for (int t = 0; t < workers; t++) {
			pool.add([&next, data] {
				for (uint32_t i = next.fetch_add(1); i < uint32_t(ELEMENTS); i = next.fetch_add(1)) {
					touch_element(data, i);
				}
			});
		}
		pool.wait_all();
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENTS);
}
BENCHMARK(BM_PoolGroupTaskAnchor)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- JSON and the Variant text reader, 5 MB ------------------------------------------------

constexpr size_t JSON_BYTES = 5 * 1024 * 1024;

std::string make_json() {
	std::mt19937 rng(11);
	std::uniform_int_distribution<int> small(0, 999);
	std::uniform_real_distribution<double> real(-1000.0, 1000.0);
	std::string text = "[\n";
	char digits[32];
	for (int i = 0; text.size() < JSON_BYTES; i++) {
		if (i > 0) {
			text += ",\n";
		}
		text += "{\"id\": " + std::to_string(i);
		text += ", \"name\": \"user " + std::to_string(small(rng)) + (i % 7 == 0 ? " \\\"quoted\\\"\\n" : "") + (i % 11 == 0 ? " caf\xC3\xA9" : "") + "\"";
		text += ", \"email\": \"someone" + std::to_string(i) + "@example.org\"";
		const std::to_chars_result score = std::to_chars(digits, digits + sizeof(digits), real(rng));
		text += ", \"score\": " + std::string(digits, score.ptr);
		text += ", \"active\": ";
		text += i % 2 ? "true" : "false";
		text += ", \"tags\": [\"red\", \"green\", \"tag" + std::to_string(small(rng)) + "\"]";
		text += ", \"point\": {\"x\": " + std::to_string(small(rng)) + ", \"y\": " + std::to_string(-small(rng)) + ", \"note\": null}";
		text += "}";
	}
	text += "\n]\n";
	return text;
}

const std::string &json_bytes() {
	static const std::string text = make_json();
	return text;
}

const String &json_text() {
	static const String text = String::utf8(json_bytes().data(), int64_t(json_bytes().size()));
	return text;
}

// Parse and release, both timed: a reader's result is freed by someone.
void BM_JSONParse(benchmark::State &p_state) {
	const String &text = json_text();
	for (auto _ : p_state) {
		Variant value;
		String message;
		int line = 0;
		if (JSON::_parse_string(text, value, message, line) != OK) {
			p_state.SkipWithError("the document did not parse");
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json_bytes().size()));
}
BENCHMARK(BM_JSONParse)->Unit(benchmark::kMillisecond);

void BM_VariantTextRead(benchmark::State &p_state) {
	for (auto _ : p_state) {
		VariantParser::StreamString stream;
		stream.text = json_text();
		Variant value;
		String error_text;
		int line = 1;
		if (VariantParser::read_stream_value(&stream, value, error_text, line) != OK) {
			p_state.SkipWithError("the document did not parse");
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json_bytes().size()));
}
BENCHMARK(BM_VariantTextRead)->Unit(benchmark::kMillisecond);

void BM_JSONParseAnchor(benchmark::State &p_state) {
	const std::string &text = json_bytes();
	for (auto _ : p_state) {
		rapidjson::Document dom;
		dom.Parse(text.data(), text.size());
		if (dom.HasParseError()) {
			p_state.SkipWithError("the document did not parse");
			break;
		}
		benchmark::DoNotOptimize(dom);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JSONParseAnchor)->Unit(benchmark::kMillisecond);

void BM_JSONStringify(benchmark::State &p_state) {
	Variant value;
	String message;
	int line = 0;
	JSON::_parse_string(json_text(), value, message, line);
	for (auto _ : p_state) {
		String text = JSON::stringify(value, "", false, true);
		benchmark::DoNotOptimize(text.ptr());
	}
}
BENCHMARK(BM_JSONStringify)->Unit(benchmark::kMillisecond);

void BM_JSONStringifyAnchor(benchmark::State &p_state) {
	rapidjson::Document dom;
	dom.Parse(json_bytes().data(), json_bytes().size());
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		dom.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetSize());
	}
}
BENCHMARK(BM_JSONStringifyAnchor)->Unit(benchmark::kMillisecond);

// --- Dictionary with int keys ---------------------------------------------------------------

constexpr int64_t DICTIONARY_KEYS = 1000000;

const std::vector<int64_t> &shuffled_keys() {
	static const std::vector<int64_t> keys = [] {
		std::vector<int64_t> k(DICTIONARY_KEYS);
		for (int64_t i = 0; i < DICTIONARY_KEYS; i++) {
			k[size_t(i)] = i * 7919;
		}
		std::shuffle(k.begin(), k.end(), std::mt19937(5));
		return k;
	}();
	return keys;
}

void BM_DictionaryIntInsert(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = shuffled_keys();
	for (auto _ : p_state) {
		Dictionary d;
		for (int64_t key : keys) {
			d[key] = key;
		}
		benchmark::DoNotOptimize(d.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * DICTIONARY_KEYS);
}
BENCHMARK(BM_DictionaryIntInsert)->Unit(benchmark::kMillisecond);

void BM_DictionaryIntInsertAnchor(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = shuffled_keys();
	for (auto _ : p_state) {
		std::unordered_map<int64_t, Variant> m;
		for (int64_t key : keys) {
			m[key] = key;
		}
		benchmark::DoNotOptimize(m.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * DICTIONARY_KEYS);
}
BENCHMARK(BM_DictionaryIntInsertAnchor)->Unit(benchmark::kMillisecond);

void BM_DictionaryIntLookup(benchmark::State &p_state) {
	std::vector<int64_t> order = shuffled_keys();
	Dictionary d;
	for (int64_t i = 0; i < DICTIONARY_KEYS; i++) {
		d[i * 7919] = i;
	}
	std::shuffle(order.begin(), order.end(), std::mt19937(9));
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int64_t key : order) {
			sum += int64_t(*d.getptr(key));
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * DICTIONARY_KEYS);
}
BENCHMARK(BM_DictionaryIntLookup)->Unit(benchmark::kMillisecond);

void BM_DictionaryIntLookupAnchor(benchmark::State &p_state) {
	std::vector<int64_t> order = shuffled_keys();
	std::unordered_map<int64_t, Variant> m;
	for (int64_t i = 0; i < DICTIONARY_KEYS; i++) {
		m[i * 7919] = i;
	}
	std::shuffle(order.begin(), order.end(), std::mt19937(9));
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int64_t key : order) {
			sum += int64_t(m.find(key)->second);
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * DICTIONARY_KEYS);
}
BENCHMARK(BM_DictionaryIntLookupAnchor)->Unit(benchmark::kMillisecond);

// --- var_to_bytes of a 10k mixed Array ---------------------------------------------------------

constexpr int MIXED_COUNT = 10000;

Array mixed_array() {
	Array array;
	for (int i = 0; i < MIXED_COUNT; i++) {
		array.push_back(i % 3 == 0 ? Variant(i) : (i % 3 == 1 ? Variant(i * 0.5) : Variant(String::num_int64(i))));
	}
	return array;
}

void BM_VarToBytesEncode(benchmark::State &p_state) {
	const Variant array = mixed_array();
	for (auto _ : p_state) {
		PackedByteArray bytes;
		encode_variant_to_bytes(array, bytes);
		benchmark::DoNotOptimize(bytes.ptr());
	}
}
BENCHMARK(BM_VarToBytesEncode)->Unit(benchmark::kMicrosecond);

void BM_VarToBytesDecode(benchmark::State &p_state) {
	PackedByteArray bytes;
	encode_variant_to_bytes(mixed_array(), bytes);
	for (auto _ : p_state) {
		Variant back;
		decode_variant(back, bytes.ptr(), int(bytes.size()));
		benchmark::DoNotOptimize(back);
	}
}
BENCHMARK(BM_VarToBytesDecode)->Unit(benchmark::kMicrosecond);

// A hand-written tagged serializer of the same values: a 4-byte tag, then
// 8 bytes of number or a length and the UTF-8 text padded to 4 bytes.
struct Tagged {
	uint32_t tag = 0; // 1 int, 2 float, 3 text
	int64_t integer = 0;
	double real = 0;
	std::u32string text;
};

std::vector<Tagged> mixed_tagged() {
	std::vector<Tagged> values(MIXED_COUNT);
	for (int i = 0; i < MIXED_COUNT; i++) {
		Tagged &t = values[size_t(i)];
		t.tag = uint32_t(i % 3 + 1);
		t.integer = i;
		t.real = i * 0.5;
		const std::string digits = std::to_string(i);
		t.text.assign(digits.begin(), digits.end());
	}
	return values;
}

template <typename T>
void put(std::vector<uint8_t> &r_out, const T &p_value) {
	const size_t at = r_out.size();
	r_out.resize(at + sizeof(T));
	memcpy(r_out.data() + at, &p_value, sizeof(T));
}

__attribute__((noinline)) void tagged_encode(const std::vector<Tagged> &p_values, std::vector<uint8_t> &r_out) {
	r_out.clear();
	put(r_out, uint32_t(p_values.size()));
	for (const Tagged &t : p_values) {
		put(r_out, t.tag);
		if (t.tag == 1) {
			put(r_out, t.integer);
		} else if (t.tag == 2) {
			put(r_out, t.real);
		} else {
			std::string utf8;
			for (char32_t c : t.text) {
				if (c < 0x80) {
					utf8 += char(c);
				} else if (c < 0x800) {
					utf8 += char(0xC0 | (c >> 6));
					utf8 += char(0x80 | (c & 0x3F));
				} else {
					utf8 += char(0xE0 | (c >> 12));
					utf8 += char(0x80 | ((c >> 6) & 0x3F));
					utf8 += char(0x80 | (c & 0x3F));
				}
			}
			put(r_out, uint32_t(utf8.size()));
			const size_t at = r_out.size();
			r_out.resize(at + ((utf8.size() + 3) & ~size_t(3)), 0);
			memcpy(r_out.data() + at, utf8.data(), utf8.size());
		}
	}
}

__attribute__((noinline)) void tagged_decode(const std::vector<uint8_t> &p_in, std::vector<Tagged> &r_values) {
	const uint8_t *at = p_in.data();
	uint32_t count = 0;
	memcpy(&count, at, 4);
	at += 4;
	r_values.clear();
	r_values.resize(count);
	for (Tagged &t : r_values) {
		memcpy(&t.tag, at, 4);
		at += 4;
		if (t.tag == 1) {
			memcpy(&t.integer, at, 8);
			at += 8;
		} else if (t.tag == 2) {
			memcpy(&t.real, at, 8);
			at += 8;
		} else {
			uint32_t length = 0;
			memcpy(&length, at, 4);
			at += 4;
			t.text.clear();
			for (uint32_t i = 0; i < length;) {
				const uint8_t c = at[i];
				if (c < 0x80) {
					t.text += char32_t(c);
					i++;
				} else if (c < 0xE0) {
					t.text += char32_t(((c & 0x1F) << 6) | (at[i + 1] & 0x3F));
					i += 2;
				} else {
					t.text += char32_t(((c & 0x0F) << 12) | ((at[i + 1] & 0x3F) << 6) | (at[i + 2] & 0x3F));
					i += 3;
				}
			}
			at += (length + 3) & ~uint32_t(3);
		}
	}
}

void BM_VarToBytesEncodeAnchor(benchmark::State &p_state) {
	const std::vector<Tagged> values = mixed_tagged();
	for (auto _ : p_state) {
		std::vector<uint8_t> out;
		tagged_encode(values, out);
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_VarToBytesEncodeAnchor)->Unit(benchmark::kMicrosecond);

void BM_VarToBytesDecodeAnchor(benchmark::State &p_state) {
	std::vector<uint8_t> bytes;
	tagged_encode(mixed_tagged(), bytes);
	for (auto _ : p_state) {
		std::vector<Tagged> back;
		tagged_decode(bytes, back);
		benchmark::DoNotOptimize(back.data());
	}
}
BENCHMARK(BM_VarToBytesDecodeAnchor)->Unit(benchmark::kMicrosecond);

// --- StringName from 4 threads ---------------------------------------------------------------

constexpr int NAME_COUNT = 1024;

struct Names {
	std::vector<String> strings;
	std::vector<StringName> held; // keeps every name interned
	// The anchor: a read-only open-addressed set, found without any lock.
	std::vector<const String *> slots;
	uint32_t mask = 4095;

	Names() {
		slots.assign(mask + 1, nullptr);
		for (int i = 0; i < NAME_COUNT; i++) {
			strings.push_back(String("node_property_") + String::num_int64(i * 7919) + String("_value"));
		}
		for (const String &s : strings) {
			held.emplace_back(s);
			uint32_t pos = s.hash() & mask;
			while (slots[pos] != nullptr) {
				pos = (pos + 1) & mask;
			}
			slots[pos] = &s;
		}
	}
	const String *find(const String &p_text) const {
		uint32_t pos = p_text.hash() & mask;
		while (slots[pos] != nullptr && !(*slots[pos] == p_text)) {
			pos = (pos + 1) & mask;
		}
		return slots[pos];
	}
};

Names &names() {
	static Names instance;
	return instance;
}

void BM_StringNameFromText(benchmark::State &p_state) {
	if (!bench_machine::has_cpus_for(p_state, p_state.threads())) {
		return;
	}
	Names &n = names();
	int i = int(p_state.thread_index()) * 97;
	for (auto _ : p_state) {
		StringName name(n.strings[size_t(i)]);
		benchmark::DoNotOptimize(name.data_unique_pointer());
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_StringNameFromText)->Threads(4);

void BM_StringNameFromTextAnchor(benchmark::State &p_state) {
	if (!bench_machine::has_cpus_for(p_state, p_state.threads())) {
		return;
	}
	Names &n = names();
	int i = int(p_state.thread_index()) * 97;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(n.find(n.strings[size_t(i)]));
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_StringNameFromTextAnchor)->Threads(4);

// --- String += "literal" ------------------------------------------------------------------------

void BM_StringAppendLiteral(benchmark::State &p_state) {
	for (auto _ : p_state) {
		String s;
		for (int i = 0; i < 256; i++) {
			s += "piece_";
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}
BENCHMARK(BM_StringAppendLiteral);

void BM_StringAppendLiteralAnchor(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::u32string s;
		for (int i = 0; i < 256; i++) {
			s += U"piece_";
		}
		benchmark::DoNotOptimize(s.data());
	}
}
BENCHMARK(BM_StringAppendLiteralAnchor);

// --- Input event matching -----------------------------------------------------------------------

constexpr int INPUT_ACTIONS = 200;
constexpr int INPUT_EVENTS = 100000;

Key action_key(int p_action) {
	return Key(0x100 + p_action); // character keys from U+0100, one per action
}

struct KeyStroke {
	int action;
	bool pressed;
};

const std::vector<KeyStroke> &strokes() {
	static const std::vector<KeyStroke> list = [] {
		std::vector<KeyStroke> l;
		std::mt19937 rng(11);
		std::vector<bool> held(INPUT_ACTIONS, false);
		for (int i = 0; i < INPUT_EVENTS; i++) {
			const int action = int(rng() % INPUT_ACTIONS);
			held[size_t(action)] = !held[size_t(action)];
			l.push_back({action, bool(held[size_t(action)])});
		}
		return l;
	}();
	return list;
}

void BM_InputEventMatching(benchmark::State &p_state) {
	InputMap map;
	Input input;
	input.set_use_accumulated_input(false);
	std::vector<StringName> action_names;
	for (int i = 0; i < INPUT_ACTIONS; i++) {
		action_names.push_back(StringName(String("action_") + String::itos(i)));
		map.add_action(action_names.back());
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_keycode(action_key(i));
		map.action_add_event(action_names.back(), Ref<InputEvent>(k.ptr()));
	}
	std::vector<Ref<InputEvent>> events;
	for (const KeyStroke &s : strokes()) {
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_keycode(action_key(s.action));
		k->set_pressed(s.pressed);
		events.push_back(Ref<InputEvent>(k.ptr()));
	}
	const std::vector<KeyStroke> &list = strokes();
	for (auto _ : p_state) {
		int held = 0;
		for (size_t i = 0; i < events.size(); i++) {
			input.parse_input_event(events[i]);
			held += input.is_action_pressed(action_names[size_t(list[i].action)]);
		}
		benchmark::DoNotOptimize(held);
	}
	p_state.SetItemsProcessed(p_state.iterations() * INPUT_EVENTS);
}
BENCHMARK(BM_InputEventMatching)->Unit(benchmark::kMillisecond);

void BM_InputEventMatchingAnchor(benchmark::State &p_state) {
	std::unordered_map<uint32_t, int> key_to_action;
	for (int i = 0; i < INPUT_ACTIONS; i++) {
		key_to_action[uint32_t(action_key(i))] = i;
	}
	struct RawKey {
		uint32_t code;
		bool pressed;
	};
	std::vector<RawKey> events;
	for (const KeyStroke &s : strokes()) {
		events.push_back({uint32_t(action_key(s.action)), s.pressed});
	}
	const std::vector<KeyStroke> &list = strokes();
	std::vector<bool> pressed(INPUT_ACTIONS, false);
	for (auto _ : p_state) {
		int held = 0;
		for (size_t i = 0; i < events.size(); i++) {
			auto found = key_to_action.find(events[i].code);
			if (found != key_to_action.end()) {
				pressed[size_t(found->second)] = events[i].pressed;
			}
			held += pressed[size_t(list[i].action)];
		}
		benchmark::DoNotOptimize(held);
	}
	p_state.SetItemsProcessed(p_state.iterations() * INPUT_EVENTS);
}
BENCHMARK(BM_InputEventMatchingAnchor)->Unit(benchmark::kMillisecond);

// --- Resource cache hit -------------------------------------------------------------------------

constexpr int PATH_COUNT = 1024;

struct StringHasher {
	size_t operator()(const String &p_string) const { return p_string.hash(); }
};

struct Resources {
	Vector<String> paths;
	Vector<Ref<Resource>> held; // cached only while alive
	std::unordered_map<String, Ref<Resource>, StringHasher> map;

	Resources() {
		for (int i = 0; i < PATH_COUNT; i++) {
			const String path = String("res://textures/level_") + String::itos(i % 16) + "/wall_" + String::itos(i) + ".png";
			Ref<Resource> res(memnew(Resource));
			res->set_path(path);
			paths.push_back(path);
			held.push_back(res);
			map[path] = res;
		}
	}
};

Resources &resources() {
	static Resources instance;
	return instance;
}

void BM_ResourceCacheHit(benchmark::State &p_state) {
	Resources &r = resources();
	int i = 0;
	for (auto _ : p_state) {
		Ref<Resource> res = ResourceLoader::load(r.paths[i]);
		benchmark::DoNotOptimize(res.ptr());
		i = (i + 1) & (PATH_COUNT - 1);
	}
}
BENCHMARK(BM_ResourceCacheHit);

void BM_ResourceCacheHitAnchor(benchmark::State &p_state) {
	Resources &r = resources();
	int i = 0;
	for (auto _ : p_state) {
		auto found = r.map.find(r.paths[i]);
		Ref<Resource> res = found == r.map.end() ? Ref<Resource>() : found->second;
		benchmark::DoNotOptimize(res.ptr());
		i = (i + 1) & (PATH_COUNT - 1);
	}
}
BENCHMARK(BM_ResourceCacheHitAnchor);

} // namespace hot_paths
