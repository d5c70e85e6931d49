// The model remembers no data root: every ReadDataRoot reads the dh.ini
// files.
#include "config/search_order.h"

namespace torvix {

DataRootScope::DataRootScope() = default;

DataRootScope::~DataRootScope() = default;

void ForgetDataRoot() {}

StatusCode ReadDataRoot(char* root) {
  bool found = false;
  return ReadDataRootFiles(root, &found);
}

}  // namespace torvix
