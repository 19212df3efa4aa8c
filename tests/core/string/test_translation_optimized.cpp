#include "core/string/optimized_translation.h"

#include "core/variant/array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Writes and reads through the object's property interface; true when the
// class took or answered the name.
bool set_property(Object &p_object, const char *p_name, const Variant &p_value) {
	bool valid = false;
	p_object.set(p_name, p_value, &valid);
	return valid;
}

bool get_property(const Object &p_object, const char *p_name, Variant &r_value) {
	bool valid = false;
	r_value = p_object.get(p_name, &valid);
	return valid;
}

// Builds well-formed tables: each message goes to the bucket of its slot,
// each bucket gets the first seed under which its key hashes differ.
struct TableBuilder {
	struct Entry {
		std::string msgid;
		std::vector<uint8_t> stored;
		int32_t text_length;
	};
	int slots = 1;
	std::vector<Entry> entries;

	void add_plain(const std::string &p_msgid, const std::string &p_text) {
		entries.push_back({p_msgid, std::vector<uint8_t>(p_text.begin(), p_text.end()), int32_t(p_text.size())});
	}
	void add_coded(const std::string &p_msgid, const std::vector<uint8_t> &p_stored, int32_t p_text_length) {
		entries.push_back({p_msgid, p_stored, p_text_length});
	}

	OptimizedTranslation::Tables build() const {
		OptimizedTranslation::Tables tables;
		std::map<uint32_t, std::vector<const Entry *>> buckets;
		for (const Entry &e : entries) {
			buckets[OptimizedTranslation::table_hash(0, e.msgid.c_str()) % uint32_t(slots)].push_back(&e);
		}
		tables.hash_table.resize(slots);
		for (int i = 0; i < slots; i++) {
			tables.hash_table.write[i] = -1;
		}
		for (const auto &bucket : buckets) {
			uint32_t seed = 0;
			for (;; seed++) {
				std::vector<uint32_t> keys;
				for (const Entry *e : bucket.second) {
					keys.push_back(OptimizedTranslation::table_hash(seed, e->msgid.c_str()));
				}
				std::sort(keys.begin(), keys.end());
				if (std::adjacent_find(keys.begin(), keys.end()) == keys.end()) {
					break;
				}
			}
			tables.hash_table.write[bucket.first] = tables.bucket_table.size();
			tables.bucket_table.push_back(int32_t(bucket.second.size()));
			tables.bucket_table.push_back(int32_t(seed));
			for (const Entry *e : bucket.second) {
				tables.bucket_table.push_back(int32_t(OptimizedTranslation::table_hash(seed, e->msgid.c_str())));
				tables.bucket_table.push_back(tables.strings.size());
				tables.bucket_table.push_back(int32_t(e->stored.size()));
				tables.bucket_table.push_back(e->text_length);
				for (uint8_t byte : e->stored) {
					tables.strings.push_back(byte);
				}
			}
		}
		return tables;
	}
};

// Resets the once-per-process warnings so each test sees its own.
class WarningProbe : public OptimizedTranslation {
	VNCLASS(WarningProbe, OptimizedTranslation);

public:
	static void reset_warnings() {
		warned_message_list_array = false;
		warned_message_list = false;
		warned_message_count = false;
	}
};

Ref<OptimizedTranslation> make_optimized(const TableBuilder &p_builder) {
	Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
	t->set_tables(p_builder.build());
	return t;
}

std::string smaz_decode(const std::vector<uint8_t> &p_stored, int p_limit) {
	std::vector<uint8_t> out(size_t(p_limit) + 1, 0);
	const int written = OptimizedTranslation::decode_smaz(p_stored.data(), int(p_stored.size()), out.data(), p_limit);
	return std::string(out.begin(), out.begin() + written);
}

} // namespace

TEST(OptimizedTranslationTest, TableHashMatchesItsDefinition) {
	EXPECT_EQ(OptimizedTranslation::table_hash(0, ""), 0x01000193u);
	EXPECT_EQ(OptimizedTranslation::table_hash(0, "abc"), 0x4B3C77EDu);
	EXPECT_EQ(OptimizedTranslation::table_hash(0x01000193, "abc"), 0x4B3C77EDu); // 0 stands for that seed
	EXPECT_NE(OptimizedTranslation::table_hash(7, "abc"), 0x4B3C77EDu);
	// The bytes are unsigned: a byte above 127 is not sign-extended.
	EXPECT_EQ(OptimizedTranslation::table_hash(0, "\xC3"), (0x01000193u * 0x01000193u) ^ 0xC3u);
}

TEST(OptimizedTranslationTest, EmptyTablesKnowNothing) {
	Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
	EXPECT_TRUE(t->get_message("anything").is_empty());
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
}

TEST(OptimizedTranslationTest, LookupsIgnoreContextAndPluralForms) {
	TableBuilder builder;
	builder.slots = 7;
	for (int i = 0; i < 40; i++) {
		builder.add_plain("message " + std::to_string(i), "texte " + std::to_string(i));
	}
	builder.add_plain("caf\xC3\xA9", "k\xC3\xA1v\xC3\xA9"); // UTF-8 on both sides
	Ref<OptimizedTranslation> t = make_optimized(builder);

	for (int i = 0; i < 40; i++) {
		const StringName expected(String("texte ") + String::num_int64(i));
		const StringName msgid(String("message ") + String::num_int64(i));
		EXPECT_EQ(t->get_message(msgid), expected);
		EXPECT_EQ(t->get_message(msgid, "some context"), expected);
		ErrorCapture capture;
		for (int n : {-5, 0, 1, 2}) {
			EXPECT_EQ(t->get_plural_message(msgid, "plural", n, "ctx"), expected);
		}
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(t->get_message(String(U"caf\u00e9")), StringName(String(U"k\u00e1v\u00e9")));
	EXPECT_EQ(t->get_translated_message_list().size(), 41);
}

TEST(OptimizedTranslationTest, OneSlotTellsMessagesApartByKeyHashAlone) {
	TableBuilder builder;
	builder.slots = 1;
	builder.add_plain("yes", "oui");
	builder.add_plain("no", "non");
	builder.add_plain("maybe", "peut-etre");
	Ref<OptimizedTranslation> t = make_optimized(builder);
	EXPECT_EQ(t->get_message("yes"), StringName("oui"));
	EXPECT_EQ(t->get_message("no"), StringName("non"));
	EXPECT_EQ(t->get_message("maybe"), StringName("peut-etre"));
	EXPECT_TRUE(t->get_message("never").is_empty());
	EXPECT_EQ(t->get_translated_message_list(), (Vector<String>{"oui", "non", "peut-etre"}));
}

TEST(OptimizedTranslationTest, EmptySlotsAndEmptyBucketsAreMisses) {
	OptimizedTranslation::Tables tables;
	tables.hash_table = {-1, 0};
	tables.bucket_table = {0, 0};
	Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
	t->set_tables(tables);
	for (const char *msgid : {"a", "b", "c", "d"}) {
		EXPECT_TRUE(t->get_message(msgid).is_empty()) << msgid;
	}
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
}

TEST(OptimizedTranslationTest, TextsStoredUncodedAreNotDecoded) {
	TableBuilder builder;
	builder.slots = 3;
	builder.add_coded("raw", {'a', 254, 'b', 255, 'c'}, 5); // equal lengths: plain bytes
	builder.add_coded("nul", {'a', 'b', 0, 'c'}, 4);        // ends at the NUL
	Ref<OptimizedTranslation> t = make_optimized(builder);
	EXPECT_EQ(t->get_message("raw"), StringName(String::utf8("a\xFE"
	                                                         "b\xFF"
	                                                         "c")));
	EXPECT_EQ(t->get_message("nul"), StringName("ab"));
}

TEST(OptimizedTranslationTest, SmazCodesDecode) {
	const struct {
		std::vector<uint8_t> stored;
		int limit;
		std::string expected;
	} cases[] = {
	    {{254, 'x'}, 10, "x"},
	    {{255, 2, 'a', 'b', 'c'}, 10, "abc"},
	    {{0}, 10, " "},
	    {{1}, 10, "the"},
	    {{67}, 10, "http://"},
	    {{253}, 10, ".com"},
	    {{1, 0, 5, 0, 4}, 20, "the of a"},
	    // A code that does not fit the room left ends the text.
	    {{1, 1}, 5, "the"},
	    {{254, 'x', 254, 'y'}, 1, "x"},
	    {{255, 3, 'a', 'b', 'c', 'd'}, 3, ""},
	    {{4, 255, 1, 'a', 'b'}, 2, "a"},
	    // Operands beyond the stored bytes end it too.
	    {{4, 254}, 10, "a"},
	    {{4, 255}, 10, "a"},
	    {{4, 255, 5, 'a'}, 10, "a"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(smaz_decode(c.stored, c.limit), c.expected);
	}
}

TEST(OptimizedTranslationTest, EveryCodebookEntryIsOneToSevenBytes) {
	for (int code = 0; code < 254; code++) {
		const std::string entry = smaz_decode({uint8_t(code)}, 16);
		EXPECT_GE(entry.size(), 1u) << code;
		EXPECT_LE(entry.size(), 7u) << code;
	}
}

TEST(OptimizedTranslationTest, SmazCodedTextsDecodeWithinTheirLength) {
	TableBuilder builder;
	builder.slots = 2;
	builder.add_coded("greeting", {1, 0, 255, 4, 'w', 'o', 'r', 'l', 'd', 0, 1}, 13); // "the world the"
	builder.add_coded("short", {1, 0, 1}, 5);                                         // "the the" cut at the code that does not fit
	// A forged decoded length does not make the decoder allocate for it.
	builder.add_coded("forged", {254, 'q'}, 2000000000);
	Ref<OptimizedTranslation> t = make_optimized(builder);
	EXPECT_EQ(t->get_message("greeting"), StringName("the world the"));
	EXPECT_EQ(t->get_message("short"), StringName("the "));
	EXPECT_EQ(t->get_message("forged"), StringName("q"));
}

// Tables come from files: every broken invariant reads as a miss (or, in the
// list, as a skipped element) without reading outside the arrays.
TEST(OptimizedTranslationTest, MalformedTablesReadAsMisses) {
	TableBuilder builder;
	builder.slots = 1;
	builder.add_plain("key", "value");
	const OptimizedTranslation::Tables good = builder.build();
	ASSERT_EQ(good.bucket_table.size(), 6);

	const struct {
		const char *name;
		int word;
		int32_t value;
	} bucket_faults[] = {
	    {"bucket past the end", 0, 2},
	    {"huge element count", 0, INT32_MAX},
	    {"offset outside the strings", 3, 3},
	    {"offset near 2^32", 3, -2},
	    {"negative stored length", 4, -1},
	    {"stored length past the end", 4, 6},
	    {"negative text length", 5, -1},
	};
	for (const auto &fault : bucket_faults) {
		OptimizedTranslation::Tables tables = good;
		tables.bucket_table.write[fault.word] = fault.value;
		Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
		t->set_tables(tables);
		ErrorCapture capture;
		EXPECT_TRUE(t->get_message("key").is_empty()) << fault.name;
		EXPECT_TRUE(t->get_translated_message_list().is_empty()) << fault.name;
		EXPECT_EQ(capture.count(), 0u) << fault.name;
	}

	for (int32_t start : {5, 6, 1000, -2, INT32_MAX}) {
		OptimizedTranslation::Tables tables = good;
		tables.hash_table.write[0] = start;
		Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
		t->set_tables(tables);
		EXPECT_TRUE(t->get_message("key").is_empty()) << start;
		EXPECT_TRUE(t->get_translated_message_list().is_empty()) << start;
	}
}

TEST(OptimizedTranslationTest, MessageListsAreNotStoredAndSaySoOnce) {
	WarningProbe::reset_warnings();
	Ref<OptimizedTranslation> first = Ref<OptimizedTranslation>::instantiate();
	Ref<OptimizedTranslation> second = Ref<OptimizedTranslation>::instantiate();
	first->add_message("a", "b");
	for (int round = 0; round < 2; round++) {
		ErrorCapture capture;
		Ref<OptimizedTranslation> t = round == 0 ? first : second;
		EXPECT_EQ(t->get_message_count(), 0);
		EXPECT_TRUE(t->_get_message_list().is_empty());
		Vector<StringName> names;
		t->get_message_list(&names);
		EXPECT_TRUE(names.is_empty());
		if (round == 0) {
			ASSERT_EQ(capture.count(), 3u);
			const char *functions[] = {"get_message_count", "_get_message_list", "get_message_list"};
			for (int i = 0; i < 3; i++) {
				EXPECT_EQ(capture.reports[i].type, ERR_HANDLER_WARNING);
				EXPECT_EQ(capture.reports[i].function, functions[i]);
				EXPECT_EQ(capture.reports[i].error, "OptimizedTranslation does not store the message texts to be translated.");
			}
		} else {
			EXPECT_EQ(capture.count(), 0u); // also for another object
		}
	}
}

TEST(OptimizedTranslationTest, TheInheritedMapIsKeptButNotConsulted) {
	TableBuilder builder;
	builder.add_plain("a", "from table");
	Ref<OptimizedTranslation> t = make_optimized(builder);
	t->add_message("a", "from map");
	t->add_message("b", "only in map");
	EXPECT_EQ(t->get_message("a"), StringName("from table"));
	EXPECT_TRUE(t->get_message("b").is_empty());
	const Dictionary stored = t->_get_messages();
	EXPECT_TRUE(stored.has(Array{StringName(), StringName("b")}));
	EXPECT_EQ(t->get_save_class(), "Translation");
	EXPECT_EQ(t->get_class(), "OptimizedTranslation");
}

TEST(OptimizedTranslationTest, PropertiesSetAndGetTheTables) {
	TableBuilder builder;
	builder.slots = 2;
	builder.add_plain("a", "x");
	const OptimizedTranslation::Tables tables = builder.build();

	Ref<OptimizedTranslation> t = Ref<OptimizedTranslation>::instantiate();
	// Arrays of the right type are taken as they are, others converted.
	Array hash_words;
	for (int32_t word : tables.hash_table) {
		hash_words.push_back(word);
	}
	EXPECT_TRUE(set_property(*t.ptr(), "hash_table", hash_words));
	EXPECT_TRUE(set_property(*t.ptr(), "bucket_table", tables.bucket_table));
	Array bytes;
	for (uint8_t byte : tables.strings) {
		bytes.push_back(int(byte));
	}
	EXPECT_TRUE(set_property(*t.ptr(), "strings", bytes));
	EXPECT_FALSE(set_property(*t.ptr(), "other", 1));
	EXPECT_EQ(t->get_message("a"), StringName("x"));

	Variant value;
	ASSERT_TRUE(get_property(*t.ptr(), "hash_table", value));
	EXPECT_EQ(value, Variant(tables.hash_table));
	ASSERT_TRUE(get_property(*t.ptr(), "bucket_table", value));
	EXPECT_EQ(value, Variant(tables.bucket_table));
	ASSERT_TRUE(get_property(*t.ptr(), "strings", value));
	EXPECT_EQ(value, Variant(tables.strings));
	EXPECT_FALSE(get_property(*t.ptr(), "load_from", value));

	// Generating from a translation changes nothing.
	Ref<Translation> source = Ref<Translation>::instantiate();
	source->add_message("a", "y");
	t->generate(source);
	EXPECT_TRUE(set_property(*t.ptr(), "load_from", Variant(source)));
	EXPECT_EQ(t->get_message("a"), StringName("x"));
	ASSERT_TRUE(get_property(*t.ptr(), "strings", value));
	EXPECT_EQ(value, Variant(tables.strings));

	// A value of another kind empties the table.
	EXPECT_TRUE(set_property(*t.ptr(), "hash_table", "not an array"));
	EXPECT_TRUE(t->get_message("a").is_empty());
}
