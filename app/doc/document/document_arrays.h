// The document's arrays of numbered walls and stripes.  Slot n of each holds
// the element numbered n (a wall's m_number, a stripe's Wall_No); the arrays
// own their elements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/doc/document_lists.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"

inline int IdNumberOf(const c_Wall& wall) {
    return wall.m_number;
}

inline int IdNumberOf(const TStripe& stripe) {
    return stripe.Wall_No;
}

using c_WallArray = t_IdArray<c_Wall>;
// The stripes, with the scaffolds they own.  A scaffold's display list is
// not freed with the scaffold (the model knows no GL): whoever drops
// scaffolds goes through DeleteScaffolds with the list deleter.
class c_StripeArray : public t_IdArray<TStripe> {
public:
    // Gives every stripe without a scaffold a new empty one.
    void CreateScaffolds() {
        for (TStripe* stripe : Elements())
            if (!stripe->Scaffold) stripe->Scaffold = std::make_unique<TScaffold>();
    }
    // Frees each scaffold's display list (when it has one) through
    // `deleteList`, then deletes the scaffold.
    void DeleteScaffolds(const std::function<void(uint32_t list)>& deleteList) {
        for (TStripe* stripe : Elements()) {
            if (!stripe->Scaffold) continue;
            if (stripe->Scaffold->DisplayList != 0 && deleteList)
                deleteList(stripe->Scaffold->DisplayList);
            stripe->Scaffold.reset();
        }
    }
};
