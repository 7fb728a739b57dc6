// What is derived from a stripe's scaffold grid: its display list (kind
// 'D', compiled by the drawing code through the document's hooks) and the
// material lists and costing amounts of the erection and dismantlement
// sections that build and take down its levels (kind 'M', model work).
#pragma once

class CVELMDoc;

// Kind 'D' or 'M' for the stripe at `stripe` of the document's stripe
// array; other kinds, indexes without a stripe and stripes without a
// scaffold are left alone.  'M' only adds: the caller clears the sections
// first (CVELMDoc::RebuildScaffoldLists).
void BuildScffoldList(CVELMDoc& doc, char kind, int stripe);

// The 'M' part on its own.
void BuildSectionAmounts(CVELMDoc& doc, int stripe);
