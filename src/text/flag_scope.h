// A process-wide flag switched for a stretch of code: set while the scope
// lives, its previous value put back on every way out.
#ifndef TORVIX_TEXT_FLAG_SCOPE_H
#define TORVIX_TEXT_FLAG_SCOPE_H

namespace torvix {

class FlagScope {
 public:
  FlagScope(int* flag, int value) : flag_(flag), saved_(*flag) { *flag = value; }
  ~FlagScope() { *flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  int* flag_;
  int saved_;
};

}  // namespace torvix

#endif
