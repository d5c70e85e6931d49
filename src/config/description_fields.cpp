// The reading of one cycle's description: the eight keys, each looked up
// in the cycle's section, stored into the description's fields.
#include "config/description_fields.h"

#include "config/ini_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

const char* const kDescriptionFieldKeys[kDescriptionFieldCount] = {
    "String", "Mname", "Dir", "Dname", "Output", "Version", "Code_typ", "Anzp"};

namespace {

constexpr size_t kValueCapacity = kDescriptionValueCapacity;

// The outcomes of the eight lookups, read in one pass over the section.
struct PreparedFields {
  IniKeyLookup keys[kDescriptionFieldCount];
  char values[kDescriptionFieldCount][kValueCapacity];
};

// Returns the value of key in the cycle's section, or null when it was not
// found; *status is what the lookup left.  With prepared outcomes the
// lookup's outcome (and value) is taken from there, otherwise the value is
// read into value.
const char* Lookup(StatusCode* status, const char* cycleName, const char* key, char* value,
                   const char* path, const char* text, const SectionIndex* sections,
                   const PreparedFields* prepared) {
  if (prepared != nullptr) {
    for (const IniKeyLookup& lookup : prepared->keys) {
      if (lookup.key != key) continue;
      if (lookup.statusSet) *status = lookup.status;
      return lookup.found != 0 ? lookup.result : nullptr;
    }
  }
  return ReadIniValue(status, cycleName, key, value, static_cast<int>(kValueCapacity), path, text,
                      sections) != 0
             ? value
             : nullptr;
}

// Returns true when value fits a field of the given capacity; it is then
// copied there.  A longer value is refused, not cut: a cut mask name,
// directory, file name or OUTPUT name would name something else.
bool StoreText(char* field, size_t capacity, const char* value) {
  if (TextLength(value) > capacity - 1) return false;
  CopyText(field, value);
  return true;
}

// Returns the result of reading the eight keys into record (0, 2001, 2002
// or 837); value is the 256-byte work buffer.
StatusCode ReadFields(const char* text, const char* path, const char* cycleName,
                      CycleDescription* record, char* value, const SectionIndex* sections) {
  // A lookup that cannot run (an empty cycle name) leaves the status as it
  // is: the section then counts as not found.
  StatusCode status = STATUS_NOT_FOUND;

  // 1. The eight lookups in one pass over the section of the held text,
  //    each with the outcome it would have on its own.
  PreparedFields fields;
  const PreparedFields* prepared = nullptr;
  if (text != nullptr) {
    for (int k = 0; k < kDescriptionFieldCount; ++k)
      fields.keys[k] =
          IniKeyLookup{kDescriptionFieldKeys[k], fields.values[k], 0, false, STATUS_OK, false};
    ReadIniValues(cycleName, fields.keys, kDescriptionFieldCount, static_cast<int>(kValueCapacity),
                  path, text, sections);
    prepared = &fields;
  }

  // 2. String, optional.  A lookup that failed for lack of memory says
  //    nothing about the key, so it ends the read (here and below) instead
  //    of passing for an absent optional key or a faulty description.
  const char* found = nullptr;
  if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[0], value, path, text, sections,
                      prepared)) != nullptr)
    StoreText(record->String, kStringCapacity, found);  // 255 characters always fit
  if (status == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;

  // 3. Mname decides whether the text describes the cycle at all.
  if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[1], value, path, text, sections,
                      prepared)) == nullptr)
    return status;
  if (!StoreText(record->Mname, kMnameCapacity, found)) return STATUS_DESCRIPTION_FAULTY;

  // 4. Dir, Dname, Output: required; a value longer than its field is
  //    refused like a missing one.
  char* const required[] = {record->Dir, record->Dname, record->Output};
  const size_t capacities[] = {kDirCapacity, kDnameCapacity, kOutputCapacity};
  for (int r = 0; r < 3; ++r) {
    if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[2 + r], value, path, text,
                        sections, prepared)) == nullptr)
      return status == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_DESCRIPTION_FAULTY;
    if (!StoreText(required[r], capacities[r], found)) return STATUS_DESCRIPTION_FAULTY;
  }

  // 5. Version and Code_typ, optional; a value without leading digits
  //    gives 0, one beyond 32 bits saturates.
  if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[5], value, path, text, sections,
                      prepared)) != nullptr)
    record->Version = DecimalValue(found);
  if (status == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
  if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[6], value, path, text, sections,
                      prepared)) != nullptr)
    record->Code_typ = DecimalValue(found);
  if (status == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;

  // 6. Anzp, required; its presence completes the description.
  if ((found = Lookup(&status, cycleName, kDescriptionFieldKeys[7], value, path, text, sections,
                      prepared)) == nullptr)
    return status == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_DESCRIPTION_FAULTY;
  record->Anzp = DecimalValue(found);
  return STATUS_OK;
}

}  // namespace

StatusCode ReadDescriptionFields(const char* text, const char* path, const char* cycleName,
                                 CycleDescription* record, const SectionIndex* sections) {
  // The value buffer, then the eight keys.  A held text is read in one
  // pass into values of its own; only lookups that read the file themselves
  // need the value buffer.
  BufferSlot value;
  if (text == nullptr && value.Alloc(kValueCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  return ReadFields(text, path, cycleName, record, value.get(), sections);
}

bool EndsDescriptionSearch(StatusCode status) {
  return status == STATUS_OK || status == STATUS_DESCRIPTION_FAULTY || status == STATUS_NO_MEMORY;
}

StatusCode FindDescriptionInCopies(const DescriptionCopy* copies, int count, const char* cycleName,
                                   CycleDescription* record, int* decided) {
  *decided = -1;
  StatusCode status = STATUS_FILE_NOT_FOUND;
  for (int i = 0; i < count; ++i) {
    if (Observing())
      ReportWalk(
          WalkReport{WalkStep::kDescriptionCopy, copies[i].text, 0, copies[i].path, cycleName});
    status = ReadDescriptionFields(copies[i].text, copies[i].path, cycleName, record,
                                   copies[i].sections);
    if (EndsDescriptionSearch(status)) {
      *decided = i;
      return status;
    }
  }
  return status;
}

}  // namespace torvix
