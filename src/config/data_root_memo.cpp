// What the first ReadDataRoot of one exported call gave: within the call
// the dh.ini files do not change (the library writes none of them, unless
// the reference file replaces one, after which the memo is forgotten), so
// every later read gives the same.
//
// Between calls the files may change.  The answer of the last read is kept
// together with the stamps of the dh.ini files it consulted; the first read
// of a later call stamps the same files again (without opening them) and
// gives the kept answer only when every stamp is the same and every file
// that was missing still is.  A read that saw anything else (a file it
// could not read, one changed just now, a folder, a link) keeps nothing.
#include "config/search_order.h"
#include "text/text_ops.h"

namespace torvix {

namespace {
struct DataRootMemo {
  bool active;  // an exported call is running
  bool filled;  // a read has been made in it
  bool found;   // it found the value (root was written)
  StatusCode status;
  char root[kDataRootCapacity];
};
DataRootMemo memo = {false, false, false, STATUS_OK, {}};

// The last read of an earlier call and what it saw of the files.
struct LastingRead {
  bool held;
  DataRootFilesSeen seen;
  bool found;
  StatusCode status;
  char root[kDataRootCapacity];
};
LastingRead lasting = {};

// Returns true when every dh.ini that the lasting read consulted stands as
// it stood then.
bool LastingReadHolds() {
  if (!lasting.held) return false;
  char path[kSearchPathCapacity];
  for (int position = 0; position < lasting.seen.positions; ++position) {
    platform::FileStamp stamp{};
    platform::StampResult kind =
        platform::StampFile(SearchPath(position, kDataRootFileName, path), &stamp);
    if (kind != lasting.seen.kinds[position]) return false;
    if (kind == platform::StampResult::kFile &&
        !platform::SameStamp(stamp, lasting.seen.stamps[position]))
      return false;
  }
  return true;
}
}  // namespace

DataRootScope::DataRootScope() {
  memo.active = true;
  memo.filled = false;
}

DataRootScope::~DataRootScope() {
  memo.active = false;
  memo.filled = false;
}

void ForgetDataRoot() {
  memo.filled = false;
  lasting.held = false;
}

StatusCode ReadDataRoot(char* root) {
  // Outside an exported call nothing is kept.
  if (!memo.active) {
    bool found = false;
    return ReadDataRootFiles(root, &found);
  }
  // The answer of the first read in this exported call, when there is one;
  // else that of an earlier call while its files stand unchanged.
  if (!memo.filled && LastingReadHolds()) {
    memo.filled = true;
    memo.found = lasting.found;
    memo.status = lasting.status;
    CopyText(memo.root, lasting.root);
  }
  if (memo.filled) {
    if (memo.found) CopyText(root, memo.root);
    return memo.status;
  }
  bool found = false;
  DataRootFilesSeen seen{};
  StatusCode status = ReadDataRootFiles(root, &found, &seen);
  // A read that ran out of memory says nothing about the files: the next
  // one reads them again.
  if (status == STATUS_NO_MEMORY) {
    lasting.held = false;
    return status;
  }
  memo.filled = true;
  memo.found = found;
  memo.status = status;
  memo.root[0] = '\0';
  if (found) CopyText(memo.root, root);
  lasting.held = seen.lasting;
  lasting.seen = seen;
  lasting.found = found;
  lasting.status = status;
  CopyText(lasting.root, memo.root);
  return status;
}

}  // namespace torvix
