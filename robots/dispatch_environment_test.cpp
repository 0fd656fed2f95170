// GEARFRAY_ROBOT_DISPATCH=switch runs this test program's robots on the
// machine's switch dispatch instead of its threaded code, so that ctest
// runs the machine's tests on both (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "robots/machine.h"

namespace gearfray::robots {
namespace {

const bool kDispatchSet = [] {
  const char* wanted = std::getenv("GEARFRAY_ROBOT_DISPATCH");
  if (wanted && std::string(wanted) == "switch") set_default_dispatch(Dispatch::kSwitch);
  return true;
}();

TEST(Dispatch, IsTheOneTheEnvironmentAsksFor) {
  ASSERT_TRUE(kDispatchSet);
  const char* wanted = std::getenv("GEARFRAY_ROBOT_DISPATCH");
  const bool switch_wanted = wanted && std::string(wanted) == "switch";
  EXPECT_EQ(default_dispatch(), switch_wanted || !threaded_dispatch_built() ? Dispatch::kSwitch
                                                                            : Dispatch::kThreaded);
}

}  // namespace
}  // namespace gearfray::robots
