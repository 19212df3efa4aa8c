#include "core/extension/vnextension.h"
#include "core/extension/vnextension_interface.h"
#include "core/io/file_access_memory.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/test_utils.h"

#include "tests/core/extension/test_vnextension_entries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace test_vnextension_more {

class MoreEntriesTest : public InterfaceEntriesTest {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		InterfaceEntriesTest::SetUp();
	}
};

// --- Packed arrays ---------------------------------------------------------------------

template <typename T>
void check_packed_entries(const char *p_kind, const T &p_first, const T &p_second) {
	typedef T *(*Index)(Vector<T> *, int64_t);
	typedef const T *(*IndexConst)(const Vector<T> *, int64_t);
	const std::string base = std::string("packed_") + p_kind + "_array_operator_index";
	Index index = reinterpret_cast<Index>(VNExtension::get_proc_address(base.c_str()));
	IndexConst index_const = reinterpret_cast<IndexConst>(VNExtension::get_proc_address((base + "_const").c_str()));
	ASSERT_NE(index, nullptr) << base;
	ASSERT_NE(index_const, nullptr) << base;

	Vector<T> values;
	values.push_back(p_first);
	values.push_back(p_first);
	const Vector<T> shared = values;
	// The const form reads the shared buffer in place.
	EXPECT_EQ(index_const(&values, 1), shared.ptr() + 1) << p_kind;
	for (int64_t outside : {int64_t(-1), int64_t(2), int64_t(1) << 40}) {
		EXPECT_EQ(index_const(&values, outside), nullptr) << p_kind << " " << outside;
		EXPECT_EQ(index(&values, outside), nullptr) << p_kind << " " << outside;
	}
	// The mutable form gives the value a buffer of its own first.
	T *element = index(&values, 1);
	ASSERT_NE(element, nullptr) << p_kind;
	EXPECT_NE(element, shared.ptr() + 1) << p_kind;
	*element = p_second;
	EXPECT_EQ(values[1], p_second) << p_kind;
	EXPECT_EQ(shared[1], p_first) << p_kind;
	EXPECT_EQ(index(&values, 0), values.ptr()) << p_kind;
}

TEST_F(MoreEntriesTest, PackedArrayElementsAreBoundedAndWritesCopyASharedBuffer) {
	check_packed_entries<uint8_t>("byte", 1, 200);
	check_packed_entries<Color>("color", Color(1, 0, 0), Color(0, 0.5f, 1, 0.25f));
	check_packed_entries<float>("float32", 1.5f, -2.25f);
	check_packed_entries<double>("float64", 1.5, 1e300);
	check_packed_entries<int32_t>("int32", 7, INT32_MIN);
	check_packed_entries<int64_t>("int64", 7, INT64_MAX);
	check_packed_entries<String>("string", String("first"), String("second"));
	check_packed_entries<Vector2>("vector2", Vector2(1, 2), Vector2(-3, 4));
	check_packed_entries<Vector3>("vector3", Vector3(1, 2, 3), Vector3(-3, 4, 5));
	check_packed_entries<Vector4>("vector4", Vector4(1, 2, 3, 4), Vector4(-3, 4, 5, 6));
}

// --- Arrays and dictionaries -----------------------------------------------------------

TEST_F(MoreEntriesTest, ArrayElementsAreBoundedAndWritesStayInTheirValue) {
	auto index = entry<Variant *(*)(Array *, int64_t)>("array_operator_index");
	auto index_const = entry<const Variant *(*)(const Array *, int64_t)>("array_operator_index_const");
	Array array;
	array.push_back(1);
	array.push_back("two");
	for (int64_t outside : {int64_t(-1), int64_t(2), int64_t(1) << 33}) {
		EXPECT_EQ(index(&array, outside), nullptr) << outside;
		EXPECT_EQ(index_const(&array, outside), nullptr) << outside;
	}
	ASSERT_NE(index_const(&array, 1), nullptr);
	EXPECT_EQ(*index_const(&array, 1), Variant("two"));
	*index(&array, 0) = 10;
	EXPECT_EQ(array[0], Variant(10));

	// A read-only array hands out its scratch slot, so the array is unchanged.
	array.make_read_only();
	Variant *slot = index(&array, 1);
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(*slot, Variant("two"));
	*slot = 99;
	EXPECT_EQ(array[1], Variant("two"));
}

TEST_F(MoreEntriesTest, ArrayRefSharesTheOtherArraysDataAndTypesFollowTheRequest) {
	auto ref = entry<void (*)(Array *, const Array *)>("array_ref");
	auto set_typed = entry<void (*)(Array *, int32_t, const StringName *, const Variant *)>("array_set_typed");
	Array a;
	a.push_back(1);
	Array b;
	b.push_back(2);
	b.push_back(3);
	ref(&a, &a);
	EXPECT_EQ(a.size(), 1);
	ref(&a, &b);
	b.push_back(4);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(a[2], Variant(4));

	Array typed;
	const StringName no_class;
	const Variant no_script;
	set_typed(&typed, Variant::INT, &no_class, &no_script);
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));
	ErrorCapture capture;
	typed.push_back("text");
	EXPECT_EQ(typed.size(), 0);
	EXPECT_GE(capture.count(), 1u);
}

TEST_F(MoreEntriesTest, DictionaryKeyAccessInsertsOrReportsAndTypesFollowTheRequest) {
	auto index = entry<Variant *(*)(Dictionary *, const Variant *)>("dictionary_operator_index");
	auto index_const = entry<const Variant *(*)(const Dictionary *, const Variant *)>("dictionary_operator_index_const");
	auto set_typed = entry<void (*)(Dictionary *, int32_t, const StringName *, const Variant *, int32_t, const StringName *, const Variant *)>("dictionary_set_typed");
	Dictionary dict;
	const Variant key("key");
	Variant *inserted = index(&dict, &key);
	ASSERT_NE(inserted, nullptr);
	EXPECT_EQ(inserted->get_type(), Variant::NIL);
	EXPECT_EQ(dict.size(), 1);
	*inserted = 5;
	EXPECT_EQ(dict[key], Variant(5));
	EXPECT_EQ(*index_const(&dict, &key), Variant(5));

	const Variant missing("missing");
	ErrorCapture capture;
	const Variant *nil = index_const(&dict, &missing);
	ASSERT_NE(nil, nullptr);
	EXPECT_EQ(nil->get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.reports[0].message.find("Bug: Dictionary::operator[] used when there was no value for the given key \"missing\""), std::string::npos);
	EXPECT_EQ(dict.size(), 1);

	Dictionary typed;
	const StringName no_class;
	const Variant no_script;
	set_typed(&typed, Variant::STRING, &no_class, &no_script, Variant::INT, &no_class, &no_script);
	EXPECT_EQ(typed.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed.get_typed_value_builtin(), uint32_t(Variant::INT));
}

// --- XML, file and worker pool ---------------------------------------------------------

TEST_F(MoreEntriesTest, XmlParserReadsTheCallersBufferInPlace) {
	auto open = entry<int64_t (*)(XMLParser *, const uint8_t *, uint64_t)>("xml_parser_open_buffer");
	const char text[] = "<root><child/></root>";
	Ref<XMLParser> parser = Ref<XMLParser>::instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(open(parser.ptr(), reinterpret_cast<const uint8_t *>(text), 0), int64_t(ERR_INVALID_DATA));
		EXPECT_EQ(open(parser.ptr(), nullptr, 4), int64_t(ERR_INVALID_DATA));
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA", "Parameter \"p_buffer\" is null."}));
	}
	ASSERT_EQ(open(parser.ptr(), reinterpret_cast<const uint8_t *>(text), strlen(text)), int64_t(OK));
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT);
	EXPECT_EQ(parser->get_node_name(), String("root"));
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("child"));
}

TEST_F(MoreEntriesTest, FileEntriesMoveRawBytesThroughTheFile) {
	auto store = entry<uint8_t (*)(FileAccess *, const uint8_t *, uint64_t)>("file_access_store_buffer");
	auto get = entry<uint64_t (*)(const FileAccess *, uint8_t *, uint64_t)>("file_access_get_buffer");
	uint8_t backing[8] = {};
	Ref<FileAccessMemory> file = Ref<FileAccessMemory>(memnew(FileAccessMemory));
	ASSERT_EQ(file->open_custom(backing, sizeof(backing)), OK);
	const uint8_t bytes[] = {1, 2, 3, 4, 5};
	EXPECT_EQ(store(file.ptr(), bytes, sizeof(bytes)), 1);
	EXPECT_EQ(memcmp(backing, bytes, sizeof(bytes)), 0);
	file->seek(3);
	uint8_t read[8] = {};
	// Asking past the end gives only what the file holds.
	EXPECT_EQ(get(file.ptr(), read, sizeof(read)), uint64_t(5));
	EXPECT_EQ(read[0], 4);
	EXPECT_EQ(read[1], 5);
}

void count_task(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

void mark_element(void *p_marks, uint32_t p_index) {
	static_cast<std::atomic<int> *>(p_marks)[p_index].fetch_add(1);
}

TEST_F(MoreEntriesTest, WorkerPoolEntriesRunNativeFunctionsWithTheirData) {
	auto add_task = entry<int64_t (*)(WorkerThreadPool *, void (*)(void *), void *, uint8_t, const String *)>("worker_thread_pool_add_native_task");
	auto add_group = entry<int64_t (*)(WorkerThreadPool *, void (*)(void *, uint32_t), void *, int32_t, int32_t, uint8_t, const String *)>("worker_thread_pool_add_native_group_task");
	WorkerThreadPool pool;
	pool.init(2);
	const String description("native");
	std::atomic<int> counter{0};
	const int64_t task = add_task(&pool, &count_task, &counter, true, &description);
	ASSERT_NE(task, int64_t(WorkerThreadPool::INVALID_TASK_ID));
	EXPECT_EQ(pool.wait_for_task_completion(task), OK);
	EXPECT_EQ(counter.load(), 1);

	std::atomic<int> marks[5] = {};
	const int64_t group = add_group(&pool, &mark_element, marks, 5, -1, false, &description);
	ASSERT_NE(group, int64_t(WorkerThreadPool::INVALID_TASK_ID));
	pool.wait_for_group_task_completion(group);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(marks[i].load(), 1) << i;
	}

	ErrorCapture capture;
	EXPECT_EQ(add_group(&pool, &mark_element, marks, -1, 1, false, &description), int64_t(WorkerThreadPool::INVALID_TASK_ID));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID"}));
}

// --- Objects ---------------------------------------------------------------------------

// Not registered, so a library sees it as its nearest exposed ancestor.
class UnexposedCounted : public RefCounted {
	VNCLASS(UnexposedCounted, RefCounted);
};

TEST_F(MoreEntriesTest, ClassNameIsTheNearestClassTheLibraryCanSee) {
	auto get_class_name = entry<uint8_t (*)(const Object *, const void *, StringName *)>("object_get_class_name");
	alignas(StringName) uint8_t storage[sizeof(StringName)];
	memset(storage, 0xcd, sizeof(storage));
	EXPECT_EQ(get_class_name(nullptr, nullptr, reinterpret_cast<StringName *>(storage)), 0);

	Object *plain = memnew(Object);
	Ref<UnexposedCounted> hidden = Ref<UnexposedCounted>(memnew(UnexposedCounted));
	ASSERT_TRUE(hidden.is_valid());
	const struct {
		const Object *object;
		const char *expected;
	} cases[] = {{plain, "Object"}, {hidden.ptr(), "RefCounted"}};
	int library = 0;
	for (const auto &c : cases) {
		StringName *name = reinterpret_cast<StringName *>(storage);
		ASSERT_EQ(get_class_name(c.object, &library, name), 1);
		EXPECT_EQ(*name, StringName(c.expected));
		name->~StringName();
	}
	memdelete(plain);
}

TEST_F(MoreEntriesTest, CastChecksTheClassTagAgainstTheClassChain) {
	auto cast_to = entry<Object *(*)(Object *, void *)>("object_cast_to");
	void *object_tag = ClassDB::get_class_tag("Object");
	void *counted_tag = ClassDB::get_class_tag("RefCounted");
	ASSERT_NE(object_tag, nullptr);
	ASSERT_NE(counted_tag, nullptr);
	Object *plain = memnew(Object);
	Ref<UnexposedCounted> hidden = Ref<UnexposedCounted>(memnew(UnexposedCounted));
	ASSERT_TRUE(hidden.is_valid());
	EXPECT_EQ(cast_to(nullptr, object_tag), nullptr);
	EXPECT_EQ(cast_to(plain, object_tag), plain);
	EXPECT_EQ(cast_to(plain, counted_tag), nullptr);
	EXPECT_EQ(cast_to(hidden.ptr(), object_tag), hidden.ptr());
	EXPECT_EQ(cast_to(hidden.ptr(), counted_tag), hidden.ptr());
	memdelete(plain);
}

TEST_F(MoreEntriesTest, ScriptMethodCallsReachTheObjectAndReportThroughTheRecord) {
	auto has_script_method = entry<uint8_t (*)(const Object *, const StringName *)>("object_has_script_method");
	auto call = entry<void (*)(Object *, const StringName *, const Variant **, int64_t, Variant *, VNExtensionCallError *)>("object_call_script_method");
	Object *plain = memnew(Object);
	const StringName get_class("get_class");
	EXPECT_EQ(has_script_method(plain, &get_class), 0);

	alignas(Variant) uint8_t storage[sizeof(Variant)];
	Variant *result = reinterpret_cast<Variant *>(storage);
	VNExtensionCallError error = {-1, -1, -1};
	memset(storage, 0xcd, sizeof(storage));
	call(plain, &get_class, nullptr, 0, result, &error);
	EXPECT_EQ(*result, Variant("Object"));
	EXPECT_EQ(error.error, int32_t(Callable::CallError::CALL_OK));
	result->~Variant();

	const StringName unknown("no_such_method");
	memset(storage, 0xcd, sizeof(storage));
	call(plain, &unknown, nullptr, 0, result, &error);
	EXPECT_EQ(result->get_type(), Variant::NIL);
	EXPECT_EQ(error.error, int32_t(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND));
	result->~Variant();
	// Without a record the result is still stored.
	memset(storage, 0xcd, sizeof(storage));
	call(plain, &get_class, nullptr, 0, result, nullptr);
	EXPECT_EQ(*result, Variant("Object"));
	result->~Variant();
	memdelete(plain);
}

} // namespace test_vnextension_more
