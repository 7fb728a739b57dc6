#pragma once

// Merging the material lists of several sections into a summary section.

#include "app/model/scaffold/section.h"

// Adds the material lists of `sections`, in their order, into the material
// list of `summary`: rows by article key (first appearance first), services
// by number and details by stripe, amounts summed kind by kind.  The sources
// are not changed; a source that is the summary itself is skipped.
void MergeMaterialLists(TSection& summary, const SectionsArray& sections);
