// The packed data container: its byte layout, lazy reads by key and by
// iteration, views of nested containers, and stored bytes that lie.

#include "core/io/packed_data_container.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>

namespace test_packed_data_container {

typedef std::vector<uint8_t> Bytes;

class PackedDataContainerTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_class<PackedDataContainerRef>();
	}
	Ref<PackedDataContainer> container = Ref<PackedDataContainer>(memnew(PackedDataContainer));

	Bytes bytes() const {
		const PackedByteArray data = container->get("__data__");
		return Bytes(data.ptr(), data.ptr() + data.size());
	}
	void set_bytes(const Bytes &p_bytes) {
		PackedByteArray data;
		data.resize(int64_t(p_bytes.size()));
		if (!p_bytes.empty()) {
			memcpy(data.ptrw(), p_bytes.data(), p_bytes.size());
		}
		container->set("__data__", data);
	}
	static uint32_t word(const Bytes &p_bytes, size_t p_at) {
		uint32_t v = 0;
		memcpy(&v, p_bytes.data() + p_at, 4);
		return v;
	}
	// Everything a for loop over p_value yields, through the Variant protocol.
	static std::vector<Variant> loop(const Variant &p_value) {
		std::vector<Variant> out;
		Variant iter;
		bool valid = true;
		if (!p_value.iter_init(iter, valid)) {
			return out;
		}
		do {
			out.push_back(p_value.iter_get(iter, valid));
		} while (p_value.iter_next(iter, valid) && out.size() < 100);
		return out;
	}
	static Variant key(const Variant &p_on, const Variant &p_key, bool &r_valid) {
		const Object *object = p_on;
		return object->get_by_key(p_key, &r_valid);
	}
};

TEST_F(PackedDataContainerTest, ArraysAreLaidOutDepthFirstWithSharedStrings) {
	ASSERT_EQ(container->pack(Array()), OK);
	EXPECT_EQ(bytes(), Bytes({ 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(container->size(), 0);
	EXPECT_TRUE(loop(container).empty());

	ASSERT_EQ(container->pack(Array({ 1, "a", "a" })), OK);
	const Bytes packed = bytes();
	ASSERT_EQ(packed.size(), 40u);
	EXPECT_EQ(word(packed, 4), 3u);
	EXPECT_EQ(word(packed, 8), 20u);
	EXPECT_EQ(word(packed, 12), 28u);
	EXPECT_EQ(word(packed, 16), 28u);
	const std::vector<Variant> items = loop(container);
	EXPECT_EQ(items, std::vector<Variant>({ 1, "a", "a" }));
}

TEST_F(PackedDataContainerTest, ArrayIndicesReadElementsAndOtherKeysFallBack) {
	ASSERT_EQ(container->pack(Array({ 10, 20, 30 })), OK);
	struct Case {
		Variant key;
		bool valid;
		Variant value;
	};
	const Case cases[] = {
		{ 1.9, true, 20 },
		{ 0, true, 10 },
		{ 3, false, Variant() },
		{ -1, false, Variant() },
		// Only the low 32 bits would make this element 1.
		{ (int64_t(1) << 32) + 1, false, Variant() },
		{ Math::NaN, false, Variant() },
		{ "missing", false, Variant() },
		// A key naming a property reads it.
		{ "__data__", true, container->get("__data__") },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(key(container, c.key, valid), c.value) << u8(String(c.key));
		EXPECT_EQ(valid, c.valid) << u8(String(c.key));
	}
}

TEST_F(PackedDataContainerTest, DictionariesAreSortedByHashAndFoundThroughEqualHashes) {
	// Two String keys whose hashes collide (found once by a search of "k<n>").
	const String first = "k2009000";
	const String second = "k20630538";
	ASSERT_EQ(Variant(first).hash(), Variant(second).hash());
	Dictionary dict;
	dict[second] = "second";
	dict[first] = "first";
	dict[7] = Array({ "x" });
	dict["plain"] = 1.5;
	ASSERT_EQ(container->pack(dict), OK);

	for (const Variant &k : { Variant(first), Variant(second), Variant(7), Variant("plain") }) {
		bool valid = false;
		const Variant value = key(container, k, valid);
		EXPECT_TRUE(valid) << u8(String(k));
		if (k.get_type() == Variant::INT) {
			bool inner = false;
			EXPECT_EQ(key(value, 0, inner), Variant("x"));
			EXPECT_TRUE(inner);
		} else {
			EXPECT_EQ(value, dict[k]) << u8(String(k));
		}
	}
	// An int key does not match the equal-looking float.
	bool valid = true;
	key(container, 7.0, valid);
	EXPECT_FALSE(valid);

	const std::vector<Variant> keys = loop(container);
	ASSERT_EQ(keys.size(), 4u);
	for (size_t i = 1; i < keys.size(); i++) {
		EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
	}
	// Equal hashes keep the dictionary's order.
	const auto at = [&](const Variant &p_key) { return std::find(keys.begin(), keys.end(), p_key) - keys.begin(); };
	EXPECT_LT(at(second), at(first));
}

TEST_F(PackedDataContainerTest, NestedContainersAreFreshViewsOfTheSameBytes) {
	ASSERT_EQ(container->pack(Array({ Array({ 1, 2 }), RID::from_uint64(5), container })), OK);
	bool valid = false;
	const Variant a = key(container, 0, valid);
	const Variant b = key(container, 0, valid);
	ASSERT_EQ(a.get_type(), Variant::OBJECT);
	EXPECT_NE(Object::cast_to<Object>(a), Object::cast_to<Object>(b));
	EXPECT_EQ(loop(a), std::vector<Variant>({ 1, 2 }));
	EXPECT_EQ(loop(b), std::vector<Variant>({ 1, 2 }));
	// Objects and RIDs come back as Nil.
	EXPECT_EQ(key(container, 1, valid), Variant());
	EXPECT_EQ(key(container, 2, valid), Variant());
	EXPECT_TRUE(valid);
}

TEST_F(PackedDataContainerTest, RefusedPacksKeepTheOldBytes) {
	ASSERT_EQ(container->pack(Array({ 1 })), OK);
	const Bytes before = bytes();
	{
		ErrorCapture capture;
		EXPECT_EQ(container->pack(5), ERR_INVALID_DATA);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "PackedDataContainer can pack only Array and Dictionary type.");
	}
	// An array inside itself would recurse forever.
	Array self;
	self.push_back(self);
	{
		ErrorCapture capture;
		EXPECT_NE(container->pack(self), OK);
		EXPECT_GE(capture.count(), 1u);
	}
	self.clear();
	EXPECT_EQ(bytes(), before);
}

TEST_F(PackedDataContainerTest, StoredBytesThatPointOutsideAreNeverReadPastTheEnd) {
	ASSERT_EQ(container->pack(Array({ 1, Array({ 2 }) })), OK);
	const Bytes good = bytes();
	auto with = [&](size_t p_at, uint32_t p_value) {
		Bytes b = good;
		memcpy(b.data() + p_at, &p_value, 4);
		return b;
	};
	struct Case {
		const char *what;
		Bytes data;
		int size;
	};
	const Case cases[] = {
		{ "count past the end", with(4, 0x40000000), 0 },
		{ "element past the end", with(8, uint32_t(good.size())), 2 },
		{ "element offset wrapping", with(8, 0xFFFFFFFE), 2 },
		{ "record cut short", Bytes(good.begin(), good.begin() + 6), 0 },
		{ "empty", Bytes(), 0 },
	};
	for (const Case &c : cases) {
		set_bytes(c.data);
		ErrorCapture capture;
		EXPECT_EQ(container->size(), c.size) << c.what;
		bool valid = true;
		EXPECT_EQ(key(container, 0, valid), Variant()) << c.what;
		const std::vector<Variant> items = loop(container);
		EXPECT_LE(items.size(), 2u) << c.what;
		EXPECT_GE(capture.count(), 1u) << c.what;
	}
}

TEST_F(PackedDataContainerTest, TheByteArrayIsTheStoredProperty) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("PackedDataContainer", &list, true);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(u8(list.front()->get().name), "__data__");
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));

	Dictionary dict;
	dict["name"] = "vantor";
	ASSERT_EQ(container->pack(dict), OK);
	Ref<PackedDataContainer> copy = Ref<PackedDataContainer>(memnew(PackedDataContainer));
	copy->set("__data__", container->get("__data__"));
	bool valid = false;
	EXPECT_EQ(key(copy, "name", valid), Variant("vantor"));
	EXPECT_TRUE(valid);
}

} // namespace test_packed_data_container
