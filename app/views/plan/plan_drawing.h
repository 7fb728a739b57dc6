// The plan view's drawing of the rigged scaffold and of the walls' labels,
// installed into its hooks by the program (windowed and hidden alike).
#pragma once

// Fills GetPlanHooks(): the scaffold of every stripe (its display list when
// the view settings use lists, otherwise its components drawn directly, and
// the field lengths when the document shows field dimensions), and each
// wall's label through the outline font.
void InstallPlanDrawing();
