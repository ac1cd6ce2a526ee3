#include "isam/index_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace isam::testing {
namespace {

// A page of n entries for key length k whose keys have every length from 0
// to k, so that short keys lie next to long ones.
PageImage PageOf(int n, int k) {
  PageImage p;
  ClearPage(p, k);
  p.count = static_cast<std::uint16_t>(n);
  p.leftmost = 9000 + k;
  for (int i = 1; i <= n; ++i) {
    PageEntry e;
    e.recNo = i * 7 + k;
    e.child = i == n ? 0 : 100 * i + 1;
    std::string key(std::size_t(i % (k + 1)), char('A' + i % 26));
    if (!key.empty()) key.back() = char(0xE0 + i % 16);
    e.key.Assign(key);
    p.Put(i, e);
  }
  return p;
}

// The disk form of page: its used part, copied out as the pool writes it.
std::vector<std::uint8_t> DiskOf(const PageImage& page, int k) {
  const auto* d = page.Disk();
  return std::vector<std::uint8_t>(d, d + CompactBytes(page.count, k));
}

// page read back from disk as the pool reads it: the used part into Disk().
bool ReadBack(const std::vector<std::uint8_t>& disk, int k, PageImage& page) {
  std::memcpy(page.Disk(), disk.data(), disk.size());
  return TakeDiskForm(page, k);
}

// Every key length and the page fills the tree produces: the disk form is
// exactly the used part, laid out as the format says, and it reads back as
// the same entries.
TEST(IndexPage, CompactAndExpandKeepToTheUsedPart) {
  for (int k = 1; k <= 50; ++k) {
    for (int n : {0, 1, 2, 3, 6, 30, 31, 45, 61, 62}) {
      SCOPED_TRACE("key length " + std::to_string(k) + ", " + std::to_string(n) + " entries");
      const PageImage page = PageOf(n, k);
      const std::vector<std::uint8_t> disk = DiskOf(page, k);
      EXPECT_EQ(disk[0] | disk[1] << 8, n);
      for (int i = 1; i <= n; ++i) {
        const std::uint8_t* d = disk.data() + kPageHeaderBytes + (i - 1) * DiskEntryBytes(k);
        const PageEntry& e = page.at(i);
        ASSERT_EQ(d[0] | d[1] << 8 | d[2] << 16 | d[3] << 24, e.recNo.Get());
        ASSERT_EQ(d[4] | d[5] << 8 | d[6] << 16 | d[7] << 24, e.child.Get());
        ASSERT_EQ(d[8], e.key.len);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(d + 9), d[8]), e.key.str());
      }
      PageImage back;
      std::memset(back.entries, '?', sizeof back.entries);
      ASSERT_TRUE(ReadBack(disk, k, back));
      EXPECT_EQ(back.count, n);
      EXPECT_EQ(back.leftmost, page.leftmost);
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(back.at(i).recNo, page.at(i).recNo) << i;
        ASSERT_EQ(back.at(i).child, page.at(i).child) << i;
        ASSERT_EQ(back.at(i).key.view(), page.at(i).key.view()) << i;
      }
    }
  }
}

TEST(IndexPage, ExpandRefusesAKeyLongerThanTheKeyLength) {
  for (int k : {1, 20, 40, 49, 50}) {
    const int n = 40;
    PageImage page = PageOf(n, k);
    for (int bad : {1, 20, n}) {
      std::vector<std::uint8_t> disk = DiskOf(page, k);
      const int at = kPageHeaderBytes + (bad - 1) * DiskEntryBytes(k) + 8;
      disk[std::size_t(at)] = static_cast<std::uint8_t>(k + 1);
      PageImage back;
      EXPECT_FALSE(ReadBack(disk, k, back)) << k << " " << bad;
    }
  }
}

}  // namespace
}  // namespace isam::testing
