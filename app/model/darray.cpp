/*
 * Implements a growable array of raw bytes: elements are moved and copied with memmove and memcpy,
 * and every change of block size goes through Reallocate. Add is the keyed way in: it asks Find
 * for a position, lets InsertAt open the gap there, then copies the key bytes into the new
 * element. Find relies on CompareWith, which picks the comparison from the key type in the flags.
 * SetKey therefore has to run before the first keyed Add, and a sorted array stays searchable only
 * while its elements remain in key order.
 */
#include "app/model/darray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// With key type 0 a sorted array needs an override. This default calls every element equal, so in
// duplicate mode 0 a second keyed Add would be refused.
int c_Array::CompareKeys(const void*, const void*) const {
    return 0;
}

uint32_t c_Array::FreeExtra(uint32_t) {
    return 0;
}

c_Darray::c_Darray(uint32_t elementSize, uint32_t flags)
    : m_flags(flags), m_elementSize(elementSize) {}

c_Darray::c_Darray(const c_Darray& other)
    : c_Array(),
      m_flags(other.m_flags),
      m_maximum(other.m_maximum),
      m_elementSize(other.m_elementSize),
      m_keyOffset(other.m_keyOffset),
      m_keySize(other.m_keySize),
      m_minGrowth(other.m_minGrowth),
      m_growthNumerator(other.m_growthNumerator),
      m_growthDenominator(other.m_growthDenominator),
      m_maxGrowth(other.m_maxGrowth) {
    // m_capacity and m_count are still 0 here, so Reallocate starts from an empty block. The copy
    // takes over the source's capacity, not just its count.
    if (other.m_capacity > 0 && !Reallocate(other.m_capacity)) throw std::bad_alloc();
    if (other.m_count > 0) {
        std::memcpy(m_data.get(), other.m_data.get(), std::size_t(other.m_count) * m_elementSize);
    }
    m_count = other.m_count;
}

c_Darray& c_Darray::operator=(const c_Darray& other) {
    if (this != &other) {
        // The copy is built completely before this array is touched, so a bad_alloc leaves the old
        // contents in place.
        c_Darray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

c_Darray::c_Darray(c_Darray&& other) noexcept
    : c_Array(),
      m_flags(other.m_flags),
      m_capacity(other.m_capacity),
      m_count(other.m_count),
      m_maximum(other.m_maximum),
      m_elementSize(other.m_elementSize),
      m_keyOffset(other.m_keyOffset),
      m_keySize(other.m_keySize),
      m_data(std::move(other.m_data)),
      m_minGrowth(other.m_minGrowth),
      m_growthNumerator(other.m_growthNumerator),
      m_growthDenominator(other.m_growthDenominator),
      m_maxGrowth(other.m_maxGrowth) {
    // The source keeps its flags, key and growth rule but must forget its sizes, because its block
    // is gone. It can be filled again afterwards.
    other.m_capacity = 0;
    other.m_count = 0;
}

c_Darray& c_Darray::operator=(c_Darray&& other) noexcept {
    if (this != &other) {
        m_flags = other.m_flags;
        m_capacity = other.m_capacity;
        m_count = other.m_count;
        m_maximum = other.m_maximum;
        m_elementSize = other.m_elementSize;
        m_keyOffset = other.m_keyOffset;
        m_keySize = other.m_keySize;
        m_data = std::move(other.m_data);
        m_minGrowth = other.m_minGrowth;
        m_growthNumerator = other.m_growthNumerator;
        m_growthDenominator = other.m_growthDenominator;
        m_maxGrowth = other.m_maxGrowth;
        other.m_capacity = 0;
        other.m_count = 0;
    }
    return *this;
}

// Does not look at m_count, so callers must never pass less than the count unless the elements
// beyond are to be lost.
bool c_Darray::Reallocate(uint32_t n) {
    if (n == 0) {
        m_data.reset();
        m_capacity = 0;
        return true;
    }
    const std::size_t bytes = std::size_t(n) * m_elementSize;
    // Dividing back detects a product that wrapped where size_t is narrow.
    if (m_elementSize != 0 && bytes / m_elementSize != n) return false;
    // A request of zero bytes is raised to 1, since realloc with size 0 may free the block or
    // return null, which would read as a failure.
    void* block = std::realloc(m_data.get(), bytes == 0 ? 1 : bytes);
    if (block == nullptr) return false;
    // A successful realloc has already taken over the old block, so ownership is released without
    // freeing; a reset alone would free it a second time. On failure the old block is still owned
    // and valid.
    m_data.release();
    m_data.reset(static_cast<std::byte*>(block));
    m_capacity = n;
    return true;
}

void* c_Darray::GetAt(uint32_t i) const {
    if (!m_data || i >= m_count) return nullptr;
    return ElementAt(i);
}

void* c_Darray::InsertAt(uint32_t i, uint32_t n) {
    if (n == 0) return nullptr;
    i = std::min(i, m_count);
    if (m_maximum != 0 && uint64_t(i) + n - 1 >= m_maximum) return nullptr;
    if (uint64_t(m_count) + n > std::numeric_limits<uint32_t>::max()) return nullptr;
    // The >= keeps one slot spare: with capacity 10, the tenth element already causes growth.
    // Reserve(100) followed by 100 single inserts therefore still reallocates once, at the last
    // one.
    if (m_count + n >= m_capacity) {
        uint64_t grow = 0;
        if (m_growthNumerator != 0 && m_growthDenominator != 0) {
            // With the default rule, count 9 grows by the minimum of 10 to 19, count 500 by 50 to
            // 550, and count 5000 by the capped 100 to 5100. The minimum is applied after the cap,
            // so it wins if the two conflict.
            grow = uint64_t(m_count) * m_growthNumerator / m_growthDenominator;
        }
        if (m_maxGrowth != 0 && grow > m_maxGrowth) grow = m_maxGrowth;
        if (grow < m_minGrowth) grow = m_minGrowth;
        if (grow == 0) return nullptr;
        if (grow < n) grow = n;
        const uint64_t wanted = uint64_t(m_count) + grow;
        if (wanted > std::numeric_limits<uint32_t>::max()) return nullptr;
        if (!Reallocate(static_cast<uint32_t>(wanted))) return nullptr;
    }
    // The address is taken only now because Reallocate may have moved the block. Source and target
    // of the shift can overlap, hence memmove.
    std::byte* at = ElementAt(i);
    std::memmove(at + std::size_t(n) * m_elementSize, at, std::size_t(m_count - i) * m_elementSize);
    m_count += n;
    if ((m_flags & kNoZeroFill) == 0) std::memset(at, 0, std::size_t(n) * m_elementSize);
    return at;
}

void c_Darray::RemoveAt(uint32_t i) {
    if (i >= m_count) return;
    std::byte* at = ElementAt(i);
    std::memmove(at, at + m_elementSize, std::size_t(m_count - i - 1) * m_elementSize);
    --m_count;
}

bool c_Darray::Reserve(uint32_t n) {
    if (m_maximum != 0 && m_maximum <= n) return false;
    if (n <= m_capacity) return true;
    // Reserves exactly n without the growth rule.
    return Reallocate(n);
}

uint32_t c_Darray::FreeExtra(uint32_t n) {
    // The lower bound of 1 avoids a pointless realloc when nothing is spare. An empty array gives
    // up its block entirely.
    if (m_capacity - m_count >= std::max<uint32_t>(n, 1)) Reallocate(m_count);
    return m_count;
}

uint32_t c_Darray::Truncate(uint32_t n) {
    m_count -= std::min(m_count, n);
    return m_count;
}

// Appends without comparing keys, so on a sorted array the caller must make sure that the order
// still holds.
int c_Darray::CopyFrom(const c_Darray& source, uint32_t from, uint32_t n) {
    if (source.m_elementSize != m_elementSize) return kCopySizeMismatch;
    if (from >= source.m_count) return kCopyFromBeyondEnd;
    const uint32_t k = std::min(n, source.m_count - from);
    if (k == 0) return kCopyDone;
    if (uint64_t(m_count) + k > std::numeric_limits<uint32_t>::max()) return kCopyNoMemory;
    // Without the room, copying would run past the block: copy nothing.
    if (!Reserve(m_count + k)) return kCopyNoMemory;
    // Both addresses are computed after Reserve, so appending an array to itself also works when
    // the block has moved.
    std::memcpy(ElementAt(m_count), source.ElementAt(from), std::size_t(k) * m_elementSize);
    m_count += k;
    return kCopyDone;
}

void c_Darray::SetKey(int32_t offset, uint32_t size, int32_t type) {
    if (type >= 1 && type <= 31) {
        m_flags = (m_flags & ~kKeyTypeMask) | uint32_t(type);
        if (type == 1 || type == 2) size = 4;
    }
    if (offset < 0 || uint32_t(offset) >= m_elementSize) {
        m_keyOffset = -1;
        m_keySize = 0;
        return;
    }
    m_keyOffset = offset;
    // The key is clipped to the element: with 16-byte elements, offset 12 and size 8 leave a key
    // of 4 bytes.
    m_keySize = std::min(size, m_elementSize - uint32_t(offset));
}

int c_Darray::CompareWith(const void* key, const std::byte* element) const {
    const uint32_t type = KeyType();
    if (type == 0) return CompareKeys(key, element);
    // The field may lie at any byte offset, so the integer cases copy it out instead of reading
    // through a cast pointer.
    const std::byte* field = element + m_keyOffset;
    switch (type) {
        case 1: {
            int32_t a = 0, b = 0;
            std::memcpy(&a, key, 4);
            std::memcpy(&b, field, 4);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case 2: {
            uint32_t a = 0, b = 0;
            std::memcpy(&a, key, 4);
            std::memcpy(&b, field, 4);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case 6: {
            const auto a = *static_cast<const unsigned char*>(key);
            const auto b = static_cast<unsigned char>(*field);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        default: {
            // No order is defined for the other types: the key bytes decide,
            // the first differing byte first.
            const int c = std::memcmp(key, field, m_keySize);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
}

void* c_Darray::Find(const void* key, uint32_t* pos, uint32_t from, uint32_t to,
                     uint32_t hint) const {
    if (to <= from || to > m_count) to = m_count;
    if (pos) *pos = to;
    if (key == nullptr || from >= m_count) return nullptr;
    const bool keyed = m_keyOffset >= 0 && m_keySize > 0;

    if (m_flags & kAppendMode) {
        if (!keyed) return nullptr;
        for (uint32_t i = from; i < to; ++i) {
            if (CompareWith(key, ElementAt(i)) == 0) {
                if (pos) *pos = i;
                return ElementAt(i);
            }
        }
        return nullptr;
    }

    // A built-in key type without a key field has nothing to compare; only type 0 can do without,
    // as CompareKeys gets the whole element.
    if (KeyType() != 0 && !keyed) return nullptr;
    // Signed bounds: a probe at the first position that finds a greater key
    // sets hi below from, which must end the search rather than wrap around.
    int64_t lo = from;
    int64_t hi = int64_t(to) - 1;
    int64_t probe = (hint >= from && hint < to) ? hint : (int64_t(from) + to - 1) / 2;
    void* found = nullptr;
    while (lo <= hi) {
        std::byte* element = ElementAt(static_cast<uint32_t>(probe));
        const int c = CompareWith(key, element);
        if (c > 0) {
            lo = probe + 1;
        } else if (c < 0) {
            hi = probe - 1;
        } else {
            found = element;
            // In mode 0 the search goes on to the left after a hit. For 20 in {10, 20, 20, 30} it
            // hits index 1, then probes index 0, and ends with lo at 1, the leftmost match. In the
            // other modes lo is set to the probe, which ends the loop at once with pos on the hit.
            hi = probe - 1;
            if (DuplicateMode() != 0) lo = probe;
        }
        probe = lo + (hi - lo) / 2;
    }
    if (pos) *pos = static_cast<uint32_t>(lo);
    return found;
}

void* c_Darray::Add(const void* key, uint32_t* pos, bool refuseDuplicate) {
    uint32_t at = m_count;
    void* element = nullptr;
    if (key == nullptr || (m_flags & kAppendMode)) {
        element = InsertAt(m_count, 1);
    } else {
        // When the key is refused, at holds the position of the element already present, and the
        // caller gets it through pos.
        const void* found = Find(key, &at, 0, 0);
        const uint32_t mode = DuplicateMode();
        const bool insertsDuplicates = mode == 0x40 || mode == 0x60 || mode == 0x80;
        if (found == nullptr || (!refuseDuplicate && insertsDuplicates)) {
            element = InsertAt(at, 1);
        }
    }
    if (pos) *pos = at;
    if (element != nullptr && key != nullptr && (m_flags & kNoKeyCopy) == 0) {
        if (m_keyOffset < 0) {
            // Without a key field there is nowhere to copy to. The flag stays set, so a SetKey
            // made after this point no longer gets its key bytes filled in by Add.
            m_flags |= kNoKeyCopy;
        } else {
            std::memcpy(static_cast<std::byte*>(element) + m_keyOffset, key, m_keySize);
        }
    }
    return element;
}
