/*
 * Sets variables in the process environment and checks that they can be listed in order and looked
 * up by exact, case-sensitive name.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

TEST(Environment, StringsInTheProcessOrderAndLookupByName) {
  setenv("QBX_ENV_SECOND", "2", 1);
  setenv("QBX_ENV_FIRST", "a=b", 1);  // added later, so it comes later
  setenv("QBX_ENV_EMPTY", "", 1);
  auto all = EnvironmentStrings();
  auto second = std::find(all.begin(), all.end(), "QBX_ENV_SECOND=2");
  auto first = std::find(all.begin(), all.end(), "QBX_ENV_FIRST=a=b");
  ASSERT_NE(second, all.end());
  ASSERT_NE(first, all.end());
  // A sorted list would put FIRST before SECOND and fail here.
  EXPECT_LT(second, first);

  // The name ends at the first equals sign; later ones belong to the value.
  EXPECT_EQ(EnvironmentValue("QBX_ENV_FIRST"), "a=b");
  // Set but empty differs from absent, which gives nullopt.
  EXPECT_EQ(EnvironmentValue("QBX_ENV_EMPTY"), "");
  EXPECT_EQ(EnvironmentValue("QBX_ENV"), std::nullopt);  // a prefix is not a name
  EXPECT_EQ(EnvironmentValue("qbx_env_first"), std::nullopt);
  EXPECT_EQ(EnvironmentValue(""), std::nullopt);
  for (const char* n : {"QBX_ENV_SECOND", "QBX_ENV_FIRST", "QBX_ENV_EMPTY"}) unsetenv(n);
}

}  // namespace
}  // namespace platform
