// What the views of the three templates do for one another.
#pragma once

namespace tekrin_shell {

// Shift and a letter typed in a 3-D view reach the first facade editor in
// manual scaffold mode (its extension-kind letters).
void LinkProjectViews();

}  // namespace tekrin_shell
