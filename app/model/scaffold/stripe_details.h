#pragma once

// The lookup of a service's detail for a stripe: the first element of the
// array whose Stripe_No matches (else a new one appended, or none).  A large project
// has a detail per stripe in every service of every article, so the search
// is indexed: the position of the first detail of each stripe, caught up
// with elements appended since the last lookup.  Details are only appended
// and keep their stripe number, as every owner does; even so a position
// whose element no longer matches, or an array that shrank, makes the
// lookup search plainly and index the array anew.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "app/model/scaffold/owning_array.h"

template <class Detail>
class StripeDetailIndex {
public:
    Detail* FindOrAdd(OwningArray<Detail>& details, int32_t stripeNo) {
        if (Detail* d = Find(details, stripeNo)) return d;
        return details.Add(std::make_unique<Detail>(stripeNo));
    }

    // The first detail of the stripe; null when there is none.
    Detail* Find(const OwningArray<Detail>& details, int32_t stripeNo) const {
        if (indexed_ > details.GetSize()) Reset();
        for (; indexed_ < details.GetSize(); ++indexed_) {
            if (const Detail* d = details.GetAt(indexed_)) first_.emplace(d->Stripe_No, indexed_);
        }
        const auto hit = first_.find(stripeNo);
        if (hit == first_.end()) return nullptr;
        Detail* d = details.GetAt(hit->second);
        if (d != nullptr && d->Stripe_No == stripeNo) return d;
        // Moved or changed elsewhere: the plain search, then anew.
        Reset();
        for (const auto& slot : details) {
            if (slot && slot->Stripe_No == stripeNo) return slot.get();
        }
        return nullptr;
    }

private:
    void Reset() const {
        first_.clear();
        indexed_ = 0;
    }

    // A cache of positions only: lookups through a const owner keep it current.
    mutable std::unordered_map<int32_t, int> first_;
    mutable int indexed_ = 0;  // the elements [0, indexed_) are in first_
};
