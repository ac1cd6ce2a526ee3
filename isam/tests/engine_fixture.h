// A scratch directory for file sets and a page pool of a chosen size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isam/file_set.h"
#include "platform/testing/scratch_directory.h"

namespace isam::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rebuilds the pool with exactly this many buffers.
  void UsePool(int buffers);
  // The DOS name of a file (or file set) in the scratch directory.
  std::string Name(std::string_view base) const;
  std::string HostPath(std::string_view file) const;
  std::vector<std::uint8_t> ReadHost(std::string_view file) const;
  void WriteHost(std::string_view file, const std::vector<std::uint8_t>& bytes) const;

  // Creates a set (raw create, close, open) and returns it open.
  FileSet* Create(std::string_view name, std::int32_t recordLength,
                  std::initializer_list<KeySpec> keys);
  // Closes fs (which must succeed) and opens the set again.
  void Reopen(FileSet*& fs, std::string_view name);
  FileSet* Open(std::string_view name);

  std::optional<platform::testing::ScratchDirectory> scratch_;
  std::string dir_;  // scratch_'s path
};

// Asserts the engine result is success, showing the error number otherwise.
#define EXPECT_DB_OK() EXPECT_TRUE(::isam::DbOk) << "DbError " << ::isam::DbError
#define ASSERT_DB_OK() ASSERT_TRUE(::isam::DbOk) << "DbError " << ::isam::DbError
#define EXPECT_DB_ERROR(n)                                                        \
  EXPECT_TRUE(!::isam::DbOk && ::isam::DbError == (n))                            \
      << "expected error " << (n) << ", got DbOk " << ::isam::DbOk << " DbError " \
      << ::isam::DbError << " "

}  // namespace isam::testing
