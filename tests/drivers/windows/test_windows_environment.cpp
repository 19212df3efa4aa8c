#include "tests/drivers/windows/windows_test_environment.h"

namespace windows_test_environment {

testing::Environment *const windows_environment = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

} // namespace windows_test_environment
