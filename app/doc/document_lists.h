// The containers the document keeps its model in: the array of numbered
// objects (walls, stripes, stripe settings), the map of stripe relations
// keyed by a couple of stripe numbers, the project header and the plain
// lists of lifts and languages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "app/model/scaffold/stripe_settings.h"

// ---------------------------------------------------------------------------
// t_IdArray: slot i holds the element numbered i, or nothing.  The number is
// a field of the element, read through IdNumberOf(element) (found by
// argument-dependent lookup, so each element type brings its own).  The
// array owns its elements: DeleteAll, Delete and the destructor free them,
// last slot first.

inline constexpr int kMaxIdNumber = 10000;

template <class T>
class t_IdArray {
public:
    t_IdArray() = default;
    t_IdArray(const t_IdArray&) = delete;
    t_IdArray& operator=(const t_IdArray&) = delete;
    virtual ~t_IdArray() { DeleteAll(); }

    // Number of slots (the highest number stored + 1, or more).
    int GetSize() const { return static_cast<int>(m_slots.size()); }
    // Number of elements (non-empty slots).
    int GetCount() const { return m_count; }

    // The element numbered n; null for an empty slot or n outside the array.
    T* GetAt(int n) const {
        if (n < 0 || n >= GetSize()) return nullptr;
        return m_slots[static_cast<std::size_t>(n)].get();
    }

    // Stores the item in the slot of its number and takes it over (item is
    // then empty).  False, with the item left to the caller, when the number
    // is outside 0..10000 or its slot is taken.
    template <class U>
    requires std::is_base_of_v<T, U>
    bool Add(std::unique_ptr<U>& item) {
        if (!item) return false;
        const auto number = static_cast<std::uint32_t>(IdNumberOf(*item));
        if (number > static_cast<std::uint32_t>(kMaxIdNumber)) return false;
        if (number < m_slots.size() && m_slots[number]) return false;
        if (number >= m_slots.size()) m_slots.resize(number + 1);
        m_slots[number].reset(item.release());
        ++m_count;
        return true;
    }

    // Frees the element numbered n; false when there is none.
    bool Delete(int n) { return Detach(n) != nullptr; }

    // Hands the element numbered n to the caller and empties its slot.
    std::unique_ptr<T> Detach(int n) {
        if (!GetAt(n)) return nullptr;
        --m_count;
        return std::move(m_slots[static_cast<std::size_t>(n)]);
    }

    // Frees every element, last slot first; size and count become 0.
    void DeleteAll() {
        for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) {
            if (*it) {
                --m_count;
                it->reset();
            }
        }
        m_slots.clear();
        m_count = 0;
    }

    // The first empty slot at or after start (start itself when the array
    // has no storage or start lies at or beyond its end; the size when every
    // slot from start on is taken).  A negative start counts as 0.
    int FirstFreeIndex(int start) const {
        if (m_slots.empty() || start >= GetSize()) return start;
        for (int i = std::max(start, 0); i < GetSize(); ++i) {
            if (!m_slots[static_cast<std::size_t>(i)]) return i;
        }
        return GetSize();
    }

    // The first element numbered above n; null when none.
    T* NextAfter(int n) const {
        for (std::int64_t i = std::max<std::int64_t>(std::int64_t{n} + 1, 0); i < GetSize(); ++i) {
            if (auto* e = m_slots[static_cast<std::size_t>(i)].get()) return e;
        }
        return nullptr;
    }

    // The last element numbered below n; null when none.
    T* PrevBefore(int n) const {
        for (std::int64_t i = std::min<std::int64_t>(std::int64_t{n} - 1, GetSize() - 1); i >= 0;
             --i) {
            if (auto* e = m_slots[static_cast<std::size_t>(i)].get()) return e;
        }
        return nullptr;
    }

    // The elements in number order.
    std::vector<T*> Elements() const {
        std::vector<T*> out;
        out.reserve(static_cast<std::size_t>(m_count));
        for (const auto& slot : m_slots) {
            if (slot) out.push_back(slot.get());
        }
        return out;
    }

    // Does nothing: the arrays are written by the project file code.
    virtual void Serialize() {}

private:
    std::vector<std::unique_ptr<T>> m_slots;
    int m_count = 0;
};

inline int IdNumberOf(const TStripeSettings& settings) {
    return settings.Stripe_No;
}

using c_StripeSettingsArray = t_IdArray<TStripeSettings>;

// ---------------------------------------------------------------------------
// c_Couple: the key of the relation map, two stripe numbers.

struct c_Couple {
    std::int32_t first = 0;
    std::int32_t second = 0;

    c_Couple() = default;
    c_Couple(std::int32_t a, std::int32_t b) : first(a), second(b) {}

    bool operator==(const c_Couple&) const = default;
    bool Matches(std::int32_t a, std::int32_t b) const { return first == a && second == b; }

    // (-1, -1) for a stripe with itself; otherwise the smaller number first.
    static c_Couple Normalised(std::int32_t a, std::int32_t b) {
        if (a == b) return {-1, -1};
        return a < b ? c_Couple(a, b) : c_Couple(b, a);
    }
};

// (|first| << 5) + |second| in unsigned 32-bit arithmetic (wraps, never
// overflows): (3, -7) gives 103.
inline std::uint32_t HashKey(const c_Couple& key) {
    auto magnitude = [](std::int32_t v) {
        return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    };
    return (magnitude(key.first) << 5) + magnitude(key.second);
}

struct c_CoupleHash {
    std::size_t operator()(const c_Couple& key) const { return HashKey(key); }
};

// ---------------------------------------------------------------------------
// The relations between stripes, owned, in insertion order (every pass over
// all relations walks that order), and a map from the normalised couple of a
// relation's primary and secondary stripe number to the relation.

template <class R>
class t_RelationsMap {
public:
    t_RelationsMap() { m_map.reserve(1201); }
    t_RelationsMap(const t_RelationsMap&) = delete;
    t_RelationsMap& operator=(const t_RelationsMap&) = delete;
    virtual ~t_RelationsMap() { RemoveAll(); }

    // Appends the relation; the map then points to it under its couple, even
    // when an earlier relation had the same couple (that one stays in the
    // array).
    R* Add(std::unique_ptr<R> relation) {
        R* r = relation.get();
        m_relations.push_back(std::move(relation));
        m_map[c_Couple::Normalised(r->Prim_Stripe_No, r->Sec_Stripe_No)] = r;
        return r;
    }

    // The relation between stripes a and b in either order; null when none.
    R* Lookup(std::int32_t a, std::int32_t b) const {
        const auto it = m_map.find(c_Couple::Normalised(a, b));
        return it == m_map.end() ? nullptr : it->second;
    }

    // Frees the relation between a and b and closes its gap in the array.
    void Remove(std::int32_t a, std::int32_t b) {
        const auto it = m_map.find(c_Couple::Normalised(a, b));
        if (it == m_map.end()) return;
        R* r = it->second;
        m_map.erase(it);
        for (auto rel = m_relations.begin(); rel != m_relations.end(); ++rel) {
            if (rel->get() == r) {
                m_relations.erase(rel);
                break;
            }
        }
    }

    // Frees every relation in index order and empties the map.
    void RemoveAll() {
        m_map.clear();
        for (auto& r : m_relations) r.reset();
        std::vector<std::unique_ptr<R>>().swap(m_relations);
    }

    int GetSize() const { return static_cast<int>(m_relations.size()); }
    R* GetAt(int i) const {
        return i >= 0 && i < GetSize() ? m_relations[static_cast<std::size_t>(i)].get() : nullptr;
    }
    auto begin() const { return m_relations.begin(); }
    auto end() const { return m_relations.end(); }

    virtual void Serialize() {}

private:
    std::vector<std::unique_ptr<R>> m_relations;
    std::unordered_map<c_Couple, R*, c_CoupleHash> m_map;
};

class TRelation;
using RelationsMap = t_RelationsMap<TRelation>;

// ---------------------------------------------------------------------------
// The project header.

struct TProject {
    std::string Name;
    std::string Info;
    std::string Author;
    std::string Reference;
    std::string Client;
    std::int64_t Created = 0;   // seconds since 1970-01-01 UTC
    std::int64_t Modified = 0;  // stamped whenever the document is modified
};
