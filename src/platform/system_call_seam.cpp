// The record of the system's file calls that the platform layer makes, for
// the tests that check what the layer asks of the system (the order of
// flush and replace, the flags of an open) where no file system shows it.
#include "platform/platform.h"

namespace torvix::platform {

namespace {
constexpr int kCallRecordCapacity = 1024;
bool recording = false;
char calls[kCallRecordCapacity + 1];
int callCount = 0;
unsigned long lastOpenFlags = 0;
bool pretendLink = false;
bool failCloses = false;
long long realLength = -1;
long long pretendedLength = -1;
}  // namespace

namespace SystemCallSeam {

void Record(bool on) {
  recording = on;
  callCount = 0;
  calls[0] = '\0';
  lastOpenFlags = 0;
}

const char* Calls() { return calls; }

unsigned long LastOpenFlags() { return lastOpenFlags; }

void PretendLink(bool on) { pretendLink = on; }

bool PretendsLink() { return pretendLink; }

void FailCloses(bool on) { failCloses = on; }

bool FailsCloses() { return failCloses; }

void PretendLength(long long real, long long pretended) {
  realLength = real;
  pretendedLength = pretended;
}

long long SeenLength(long long real) {
  return realLength >= 0 && real == realLength ? pretendedLength : real;
}

void Note(char call) {
  if (!recording || callCount >= kCallRecordCapacity) return;  // the rest is not noted
  calls[callCount++] = call;
  calls[callCount] = '\0';
}

void NoteOpen(unsigned long flags) {
  Note('O');
  if (recording) lastOpenFlags = flags;
}

}  // namespace SystemCallSeam

}  // namespace torvix::platform
