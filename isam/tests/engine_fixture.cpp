/*
 * Gives each engine test its own scratch directory and page pool, and clears up whatever the test
 * leaves open. Tests pass the engine DOS names and reach the same files by host path to read or
 * damage their bytes. Sets are closed before the pool goes, and the directory goes last, because a
 * close still writes pages back to the files.
 */
#include "engine_fixture.h"

#include <fstream>
#include <iterator>

#include "isam/error_model.h"
#include "isam/file_names.h"
#include "isam/file_set_raw.h"
#include "isam/open_list.h"
#include "isam/page_pool.h"
#include "platform/dos_file.h"

namespace isam::testing {

void EngineTest::SetUp() {
  scratch_.emplace("qbx-isam");
  dir_ = scratch_->string();
  UsePool(64);
}

void EngineTest::TearDown() {
  while (OpenNode* n = OpenListHead()) {
    FileSet* fs = n->set;
    CloseFileSetRaw(fs);
    // Without this a set that is still open would stay at the head of the list and the loop would
    // never end.
    if (fs && IsOpen(fs)) OpenListRemove(fs);  // a close that stopped early
  }
  DbDonePagePool();
  ResetResult();
  scratch_.reset();
}

void EngineTest::UsePool(int buffers) {
  DbDonePagePool();
  std::uint32_t free = platform::FreeMemory();
  ASSERT_GE(free, std::uint32_t(buffers) * kPageBufferBytes);
  // DbInitPagePool takes the memory to leave free, not the pool's size, so the buffers wanted are
  // subtracted from what is free now. The check above keeps that unsigned subtraction from
  // wrapping.
  EXPECT_EQ(DbInitPagePool(free - std::uint32_t(buffers) * kPageBufferBytes), buffers);
  ASSERT_EQ(PoolSize(), buffers);
}

std::string EngineTest::Name(std::string_view base) const {
  return platform::DosNameOf(dir_) + "\\" + std::string(base);
}

std::string EngineTest::HostPath(std::string_view file) const {
  return dir_ + "/" + std::string(file);
}

std::vector<std::uint8_t> EngineTest::ReadHost(std::string_view file) const {
  std::ifstream in(HostPath(file), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void EngineTest::WriteHost(std::string_view file, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(HostPath(file), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FileSet* EngineTest::Create(std::string_view name, std::int32_t recordLength,
                            std::initializer_list<KeySpec> keys) {
  KeyTable table{};
  int i = 0;
  for (const KeySpec& k : keys) table[i++] = k;
  FileSet* fs = nullptr;
  CreateFileSetRaw(fs, Name(name), recordLength, int(keys.size()), table);
  EXPECT_DB_OK();
  CloseFileSetRaw(fs);
  EXPECT_DB_OK();
  return Open(name);
}

FileSet* EngineTest::Open(std::string_view name) {
  FileSet* fs = nullptr;
  SetNameParts parts = SplitSetName(Name(name));
  OpenFileSetRaw(fs, parts.data, parts.index, false);
  EXPECT_DB_OK();
  return fs;
}

void EngineTest::Reopen(FileSet*& fs, std::string_view name) {
  CloseFileSetRaw(fs);
  ASSERT_DB_OK();
  fs = Open(name);
}

}  // namespace isam::testing
