// The modular post optimisation of a stripe's scaffold: along every post
// column, the posts of a run of levels on each side (outer line 0, inner
// line 1) are replaced by longer posts of the same total height.  The grid
// is not changed; the changes are written as delta articles of the levels
// (pieces taken away negative, pieces added positive), which the material
// lists count while the document's ModularFrameOptimization is on.  Every
// step writes a line to the program log.
#pragma once

class CVELMDoc;

// Works on the scaffold of the stripe at index `stripe` with the
// optimise articles of the project presettings (stripe settings 0); does
// nothing without stripe, scaffold, presettings or optimise articles.  A
// second call gives the same delta articles.
void OptimiseModularPosts(CVELMDoc& doc, int stripe);
