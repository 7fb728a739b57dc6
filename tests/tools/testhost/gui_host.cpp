#include "tests/tools/testhost/gui_host.h"

#include <cstdlib>

namespace testhost {

bool CentredOn(const platform::Rect& inner, const platform::Rect& outer) {
    const int dx = (inner.left + inner.right) - (outer.left + outer.right);
    const int dy = (inner.top + inner.bottom) - (outer.top + outer.bottom);
    return std::abs(dx) <= 60 && std::abs(dy) <= 100;
}

}  // namespace testhost
