#include "tests/core/io/test_resource_format_binary_fixture.h"

#include "core/io/file_access_compressed.h"
#include "core/io/resource_uid.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/string/vformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename... Args>
Array arr(const Args &...p_args) {
	Array a;
	(a.push_back(Variant(p_args)), ...);
	return a;
}

struct NamedValue {
	const char *name;
	Variant value;
};

std::vector<NamedValue> every_value_kind() {
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9.5);
	Projection projection;
	for (int i = 0; i < 4; i++) {
		projection.columns[i] = Vector4(i, i + 0.5f, -i, 2 * i);
	}
	Dictionary dict;
	dict[1] = "one";
	dict["list"] = arr(1, 2.5, "x");
	Array nested = arr(arr(arr(3)), Dictionary());
	PackedByteArray bytes;
	for (int i = 0; i < 5; i++) {
		bytes.push_back(uint8_t(200 + i));
	}
	return {
		{ "nil", Variant() },
		{ "yes", true },
		{ "no", false },
		{ "small", 2147483647 },
		{ "negative", -2147483648LL },
		{ "big", int64_t(1) << 40 },
		{ "half", 0.5 },
		{ "tenth", 0.1 },
		{ "text", String::utf8("h\xC3\xA9llo") },
		{ "empty_text", String() },
		{ "v2", Vector2(1.5, -2) },
		{ "v2i", Vector2i(3, -4) },
		{ "r2", Rect2(1, 2, 3, 4) },
		{ "r2i", Rect2i(-1, -2, 3, 4) },
		{ "v3", Vector3(1, 2, 3) },
		{ "v3i", Vector3i(7, 8, -9) },
		{ "v4", Vector4(1, 2, 3, 4.25) },
		{ "v4i", Vector4i(1, -2, 3, -4) },
		{ "plane", Plane(Vector3(0, 1, 0), 2.5) },
		{ "quat", Quaternion(0, 0, 0.6, 0.8) },
		{ "aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "basis", basis },
		{ "t2d", Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)) },
		{ "t3d", Transform3D(basis, Vector3(-1, -2, -3)) },
		{ "proj", projection },
		{ "color", Color(0.25, 0.5, 0.75, 1) },
		{ "sname", StringName("hero") },
		{ "abs_path", NodePath("/root/a:b") },
		{ "rel_path", NodePath("a/b/c") },
		{ "dict", dict },
		{ "nested", nested },
		{ "bytes", bytes },
		{ "ints32", PackedInt32Array({ 1, -2, 3 }) },
		{ "ints64", PackedInt64Array({ int64_t(1) << 50, -1 }) },
		{ "floats32", PackedFloat32Array({ 0.5f, -1.25f }) },
		{ "floats64", PackedFloat64Array({ 0.1, 1e300 }) },
		{ "strings", PackedStringArray({ "a", "", "ccc" }) },
		{ "vecs2", PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }) },
		{ "vecs3", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "colors", PackedColorArray({ Color(1, 0, 0, 1), Color(0, 0, 1, 0.5) }) },
		{ "vecs4", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
	};
}

uint32_t le32(const std::string &p_bytes, size_t p_at) {
	uint32_t v = 0;
	memcpy(&v, p_bytes.data() + p_at, 4);
	return v;
}

} // namespace

TEST_F(BinaryResourceTest, EveryValueKindReadsBackEqualInEachFileForm) {
	const struct {
		const char *what;
		uint32_t flags;
	} forms[] = {
		{ "plain", 0 },
		{ "big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
		{ "compressed", ResourceSaver::FLAG_COMPRESS },
		{ "compressed big-endian", ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
	};
	const std::vector<NamedValue> values = every_value_kind();
	for (const auto &form : forms) {
		Ref<BagResource> bag = BagResource::make();
		for (const NamedValue &v : values) {
			bag->values[v.name] = v.value;
		}
		ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://all.res", form.flags), OK) << form.what;
		Error err = FAILED;
		Ref<Resource> back = load_fresh("res://all.res", &err);
		ASSERT_EQ(err, OK) << form.what;
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_class(), "BagResource");
		for (const NamedValue &v : values) {
			const Variant got = value_of(back, v.name);
			EXPECT_EQ(got.get_type(), v.value.get_type()) << form.what << " " << v.name;
			EXPECT_TRUE(got == v.value) << form.what << " " << v.name << ": " << u8(got.stringify()) << " != " << u8(v.value.stringify());
		}
	}
}

TEST_F(BinaryResourceTest, HeaderCarriesFlagsVersionsAndByteOrder) {
	Ref<BagResource> bag = BagResource::make();
	bag->values["n"] = 1;
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://le.res"), OK);
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://be.res", ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://z.res", ResourceSaver::FLAG_COMPRESS), OK);

	const std::string le = read("le.res");
	ASSERT_GT(le.size(), 40u);
	EXPECT_EQ(le.substr(0, 4), "RSRC");
	EXPECT_EQ(le.substr(le.size() - 4), "RSRC");
	EXPECT_EQ(le32(le, 4), 0u);
	EXPECT_EQ(le32(le, 12), 4u);
	EXPECT_EQ(le32(le, 16), 6u);
	EXPECT_EQ(le32(le, 20), 6u);
	// Class name "BagResource" (12 bytes with its zero), then the metadata
	// offset, the flags and the UID.
	EXPECT_EQ(le32(le, 24), 12u);
	EXPECT_EQ(le.substr(28, 11), "BagResource");
	EXPECT_EQ(le32(le, 48), 3u);
	EXPECT_EQ(le32(le, 52), 0xFFFFFFFFu);
	EXPECT_EQ(le32(le, 56), 0xFFFFFFFFu);

	const std::string be = read("be.res");
	EXPECT_EQ(be.substr(4, 4), std::string("\x01\x00\x00\x00", 4));
	EXPECT_EQ(be.substr(8, 4), std::string(4, '\0'));
	EXPECT_EQ(be.substr(12, 4), std::string("\x00\x00\x00\x04", 4));

	EXPECT_EQ(read("z.res").substr(0, 4), "RSCC");
	Ref<FileAccessCompressed> body;
	body = Ref<FileAccessCompressed>::instantiate();
	body->configure("RSCC", Compression::MODE_ZSTD, 4096);
	ASSERT_EQ(body->open_internal(path("z.res"), FileAccess::READ), OK);
	EXPECT_EQ(body->get_32(), 0u);
	body->seek(body->get_length() - 4);
	EXPECT_EQ(body->get_32(), le32("RSRC", 0));

	EXPECT_EQ(loader->get_resource_type("res://be.res"), "BagResource");
	EXPECT_EQ(loader->get_resource_type("res://z.res"), "BagResource");
	EXPECT_EQ(loader->get_resource_uid("res://le.res"), ResourceUID::INVALID_ID);
}

TEST_F(BinaryResourceTest, ValueWriterPicksTheNarrowestTagAndPadsBytes) {
	const struct {
		const char *what;
		Variant value;
		std::vector<uint32_t> words; // little-endian words expected
		size_t size;                 // total bytes written
	} cases[] = {
		{ "int32 max", 2147483647, { 3, 0x7FFFFFFF }, 8 },
		{ "just past int32", int64_t(2147483648LL), { 40, 0x80000000, 0 }, 12 },
		{ "below int32", int64_t(-2147483649LL), { 40, 0x7FFFFFFF, 0xFFFFFFFF }, 12 },
		{ "half", 0.5, { 4, 0x3F000000 }, 8 },
		{ "tenth needs a double", 0.1, { 41 }, 12 },
		{ "true", true, { 2, 1 }, 8 },
		{ "empty string", String(), { 5, 1, 0 }, 9 },
		{ "five bytes", PackedByteArray({ 1, 2, 3, 4, 5 }), { 31, 5 }, 16 },
		{ "eight bytes", PackedByteArray({ 1, 2, 3, 4, 5, 6, 7, 8 }), { 31, 8 }, 16 },
		{ "no bytes", PackedByteArray(), { 31, 0 }, 8 },
		{ "null object", Variant(static_cast<Object *>(nullptr)), { 24, 0 }, 8 },
	};
	HashMap<Resource *, int> none;
	HashMap<StringName, int> strings;
	for (const auto &c : cases) {
		{
			Ref<FileAccess> f = FileAccess::open(path("v.bin"), FileAccess::WRITE);
			ASSERT_TRUE(f.is_valid());
			ResourceFormatSaverBinaryInstance::write_variant(f, c.value, none, none, strings);
		}
		const std::string bytes = read("v.bin");
		EXPECT_EQ(bytes.size(), c.size) << c.what;
		for (size_t i = 0; i < c.words.size() && 4 * i + 4 <= bytes.size(); i++) {
			EXPECT_EQ(le32(bytes, 4 * i), c.words[i]) << c.what << " word " << i;
		}
	}
}

TEST_F(BinaryResourceTest, NodePathNamesGoThroughTheStringTable) {
	Ref<BagResource> bag = BagResource::make();
	bag->values["p"] = NodePath("/root/a:b");
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://np.res"), OK);
	const std::string bytes = read("np.res");
	// The string table comes first with the path's names, then the
	// property names.
	const size_t table = 24 + 4 + 12 + 8 + 4 + 8 + 11 * 4;
	EXPECT_EQ(bytes.substr(table + 8, 5), std::string("root\0", 5));
	EXPECT_EQ(bytes.substr(table + 17, 2), std::string("a\0", 2));
	EXPECT_EQ(bytes.substr(table + 23, 2), std::string("b\0", 2));
	Ref<Resource> back = load_fresh("res://np.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(value_of(back, "p"), Variant(NodePath("/root/a:b")));
}

TEST_F(BinaryResourceTest, SubResourcesAndExternalResourcesComeBackLinked) {
	Ref<BagResource> external = BagResource::make();
	external->values["name"] = "outside";
	ASSERT_EQ(ResourceSaver::save(res_of(external), "res://ext.res"), OK);
	external->set_path("res://ext.res");

	Ref<BagResource> leaf = BagResource::make();
	leaf->values["depth"] = 2;
	Ref<BagResource> sub = BagResource::make();
	sub->values["leaf"] = leaf;
	sub->values["ext"] = external;
	Ref<BagResource> main = BagResource::make();
	main->values["sub"] = sub;
	main->values["again"] = leaf; // the same object, written once
	main->values["ext"] = external;
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://main.res"), OK);
	// Built-in resources got generated ids: class name, "_", 5 characters.
	EXPECT_TRUE(sub->get_scene_unique_id().begins_with("BagResource_"));
	EXPECT_EQ(sub->get_scene_unique_id().length(), 17);

	List<String> deps;
	loader->get_dependencies("res://main.res", &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), "res://ext.res::BagResource");

	Error err = FAILED;
	Ref<Resource> back = ResourceLoader::load("res://main.res", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_path(), "res://main.res");
	Ref<Resource> back_sub = value_of(back, "sub");
	ASSERT_TRUE(back_sub.is_valid());
	EXPECT_EQ(back_sub->get_path(), "res://main.res::" + sub->get_scene_unique_id());
	Ref<Resource> back_leaf = value_of(back_sub, "leaf");
	EXPECT_EQ(Ref<Resource>(value_of(back, "again")), back_leaf);
	EXPECT_EQ(value_of(back_leaf, "depth"), Variant(2));
	// The external resource is the cached object, not a copy.
	EXPECT_EQ(Ref<Resource>(value_of(back, "ext")), Ref<Resource>(external.ptr()));
	EXPECT_EQ(Ref<Resource>(value_of(back_sub, "ext")), Ref<Resource>(external.ptr()));

	// Reloaded with reuse: cached sub-resources are taken over, and the
	// main resource is built anew without a path, since one is cached.
	Ref<Resource> second = loader->load("res://main.res", String(), &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	EXPECT_NE(second, back);
	EXPECT_TRUE(second->get_path().is_empty());
	EXPECT_EQ(Ref<Resource>(value_of(second, "sub")), back_sub);
}

TEST_F(BinaryResourceTest, SavingTheSameGraphToTheSamePathRepeatsTheIds) {
	std::vector<std::string> ids[2];
	for (int round = 0; round < 2; round++) {
		Ref<BagResource> main = BagResource::make();
		for (int i = 0; i < 3; i++) {
			Ref<BagResource> sub = BagResource::make();
			sub->values["i"] = i;
			main->values[vformat("s%d", i)] = sub;
		}
		ASSERT_EQ(ResourceSaver::save(res_of(main), "res://ids.res"), OK);
		for (int i = 0; i < 3; i++) {
			ids[round].push_back(u8(Ref<Resource>(main->values[vformat("s%d", i)])->get_scene_unique_id()));
		}
	}
	EXPECT_EQ(ids[0], ids[1]);
	EXPECT_NE(ids[0][0], ids[0][1]);
}

TEST_F(BinaryResourceTest, RepeatedSceneIdsAreRenewedForTheLaterResource) {
	Ref<BagResource> a = BagResource::make();
	Ref<BagResource> b = BagResource::make();
	a->set_scene_unique_id("same");
	b->set_scene_unique_id("same");
	Ref<BagResource> main = BagResource::make();
	main->values["a"] = a;
	main->values["b"] = b;
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://dup.res"), OK);
	EXPECT_EQ(a->get_scene_unique_id(), "same");
	EXPECT_NE(b->get_scene_unique_id(), "same");
	EXPECT_FALSE(b->get_scene_unique_id().is_empty());
}

TEST_F(BinaryResourceTest, ReferenceBackToTheSavedFileIsReportedAndReadsAsNull) {
	Ref<BagResource> main = BagResource::make();
	main->set_path("res://self.res");
	Ref<BagResource> sub = BagResource::make();
	sub->values["back"] = main;
	main->values["sub"] = sub;
	ErrorCapture capture;
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://self.res"), OK);
	bool reported = false;
	for (const ErrorReport &r : capture.reports) {
		reported |= r.error == "Circular reference to resource being saved found: 'res://self.res' will be null next time it's loaded.";
	}
	EXPECT_TRUE(reported);
	main->values.clear(); // break the cycle so the objects can go

	Ref<Resource> back = load_fresh("res://self.res");
	ASSERT_TRUE(back.is_valid());
	Ref<Resource> back_sub = value_of(back, "sub");
	ASSERT_TRUE(back_sub.is_valid());
	EXPECT_EQ(value_of(back_sub, "back").get_type(), Variant::NIL);
	sub->values.clear();
}

TEST_F(BinaryResourceTest, SkipSaveMarkKeepsAResourceOutOfTheFile) {
	Ref<BagResource> hidden = BagResource::make();
	hidden->set_meta("_skip_save_", true);
	Ref<BagResource> main = BagResource::make();
	main->values["hidden"] = hidden;
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://skip.res"), OK);
	Ref<Resource> back = load_fresh("res://skip.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(value_of(back, "hidden").get_type(), Variant::NIL);
}

TEST_F(BinaryResourceTest, TypedArrayPropertyGetsItsElementTypeBack) {
	Ref<BagResource> bag = BagResource::make();
	bag->values["names"] = arr("a", "b");
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://typed.res"), OK);
	// Stored as a BagResource: rename the class in place to the typed one
	// by writing a file that only differs in its class name.
	Ref<TypedListResource> typed = TypedListResource::make();
	typed->names = arr(StringName("a"), StringName("b"));
	ASSERT_EQ(ResourceSaver::save(res_of(typed), "res://typed.res"), OK);
	Ref<Resource> back = load_fresh("res://typed.res");
	ASSERT_TRUE(back.is_valid());
	const Array names = value_of(back, "names");
	EXPECT_EQ(names.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
}

TEST_F(BinaryResourceTest, MissingDependencyFailsTheLoadOrReadsAsNull) {
	Ref<BagResource> external = BagResource::make();
	ASSERT_EQ(ResourceSaver::save(res_of(external), "res://gone.res"), OK);
	external->set_path("res://gone.res");
	Ref<BagResource> main = BagResource::make();
	main->values["dep"] = external;
	main->values["again"] = external; // two references, one report
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://needs.res"), OK);
	main.unref();
	external.unref();
	std::filesystem::remove(root + "/gone.res");

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_fresh("res://needs.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		EXPECT_EQ(capture.reports.back().message, "Can't load dependency: 'res://gone.res'.");
	}

	static std::vector<std::string> heard;
	heard.clear();
	ResourceLoader::set_abort_on_missing_resources(false);
	ResourceLoader::set_dependency_error_notify_func([](const String &p_path, const String &p_dependency, const String &p_type) {
		heard.push_back(u8(p_path + " " + p_dependency + " " + p_type));
	});
	ErrorCapture capture;
	Error err = FAILED;
	Ref<Resource> back = load_fresh("res://needs.res", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(value_of(back, "dep").get_type(), Variant::NIL);
	EXPECT_EQ(value_of(back, "again").get_type(), Variant::NIL);
	EXPECT_EQ(heard, (std::vector<std::string>{ "res://needs.res res://gone.res BagResource" }));
}

TEST_F(BinaryResourceTest, AThreadedLoadWithSubThreadsLoadsEveryDependency) {
	WorkerThreadPool pool{ true };
	Thread::make_main_thread();
	pool.init(2);
	{
		Ref<BagResource> main = BagResource::make();
		for (int i = 0; i < 3; i++) {
			Ref<BagResource> dep = BagResource::make();
			dep->values["n"] = i;
			const String path = vformat("res://dep%d.res", i);
			ASSERT_EQ(ResourceSaver::save(res_of(dep), path), OK);
			dep->set_path(path);
			main->values[vformat("d%d", i)] = dep;
		}
		main->values["d0_again"] = main->values["d0"];
		ASSERT_EQ(ResourceSaver::save(res_of(main), "res://multi.res"), OK);
	}

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://multi.res", String(), true), OK);
	Error err = FAILED;
	const Ref<Resource> back = ResourceLoader::load_threaded_get("res://multi.res", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	for (int i = 0; i < 3; i++) {
		const Ref<Resource> dep = value_of(back, u8(vformat("d%d", i)).c_str());
		ASSERT_TRUE(dep.is_valid()) << i;
		EXPECT_EQ(dep->get_path(), vformat("res://dep%d.res", i));
		EXPECT_EQ(int(value_of(dep, "n")), i);
	}
	EXPECT_EQ(Ref<Resource>(value_of(back, "d0_again")), Ref<Resource>(value_of(back, "d0")));
	ResourceLoader::clear_load_tasks();
}

TEST_F(BinaryResourceTest, RefusedFilesGiveTheirErrorsAndEmptyQueries) {
	write("text.res", "hello, this is not a resource");
	Ref<BagResource> bag = BagResource::make();
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://v7.res"), OK);
	std::string v7 = read("v7.res");
	v7[20] = 7; // format version
	write("v7.res", v7);

	EXPECT_EQ(loader->get_resource_type("res://missing.res"), "");
	EXPECT_EQ(loader->get_resource_type("res://text.res"), "");
	EXPECT_EQ(loader->get_resource_type("res://v7.res"), "");
	EXPECT_EQ(loader->get_resource_uid("res://text.txt"), ResourceUID::INVALID_ID);

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load_fresh("res://text.res", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(load_fresh("res://v7.res", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	bool version_reported = false;
	for (const ErrorReport &r : capture.reports) {
		version_reported |= r.message == "File 'res://v7.res' can't be loaded, as it uses a format version (7) or engine version (4.6) which are not supported by your engine version (4.6).";
	}
	EXPECT_TRUE(version_reported);
}

TEST_F(BinaryResourceTest, EveryTruncationOfAFileFailsWithoutReadingPastIt) {
	Ref<BagResource> sub = BagResource::make();
	sub->values["s"] = "text";
	Ref<BagResource> bag = BagResource::make();
	bag->values["list"] = arr(1, "two", PackedInt32Array({ 3, 4 }));
	bag->values["sub"] = sub;
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://whole.res"), OK);
	const std::string whole = read("whole.res");
	// The trailing magic is never read, so cutting it changes nothing.
	for (size_t len = 0; len + 4 < whole.size(); len++) {
		write("cut.res", whole.substr(0, len));
		ErrorCapture quiet;
		Error err = OK;
		EXPECT_TRUE(load_fresh("res://cut.res", &err).is_null()) << len;
		EXPECT_NE(err, OK) << len;
	}
}

TEST_F(BinaryResourceTest, CountsAndIndicesBeyondTheFileAreCorrupt) {
	// A record with one property "p" whose value the case supplies.
	auto file_with_value = [](const std::vector<uint32_t> &p_value) {
		std::string f = "RSRC";
		auto u32 = [&f](uint32_t v) { f.append(reinterpret_cast<const char *>(&v), 4); };
		auto u64 = [&f](uint64_t v) { f.append(reinterpret_cast<const char *>(&v), 8); };
		auto text = [&](const std::string &s) {
			u32(uint32_t(s.size() + 1));
			f += s;
			f.push_back('\0');
		};
		u32(0);
		u32(0);
		u32(4);
		u32(6);
		u32(6);
		text("BagResource");
		u64(0);
		u32(3);
		u64(~uint64_t(0));
		for (int i = 0; i < 11; i++) {
			u32(0);
		}
		u32(1);
		text("p");
		u32(0); // externals
		u32(1); // internals
		text("local://main");
		const size_t offset_at = f.size();
		u64(0);
		const uint64_t record = f.size();
		memcpy(&f[offset_at], &record, 8);
		text("BagResource");
		u32(1);
		u32(0); // name: string 0
		for (uint32_t w : p_value) {
			u32(w);
		}
		f += "RSRC";
		return f;
	};
	std::vector<uint32_t> deep;
	for (int i = 0; i < 1000; i++) {
		deep.push_back(30);
		deep.push_back(1);
	}
	deep.push_back(1);
	const struct {
		const char *what;
		std::vector<uint32_t> value;
	} cases[] = {
		{ "huge string", { 5, 0x7FFFFFF0 } },
		{ "huge array", { 30, 0x7FFFFFFF } },
		{ "huge dictionary", { 26, 0x7FFFFFFF } },
		{ "huge packed ints", { 32, 0xFFFFFFFF } },
		{ "huge packed bytes", { 31, 0xFFFFFFF0 } },
		{ "huge string array", { 34, 0x40000000 } },
		{ "node path name past the table", { 22, 1, 9 } },
		{ "undefined tag", { 19 } },
		{ "undefined reference kind", { 24, 9 } },
		{ "internal index past the table", { 24, 2, 5 } },
		{ "nesting past the limit", deep },
	};
	for (const auto &c : cases) {
		write("bad.res", file_with_value(c.value));
		ErrorCapture quiet;
		Error err = OK;
		EXPECT_TRUE(load_fresh("res://bad.res", &err).is_null()) << c.what;
		EXPECT_TRUE(err == ERR_FILE_CORRUPT || err == ERR_PARSE_ERROR) << c.what << ": " << int(err);
	}
	// The frame itself is sound: with a plain value it loads.
	write("good.res", file_with_value({ 3, 42 }));
	Ref<Resource> good = load_fresh("res://good.res");
	ASSERT_TRUE(good.is_valid());
	EXPECT_EQ(value_of(good, "p"), Variant(42));
}

TEST_F(BinaryResourceTest, FailedSaveLeavesTheOldFileWhole) {
	Ref<BagResource> bag = BagResource::make();
	bag->values["v"] = 1;
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://keep.res"), OK);
	const std::string before = read("keep.res");
	// The temporary file cannot be made: the save fails before touching
	// the old file.
	std::filesystem::create_directory(root + "/keep.res.tmp");
	bag->values["v"] = 2;
	ErrorCapture quiet;
	EXPECT_NE(saver->save(res_of(bag), "res://keep.res"), OK);
	EXPECT_EQ(read("keep.res"), before);
	std::filesystem::remove(root + "/keep.res.tmp");
	EXPECT_EQ(saver->save(res_of(bag), "res://keep.res"), OK);
	EXPECT_NE(read("keep.res"), before);
	EXPECT_FALSE(on_disk("keep.res.tmp"));
	EXPECT_FALSE(on_disk("keep.res.old"));
}

TEST_F(BinaryResourceTest, SetUidRewritesOnlyTheUidAndTheFlag) {
	for (const uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_SAVE_BIG_ENDIAN), uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		Ref<BagResource> bag = BagResource::make();
		bag->values["v"] = 5;
		ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://uid.res", flags), OK);
		const std::string before = read("uid.res");
		EXPECT_EQ(saver->set_uid("res://uid.res", 0x123456789ALL), OK) << flags;
		const std::string after = read("uid.res");
		EXPECT_EQ(loader->get_resource_uid("res://uid.res"), 0x123456789ALL) << flags;
		if (!(flags & ResourceSaver::FLAG_COMPRESS)) {
			ASSERT_EQ(after.size(), before.size());
			size_t differing = 0;
			for (size_t i = 0; i < before.size(); i++) {
				differing += before[i] != after[i];
			}
			EXPECT_LE(differing, 8u) << flags;
			EXPECT_GE(differing, 5u) << flags;
		} else {
			EXPECT_EQ(after.substr(0, 4), "RSCC");
		}
		Ref<Resource> back = load_fresh("res://uid.res");
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(value_of(back, "v"), Variant(5));
		EXPECT_FALSE(on_disk("uid.res.uidren"));
	}
}

TEST_F(BinaryResourceTest, SetUidAddsTheUidFlagAsAValueNotABitPosition) {
	Ref<BagResource> bag = BagResource::make();
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://flags.res"), OK);
	std::string bytes = read("flags.res");
	ASSERT_EQ(le32(bytes, 48), 3u);
	bytes[48] = 1; // named ids only: no UID flag
	write("flags.res", bytes);
	EXPECT_EQ(loader->get_resource_uid("res://flags.res"), ResourceUID::INVALID_ID);
	ASSERT_EQ(saver->set_uid("res://flags.res", 77), OK);
	const std::string after = read("flags.res");
	EXPECT_EQ(le32(after, 48), 3u);
	EXPECT_EQ(after.size(), bytes.size());
	EXPECT_EQ(loader->get_resource_uid("res://flags.res"), 77);
	EXPECT_TRUE(load_fresh("res://flags.res").is_valid());
}

TEST_F(BinaryResourceTest, SetUidRefusesOtherFilesAndLeavesThemAlone) {
	write("plain.res", "not a resource at all");
	EXPECT_EQ(saver->set_uid("res://plain.res", 1), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(read("plain.res"), "not a resource at all");
	ErrorCapture quiet;
	EXPECT_EQ(saver->set_uid("res://none.res", 1), ERR_CANT_OPEN);

	Ref<BagResource> bag = BagResource::make();
	ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://blocked.res"), OK);
	const std::string before = read("blocked.res");
	std::filesystem::create_directory(root + "/blocked.res.uidren");
	EXPECT_EQ(saver->set_uid("res://blocked.res", 1), ERR_CANT_CREATE);
	EXPECT_EQ(read("blocked.res"), before);
}

TEST_F(BinaryResourceTest, RenameDependenciesRewritesPathsAndShiftsOffsets) {
	std::filesystem::create_directories(root + "/dir/sub");
	Ref<BagResource> a = BagResource::make();
	a->values["name"] = "a";
	ASSERT_EQ(ResourceSaver::save(res_of(a), "res://dir/a.res"), OK);
	a->set_path("res://dir/a.res");
	Ref<BagResource> b = BagResource::make();
	b->values["name"] = "b";
	ASSERT_EQ(ResourceSaver::save(res_of(b), "res://dir/sub/longer_name_b.res"), OK);

	Ref<BagResource> main = BagResource::make();
	main->values["dep"] = a;
	main->values["n"] = 9;
	for (const uint32_t flags : { uint32_t(ResourceSaver::FLAG_RELATIVE_PATHS), uint32_t(ResourceSaver::FLAG_RELATIVE_PATHS | ResourceSaver::FLAG_COMPRESS), 0u }) {
		ASSERT_EQ(ResourceSaver::save(res_of(main), "res://dir/main.res", flags), OK);
		List<String> deps;
		loader->get_dependencies("res://dir/main.res", &deps);
		ASSERT_EQ(deps.size(), 1);
		EXPECT_EQ(deps.front()->get(), (flags & ResourceSaver::FLAG_RELATIVE_PATHS) ? "./a.res" : "res://dir/a.res");

		HashMap<String, String> map;
		map["res://dir/a.res"] = "res://dir/sub/longer_name_b.res";
		ASSERT_EQ(loader->rename_dependencies("res://dir/main.res", map), OK) << flags;
		EXPECT_FALSE(on_disk("dir/main.res.depren"));
		deps.clear();
		loader->get_dependencies("res://dir/main.res", &deps);
		ASSERT_EQ(deps.size(), 1);
		// A relative path stays relative.
		EXPECT_EQ(deps.front()->get(), (flags & ResourceSaver::FLAG_RELATIVE_PATHS) ? "sub/longer_name_b.res" : "res://dir/sub/longer_name_b.res") << flags;
		if (flags & ResourceSaver::FLAG_COMPRESS) {
			EXPECT_EQ(read("dir/main.res").substr(0, 4), "RSCC");
		}
		Ref<Resource> back = load_fresh("res://dir/main.res");
		ASSERT_TRUE(back.is_valid()) << flags;
		EXPECT_EQ(value_of(back, "n"), Variant(9));
		Ref<Resource> dep = value_of(back, "dep");
		ASSERT_TRUE(dep.is_valid());
		EXPECT_EQ(value_of(dep, "name"), Variant("b"));
	}
}

TEST_F(BinaryResourceTest, RecognizedExtensionsAreSortedAndLowerCase) {
	ClassDB::add_resource_base_extension("Zeta", "BagResource");
	ClassDB::add_resource_base_extension("alpha", "BagResource");
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	std::vector<std::string> got;
	for (const String &E : extensions) {
		got.push_back(u8(E));
	}
	// Sorted as registered ("Zeta" before "alpha"), then lower-cased.
	const auto zeta = std::find(got.begin(), got.end(), "zeta");
	const auto alpha = std::find(got.begin(), got.end(), "alpha");
	EXPECT_LT(zeta, alpha);
	EXPECT_NE(std::find(got.begin(), got.end(), "zeta"), got.end());
	EXPECT_NE(std::find(got.begin(), got.end(), "res"), got.end());
	List<String> none;
	loader->get_recognized_extensions_for_type("VNExtension", &none);
	EXPECT_EQ(none.size(), 0);
	List<String> all;
	loader->get_recognized_extensions_for_type("", &all);
	EXPECT_EQ(all.size(), extensions.size());

	List<String> saver_extensions;
	saver->get_recognized_extensions(res_of(BagResource::make()), &saver_extensions);
	ASSERT_EQ(saver_extensions.size(), 1);
	EXPECT_EQ(saver_extensions.front()->get(), "res");
}

TEST_F(BinaryResourceTest, ContainerHoldingItselfIsCutInsteadOfRecursingForever) {
	Array loop;
	loop.push_back(1);
	loop.push_back(loop);
	Ref<BagResource> bag = BagResource::make();
	bag->values["loop"] = loop;
	{
		ErrorCapture capture;
		ASSERT_EQ(ResourceSaver::save(res_of(bag), "res://loop.res"), OK);
		EXPECT_GE(capture.count(), 1u);
	}
	Error err = FAILED;
	Ref<Resource> back = load_fresh("res://loop.res", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	const Array read = value_of(back, "loop");
	ASSERT_EQ(read.size(), 2);
	EXPECT_EQ(read[0], Variant(1));
	loop.clear(); // let the array go
}

TEST_F(BinaryResourceTest, FailedDependencyRewriteLeavesTheFileWhole) {
	Ref<BagResource> dep = BagResource::make();
	ASSERT_EQ(ResourceSaver::save(res_of(dep), "res://d.res"), OK);
	dep->set_path("res://d.res");
	Ref<BagResource> main = BagResource::make();
	main->values["dep"] = dep;
	ASSERT_EQ(ResourceSaver::save(res_of(main), "res://m.res"), OK);
	const std::string before = read("m.res");
	std::filesystem::create_directory(root + "/m.res.depren");
	HashMap<String, String> map;
	map["res://d.res"] = "res://e.res";
	ErrorCapture quiet;
	EXPECT_EQ(loader->rename_dependencies("res://m.res", map), ERR_CANT_CREATE);
	EXPECT_EQ(read("m.res"), before);
}
