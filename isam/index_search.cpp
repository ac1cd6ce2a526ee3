// Lookups and the cursor. The cursor of an index is its path: for levels
// 1..pathDepth the page and the slot taken in it (0 = before the page's
// first entry); the current entry is the one at the slot of the deepest
// level. Depth 0 with positionValid stands before the first and after the
// last entry at once.
#include <string>

#include "isam/error_model.h"
#include "isam/index_file.h"
#include "isam/index_tree.h"
#include "isam/page_pool.h"

namespace isam {

namespace {

constexpr std::string_view Cut(std::string_view key) {
  return key.substr(0, kMaxKeyLength);
}

bool Push(FileDesc& d, std::int32_t page, std::uint8_t slot) {
  if (d.pathDepth >= kPathLength) {
    Fail(kErrDamaged);  // a path this long means the pages form a cycle
    return false;
  }
  d.pathDepth += 1;
  d.path[d.pathDepth] = {page, slot};
  return true;
}

// Copies the entry out, because e points into a page buffer that a later fetch may reuse.
void Deliver(const PageEntry& e, std::int32_t& recNo, std::string& key) {
  recNo = e.recNo;
  key.assign(KeyOf(e));
}

}  // namespace

bool IndexUsable(const FileSet* fs, int keyNo, int rangeError) {
  ResetResult();
  if (!fs) {
    Fail(kErrInvalidHandle);
    return false;
  }
  if (keyNo < 1 || keyNo > fs->keyCount) {
    Fail(rangeError);
    return false;
  }
  return true;
}

PageBuffer* FetchTreePage(FileSet& fs, int keyNo, std::int32_t page) {
  PageBuffer* b = FetchPage(&fs, keyNo, page);
  if (b && b->image().count == 0) {
    Fail(kErrDamaged);
    return nullptr;
  }
  return b;
}

bool SearchPath(FileSet& fs, int keyNo, std::string_view key, std::int32_t& recNo) {
  FileDesc& d = fs.desc[keyNo];
  // The cursor counts as invalid until the path is complete, so an early return on failure leaves
  // no half-built path in use.
  d.positionValid = false;
  d.pathDepth = 0;
  bool found = false;
  std::int32_t page = d.root;
  while (page != 0 && !found) {
    if (!Push(d, page, 0)) return false;
    PageBuffer* b = FetchTreePage(fs, keyNo, page);
    if (!b) return false;
    int r, m;
    if (Bisect(b->image(), key, recNo, d.allowDuplicates, r, m)) {
      recNo = b->image().at(m).recNo;
      found = true;
      d.path[d.pathDepth].slot = static_cast<std::uint8_t>(m);
    } else {
      d.path[d.pathDepth].slot = static_cast<std::uint8_t>(r);
      // Entry r is the greatest one below the key, so only the child between r and r + 1 can still
      // hold a match.
      page = b->image().ChildAt(r);
    }
  }
  // A slot of 0 means this page has no smaller entry, so the predecessor is at the nearest level
  // above with a nonzero slot. Slots 3, 0, 0 shrink to depth 1 on entry 3; slots 0, 0 shrink to
  // depth 0.
  if (!found) {
    while (d.pathDepth > 0 && d.path[d.pathDepth].slot == 0) d.pathDepth -= 1;
  }
  d.positionValid = true;
  return found;
}

namespace {

// The step of NextEntry; the entry found stays good until the next fetch.
// nullptr at the end (Miss()) or on failure.
const PageEntry* StepNext(FileSet& fs, int keyNo) {
  FileDesc& d = fs.desc[keyNo];
  d.positionValid = false;
  std::int32_t page = d.root;
  if (d.pathDepth > 0) {
    const PathStep& top = d.path[d.pathDepth];
    PageBuffer* b = FetchPage(&fs, keyNo, top.page);
    if (!b) return nullptr;
    // The successor of an inner entry is the first entry of the subtree to its right. In a leaf
    // this child is 0 and the descent below is skipped.
    page = b->image().ChildAt(top.slot);
  }
  while (page != 0) {
    if (!Push(d, page, 0)) return nullptr;
    PageBuffer* b = FetchTreePage(fs, keyNo, page);
    if (!b) return nullptr;
    page = b->image().leftmost;
  }
  const PageEntry* found = nullptr;
  if (d.pathDepth > 0) {
    PageBuffer* b = FetchPage(&fs, keyNo, d.path[d.pathDepth].page);
    if (!b) return nullptr;
    // A page used up to its count sends the step to its parent, whose slot names the entry before
    // this subtree. From slot 40 of 40 under parent slot 2, the cursor moves to the parent's entry
    // 3. The root is left to the test after the loop.
    while (d.pathDepth >= 2 && d.path[d.pathDepth].slot >= b->image().count) {
      d.pathDepth -= 1;
      b = FetchPage(&fs, keyNo, d.path[d.pathDepth].page);
      if (!b) return nullptr;
    }
    PathStep& top = d.path[d.pathDepth];
    if (top.slot < b->image().count) {
      top.slot += 1;
      found = &b->image().at(top.slot);
    } else {
      d.pathDepth = 0;
    }
  }
  if (d.pathDepth == 0) Miss();
  // Valid at the end too: depth 0 makes the next step start from the root again.
  d.positionValid = true;
  return found;
}

}  // namespace

void NextEntry(FileSet& fs, int keyNo, std::int32_t& recNo, std::string& key) {
  if (const PageEntry* e = StepNext(fs, keyNo)) Deliver(*e, recNo, key);
}

void PrevEntry(FileSet& fs, int keyNo, std::int32_t& recNo, std::string& key) {
  FileDesc& d = fs.desc[keyNo];
  d.positionValid = false;
  std::int32_t page = d.root;
  if (d.pathDepth > 0) {
    PathStep& top = d.path[d.pathDepth];
    PageBuffer* b = FetchPage(&fs, keyNo, top.page);
    if (!b) return;
    // The predecessor of entry m is the last entry below child m - 1. In a leaf there is no such
    // child, and the lowered slot is itself the answer unless it became 0.
    if (top.slot > 0) top.slot -= 1;
    page = b->image().ChildAt(top.slot);
  }
  while (page != 0) {
    if (!Push(d, page, 0)) return;
    PageBuffer* b = FetchTreePage(fs, keyNo, page);
    if (!b) return;
    int count = b->image().count;
    d.path[d.pathDepth].slot = static_cast<std::uint8_t>(count);
    page = b->image().ChildAt(count);
  }
  // Climbing needs no further decrement: the parent's slot already names the entry just before
  // this subtree. A leaf at slot 0 under parent slot 3 delivers the parent's entry 3.
  if (d.pathDepth > 0) {
    while (d.pathDepth >= 2 && d.path[d.pathDepth].slot == 0) d.pathDepth -= 1;
    PathStep& top = d.path[d.pathDepth];
    if (top.slot == 0) {
      d.pathDepth = 0;
    } else {
      PageBuffer* b = FetchPage(&fs, keyNo, top.page);
      if (!b) return;
      Deliver(b->image().at(top.slot), recNo, key);
    }
  }
  if (d.pathDepth == 0) Miss();
  d.positionValid = true;
}

namespace plain {

void FindKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string_view key) {
  if (!IndexUsable(fs, keyNo, kErrFindKeyNo)) return;
  key = Cut(key);
  // With duplicates, record number 0 places the search before the entries of this key that have
  // positive record numbers. For records 4 and 9 the cursor stops before 4, and one step reaches
  // it.
  std::int32_t r = 0;
  bool found = SearchPath(*fs, keyNo, key, r);
  if (!DbOk) return;
  if (!found && fs->desc[keyNo].allowDuplicates) {
    const PageEntry* next = StepNext(*fs, keyNo);
    found = next && KeyOf(*next) == key;
    if (found) r = next->recNo;
    if (DbOk && !found) Miss();
  }
  if (found) {
    recNo = r;
    return;
  }
  recNo = 0;
  Fail(kErrKeyNotFound);
}

void SearchKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  if (!IndexUsable(fs, keyNo, kErrSearchKeyNo)) return;
  // key is both input and output, so the search works on a cut copy and a miss leaves the caller's
  // key as it was.
  std::string wanted(Cut(key));
  std::int32_t r = 0;
  bool found = SearchPath(*fs, keyNo, wanted, r);
  if (!DbOk) return;
  if (found) {
    recNo = r;
    key = wanted;
    return;
  }
  // The cursor stands on the greatest entry below the wanted one, so a single step gives the first
  // at or after it.
  NextEntry(*fs, keyNo, recNo, key);
  if (!DbOk) Fail(kErrNothingAtOrAfter);
}

void NextKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  if (!IndexUsable(fs, keyNo, kErrNextKeyNo)) return;
  FileDesc& d = fs->desc[keyNo];
  if (!d.positionValid) {
    if (!d.repositionAllowed) return Fail(kErrNextPositionLost);
    std::int32_t r = recNo;
    // The result can be ignored: whether the cursor lands on the entry or on its predecessor, one
    // step forward is right. With A and C left and B gone, it stands on A and the step gives C.
    SearchPath(*fs, keyNo, Cut(key), r);
    if (!DbOk) return;
  }
  NextEntry(*fs, keyNo, recNo, key);
  if (!DbOk) Fail(kErrNoNextKey);
}

void PrevKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  if (!IndexUsable(fs, keyNo, kErrPrevKeyNo)) return;
  FileDesc& d = fs->desc[keyNo];
  if (!d.positionValid) {
    if (!d.repositionAllowed) return Fail(kErrPrevPositionLost);
    std::int32_t r = recNo;
    bool found = SearchPath(*fs, keyNo, Cut(key), r);
    if (!DbOk) return;
    // Here a further step back would skip an entry: with A and C left and B gone, the cursor is
    // already on A, which is the answer.
    if (!found) {
      // The cursor stands on the predecessor of the entry that is gone.
      if (d.pathDepth == 0) return Fail(kErrNoPrevKey);
      const PathStep& top = d.path[d.pathDepth];
      PageBuffer* b = FetchPage(fs, keyNo, top.page);
      if (!b) return;
      Deliver(b->image().at(top.slot), recNo, key);
      return;
    }
  }
  PrevEntry(*fs, keyNo, recNo, key);
  if (!DbOk) Fail(kErrNoPrevKey);
}

void ClearKey(FileSet* fs, int keyNo) {
  if (!IndexUsable(fs, keyNo, kErrClearKeyNo)) return;
  FileDesc& d = fs->desc[keyNo];
  // No page is read; the next step descends from whatever the root is by then.
  d.pathDepth = 0;
  d.positionValid = true;
}

void AllowReposition(FileSet* fs, int keyNo) {
  if (!IndexUsable(fs, keyNo, kErrAllowRepositionKeyNo)) return;
  // The flag matters only while the cursor is invalid, as after AddKey or DeleteKey.
  fs->desc[keyNo].repositionAllowed = true;
}

}  // namespace plain
}  // namespace isam
