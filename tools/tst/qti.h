// qti: a test as an IMS content package of QTI 2.1 items, and such a package
// read back.  Each question is one assessmentItem with a choiceInteraction
// (one choice, the right one as the correct response, match_correct); the
// option markers are the interaction's label class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "interchange.h"
#include "messages.h"

namespace tst {

// The package's zip bytes: imsmanifest.xml and items/itemNNN.xml.
bool qtiPackageOf(const std::vector<ExportedQuestion>& questions, std::string& zip, Fault& fault);

// A package's choice items, in the manifest's order, to records.  Items of
// another interaction are skipped with a warning in importWarnings().
bool convertQti(std::string_view zip, std::string& codes, Fault& fault, Language language);

// Whether the bytes are a zip that holds imsmanifest.xml.
bool looksLikeQti(std::string_view bytes);

}  // namespace tst
