// The names of description files that one wizard.ini lists.
#ifndef TORVIX_CONFIG_WIZARD_NAMES_H
#define TORVIX_CONFIG_WIZARD_NAMES_H

#include "text/status_codes.h"

namespace torvix {

// Receives one listed name; 0, or STATUS_NO_MEMORY when it cannot be kept.
using WizardNameSink = StatusCode (*)(void* context, const char* name);

// Hands every name that the section [KOV_CycleWizard] of the wizard.ini at
// path lists to add, in the order of its lines: the value of each key INI_
// followed by digits, trimmed and without its quotes (a name of blanks
// between quotes is the empty name), names of more than 63 characters left
// out.  Returns 0 when the section gave its lines; STATUS_FILE_NOT_FOUND
// when the file cannot be opened; STATUS_NOT_FOUND without the section (or
// one without content lines); STATUS_NO_MEMORY when memory runs out, also
// when add could not keep a name (the reading goes on).
StatusCode ReadWizardNames(const char* path, WizardNameSink add, void* context);

}  // namespace torvix

#endif
