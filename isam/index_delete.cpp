// Deletion. An entry found in a leaf is removed there; one found in an inner
// page is replaced by the greatest entry of its left subtree, taken from a
// leaf. A page left with 30 entries is repaired from the way back up: it
// borrows from its neighbour under the same parent (the right one, or the
// left one for the last child) when that one has entries to spare, or is
// merged with it into one page of 62, which takes the separator out of the
// parent and may leave the parent short in turn. A root left empty hands
// the tree to its only child.
#include <cstring>
#include <string>

#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_file.h"
#include "isam/index_tree.h"
#include "isam/page_pool.h"

namespace isam {

namespace {

class Deleter {
 public:
  Deleter(FileSet& fs, int keyNo, std::int32_t recNo, std::string_view key)
      : fs_(fs), keyNo_(keyNo), d_(fs.desc[keyNo]), key_(key), recNo_(recNo) {}

  // True when the entry was removed; DbOk false with DbError 0 when absent.
  bool Run() {
    if (!Delete(d_.root, 1)) return false;
    if (!underflow_) return true;
    PageBuffer* r = Fetch(d_.root);
    if (!r) return false;
    if (r->image().count == 0) {
      std::int32_t child = r->image().leftmost;
      FreePage(r);
      if (!DbOk) return false;
      d_.root = child;
    }
    return true;
  }

 private:
  PageBuffer* Fetch(std::int32_t page) { return FetchPage(&fs_, keyNo_, page); }

  bool DepthOk(int depth) {
    if (depth <= kPathLength) return true;
    Fail(kErrDamaged);
    return false;
  }

  bool Delete(std::int32_t page, int depth) {
    underflow_ = false;
    if (page == 0) {
      Miss();
      return false;
    }
    if (!DepthOk(depth)) return false;
    PageBuffer* b = FetchTreePage(fs_, keyNo_, page);
    if (!b) return false;
    int r, m;
    const bool found = Bisect(b->image(), key_, recNo_, d_.allowDuplicates, r, m);
    const std::int32_t q = b->image().ChildAt(r);
    if (found && q == 0) {
      PageImage& p = b->image();
      p.Move(m, m + 1, p.count - m);
      p.count = p.count - 1;
      MarkPageDirty(b);
      underflow_ = p.count < kMinEntries;
      return true;
    }
    if (found) {
      if (!TakeLast(q, page, m, depth + 1)) return false;
    } else {
      if (!Delete(q, depth + 1)) return false;
    }
    return underflow_ ? Repair(page, r) : true;
  }

  // Moves the last entry of the rightmost leaf below cur into slot m of the
  // inner page, keeping that slot's child.
  bool TakeLast(std::int32_t cur, std::int32_t inner, int m, int depth) {
    if (!DepthOk(depth)) return false;
    PageBuffer* c = FetchTreePage(fs_, keyNo_, cur);
    if (!c) return false;
    const int count = c->image().count;
    const std::int32_t last = c->image().at(count).child;
    if (last != 0) {
      if (!TakeLast(last, inner, m, depth + 1)) return false;
      return underflow_ ? Repair(cur, count) : true;
    }
    PageBuffer* in = Fetch(inner);
    if (!in) return false;
    in->image().PutKey(m, c->image().at(count));
    c->image().count = count - 1;
    MarkPageDirty(in);
    MarkPageDirty(c);
    underflow_ = count - 1 < kMinEntries;
    return true;
  }

  // The child at position s of page parent has too few entries.
  bool Repair(std::int32_t parent, int s) {
    PageBuffer* qb = Fetch(parent);
    if (!qb) return false;
    const bool right = s < qb->image().count;
    const std::int32_t cPage = qb->image().ChildAt(s);
    const std::int32_t sPage =
        right ? qb->image().at(s + 1).child.Get() : qb->image().ChildAt(s - 1);
    PageBuffer* cb = Fetch(cPage);
    if (!cb) return false;
    PageBuffer* sb = Fetch(sPage);
    if (!sb) return false;
    // qb, cb and sb are the three most recently used buffers: all held.
    PageImage& q = qb->image();
    PageImage& c = cb->image();
    PageImage& sImg = sb->image();
    const int cn = c.count;
    const int sn = sImg.count;
    const int k = (sn - cn) / 2;
    if (k <= 0 && cn + 1 + sn > kPageEntries) {
      Fail(kErrDamaged);
      return false;
    }
    MarkPageDirty(qb);
    MarkPageDirty(cb);
    MarkPageDirty(sb);
    if (right) {
      PageEntry sep = q.Get(s + 1);
      sep.child = sImg.leftmost;
      c.Put(cn + 1, sep);
      if (k > 0) {
        c.CopyIn(cn + 2, sImg, 1, k - 1);
        PageEntry up = sImg.Get(k);
        sImg.leftmost = up.child;
        up.child = sPage;
        q.Put(s + 1, up);
        sImg.Move(1, k + 1, sn - k);
        sImg.count = sn - k;
        c.count = cn + k;
        underflow_ = false;
        return true;
      }
      c.CopyIn(cn + 2, sImg, 1, sn);
      c.count = cn + 1 + sn;
      const int qn = q.count;
      q.Move(s + 1, s + 2, qn - s - 1);
      q.count = qn - 1;
      underflow_ = qn - 1 < kMinEntries;
      FreePage(sb);
      return DbOk;
    }
    PageEntry sep = q.Get(s);
    if (k > 0) {
      c.Move(k + 1, 1, cn);
      sep.child = c.leftmost;
      c.Put(k, sep);
      c.CopyIn(1, sImg, sn - k + 2, k - 1);
      PageEntry up = sImg.Get(sn - k + 1);
      c.leftmost = up.child;
      up.child = cPage;
      q.Put(s, up);
      sImg.count = sn - k;
      c.count = cn + k;
      underflow_ = false;
      return true;
    }
    sep.child = c.leftmost;
    sImg.Put(sn + 1, sep);
    sImg.CopyIn(sn + 2, c, 1, cn);
    sImg.count = sn + 1 + cn;
    q.count = q.count - 1;
    underflow_ = q.count < kMinEntries;
    FreePage(cb);
    return DbOk;
  }

  FileSet& fs_;
  int keyNo_;
  FileDesc& d_;
  std::string_view key_;
  std::int32_t recNo_;
  bool underflow_ = false;
};

}  // namespace

namespace plain {

void DeleteKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key) {
  if (!IndexUsable(fs, keyNo, kErrDeleteKeyNo)) return;
  key = key.substr(0, kMaxKeyLength);
  FileDesc& d = fs->desc[keyNo];
  MarkChanged(*fs);
  if (!DbOk) return;
  d.positionValid = false;
  ChangeUnderWay change(*fs);
  Deleter del(*fs, keyNo, recNo, key);
  if (!del.Run()) {
    if (DbError == 0) change.Whole();  // an entry that is not there changes nothing
    Fail(kErrDeleteKeyNotFound);       // keeps a file error recorded before
    return;
  }
  change.Whole();
  d.entryCount -= 1;
  d.headerChanged = true;
}

}  // namespace plain
}  // namespace isam
