// GEARFRAY_ROBOT_DISPATCH=switch runs this test program's robots on the
// machine's switch dispatch instead of its threaded code, so that ctest
// runs the machine's tests on both (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "machine/machine.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

TEST(Dispatch, IsTheOneTheEnvironmentAsksFor) {
  const char* wanted = std::getenv("GEARFRAY_ROBOT_DISPATCH");
  const bool switch_wanted = wanted && std::string(wanted) == "switch";
  EXPECT_EQ(testing::dispatch_under_test(),
            switch_wanted || !threaded_dispatch_built() ? Dispatch::kSwitch : Dispatch::kThreaded);
}

}  // namespace
}  // namespace gearfray::robots
