// The names of description files that one wizard.ini lists: the rules of
// reading its list section, without a table of their own.
#include "config/wizard_names.h"

#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {

// The section of wizard.ini that lists the description files.
const char kWizardSection[] = "KOV_CycleWizard";
// Capacity of one body line: the body holds lines of at most 255 characters.
constexpr size_t kWizardLineCapacity = 256;
// Capacity of a key text.
constexpr size_t kKeyCapacity = 64;

// Returns true when the key (trimmed) names a description file: it holds
// "INI_" and everything after its first underscore is one or more digits.
bool KeyQualifies(const char* key) {
  if (FindText(key, "INI_") == nullptr) return false;
  const char* digits = FindChar(key, '_') + 1;  // there is one: "INI_" holds it
  if (*digits == '\0') return false;
  for (const char* p = digits; *p != '\0'; ++p)
    if (!IsDigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Returns the file name of an entry line's value (the text after its first
// "="), rewritten in place, or null when the value gives none: empty or
// blank, or nothing left once its quotes are removed.  A value of blanks
// between quotes gives an empty name, which is listed all the same.
char* FileNameOf(char* value) {
  value = TrimBoth(value);
  if (value[0] == '\0') return nullptr;
  while (*value == '"') ++value;
  char* quote = FindChar(value, '"');
  if (quote != nullptr) *quote = '\0';
  if (value[0] == '\0') return nullptr;
  return TrimBoth(value);
}

// Returns the file name that the body line line (rewritten in place) lists,
// or null when it lists none; key is the key buffer.
const char* ListedName(char* line, char* key) {
  char* equals = FindChar(line, '=');
  if (equals == nullptr) return nullptr;  // a line without "=" names nothing
  *equals = '\0';
  // 4a. The key, trimmed.  Skip: a key of more than 63 characters does
  //     not fit the key buffer; cutting it could make a key qualify that
  //     does not, so the line is ignored.
  char* keyText = TrimBoth(line);
  if (TextLength(keyText) > kKeyCapacity - 1) return nullptr;
  CopyText(key, keyText);
  if (!KeyQualifies(key)) return nullptr;
  // 4b. The file name.  Skip: a name of more than 63 characters does not
  //     fit a list entry's 64-byte buffers; a cut name would name another
  //     file, so the line is ignored.
  char* fileName = FileNameOf(equals + 1);
  if (fileName == nullptr || TextLength(fileName) > kIniFileNameCapacity - 1) return nullptr;
  return fileName;
}

}  // namespace

StatusCode ReadWizardNames(const char* path, WizardNameSink add, void* context) {
  // 1. The line and key buffers.
  BufferSlot line, key;
  if (line.Alloc(kWizardLineCapacity) != STATUS_OK || key.Alloc(kKeyCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;
  // 2. The file's text.  It is opened once: its text, read here, is the one
  //    searched for the section.
  BufferSlot text;
  StatusCode read = ReadWholeFileInto(&text, path);
  if (read == STATUS_FILE_NOT_FOUND || read == STATUS_NO_MEMORY) return read;
  // 3. No section, a section without content lines, or no text (an empty
  //    file); a memory failure while reading it is reported as such.
  if (text.get() == nullptr) return STATUS_NOT_FOUND;
  if (Observing()) ReportWalk(WalkReport{WalkStep::kFileText, text.get(), TextLength(text.get())});
  BufferSlot body;
  StatusCode bodyStatus = STATUS_OK;
  if (!ReadIniSectionBody(kWizardSection, body.slot(), path, &bodyStatus, text.get()))
    return bodyStatus == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_NOT_FOUND;

  // 4. Every body line key = value in order; the numbers of the keys carry
  //    no meaning.  An observer is told what each body line lists.
  StatusCode result = STATUS_OK;
  const char* cursor = body.get();
  for (const char* bodyLine = cursor; ReadLine(line.get(), kWizardLineCapacity, &cursor) != nullptr;
       bodyLine = cursor) {
    const char* fileName = ListedName(line.get(), key.get());
    if (Observing()) ReportWalkLine(WalkStep::kListEntry, bodyLine, fileName, kWizardSection);
    if (fileName == nullptr) continue;
    // 4c. A name that cannot be kept does not stop the reading, but the
    //     file then reports the lack of memory.
    if (add(context, fileName) != STATUS_OK) result = STATUS_NO_MEMORY;
  }
  // 5. The buffers, the text and the body are released by their slots.
  return result;
}

}  // namespace torvix
