// Objects in the text format: created by class name through the class
// database, their stored properties read and written through the
// registered accessors.

#include "core/variant/variant_parser.h"
#include "core/variant/variant_parser_objects.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/variant/variant_parser_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_object_text_form {

using namespace variant_parser_test;

class ObjectTextFormTest : public ::testing::Test {
protected:
	void SetUp() override {
		variant_text_objects::object_model = variant_text_objects::engine_object_model;
		ClassDB::register_class<DBChild>();
		DBAddedOnly::initialize_class();
	}
};

TEST_F(ObjectTextFormTest, ObjectFormsCreateRegisteredClassesWithTheirProperties) {
	const ReadResult result = read_text("Object(DBChild,\"speed\":42,\"script\":null)");
	ASSERT_EQ(result.error, OK) << utf8(result.error_text);
	DBChild *object = Object::cast_to<DBChild>(result.value.get_validated_object());
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->speed, 42);

	// Stored properties only: the class headings are left out.
	object->speed = 7;
	EXPECT_EQ(utf8(write_text(Variant(object))), "Object(DBChild,\"speed\":7,\"slot_3\":30,\"read_only\":7,\"write_only\":null,\"script\":null)\n");
	memdelete(object);
}

TEST_F(ObjectTextFormTest, ClassesThatCannotBeCreatedFailTheRead) {
	for (const char *name : { "DBAddedOnly", "NoSuchClass" }) {
		ErrorCapture capture;
		const ReadResult result = read_text("Object(" + String(name) + ",)");
		EXPECT_EQ(result.error, ERR_PARSE_ERROR) << name;
		EXPECT_EQ(result.error_text, "Can't instantiate Object() of type '" + String(name) + "'");
		ASSERT_EQ(capture.count(), 1u) << name;
	}
}

} // namespace test_object_text_form
