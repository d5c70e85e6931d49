// What the first ReadDataRoot of one exported call gave: within the call
// the dh.ini files do not change (the library writes none of them, unless
// the reference file replaces one, after which the memo is forgotten), so
// every later read gives the same.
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
}  // namespace

DataRootScope::DataRootScope() {
  memo.active = true;
  memo.filled = false;
}

DataRootScope::~DataRootScope() {
  memo.active = false;
  memo.filled = false;
}

void ForgetDataRoot() { memo.filled = false; }

StatusCode ReadDataRoot(char* root) {
  // The answer of the first read in this exported call, when there is one.
  if (memo.active && memo.filled) {
    if (memo.found) CopyText(root, memo.root);
    return memo.status;
  }
  bool found = false;
  StatusCode status = ReadDataRootFiles(root, &found);
  // A read that ran out of memory says nothing about the files: the next
  // one reads them again.
  if (memo.active && status != STATUS_NO_MEMORY) {
    memo.filled = true;
    memo.found = found;
    memo.status = status;
    if (found) CopyText(memo.root, root);
  }
  return status;
}

}  // namespace torvix
