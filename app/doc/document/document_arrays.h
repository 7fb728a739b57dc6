// The document's arrays of numbered walls and stripes.  Slot n of each holds
// the element numbered n (a wall's m_number, a stripe's Wall_No); the arrays
// own their elements.
#pragma once

#include "app/doc/document_lists.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"

inline int IdNumberOf(const c_Wall& wall) {
    return wall.m_number;
}

inline int IdNumberOf(const TStripe& stripe) {
    return stripe.Wall_No;
}

using c_WallArray = t_IdArray<c_Wall>;
using c_StripeArray = t_IdArray<TStripe>;
