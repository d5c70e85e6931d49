#include "config/data_root_memo.h"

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

bool RecallDataRoot(char* root, StatusCode* status) {
  if (!memo.active || !memo.filled) return false;
  if (memo.found) CopyText(root, memo.root);
  *status = memo.status;
  return true;
}

void RememberDataRoot(const char* root, bool found, StatusCode status) {
  if (!memo.active) return;
  memo.filled = true;
  memo.found = found;
  memo.status = status;
  if (found) CopyText(memo.root, root);
}

}  // namespace torvix
