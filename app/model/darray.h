// The model's growable arrays of fixed-size, trivially copyable elements.
//
// One contiguous block holds the elements.  An array either runs unsorted
// (append mode) or keeps its elements ordered by a key that lies inside each
// element.  Growth follows a fixed rule (a tenth of the count, at least 10 and
// at most 100 elements, at least what is inserted) so that point lists grow
// without a reallocation per point; Truncate keeps the block for reuse.
//
// Pointers returned by GetAt, InsertAt and Add stay valid only until the next
// call that can move the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

// Abstract array interface.
class c_Array {
public:
    virtual ~c_Array() = default;

    virtual void* GetAt(uint32_t i) const = 0;
    virtual void* InsertAt(uint32_t i, uint32_t n) = 0;
    virtual void RemoveAt(uint32_t i) = 0;
    // Key comparison of key type 0: searched key against a whole element.
    // Negative, 0 or positive as key is smaller, equal or greater.
    virtual int CompareKeys(const void* key, const void* element) const;
    virtual bool Reserve(uint32_t n) = 0;
    virtual uint32_t FreeExtra(uint32_t n);
    // Removes n elements from the end (all when n exceeds the count) and
    // returns the new count; the block is kept.
    virtual uint32_t Truncate(uint32_t n) = 0;
};

class c_Darray : public c_Array {
public:
    // Flag bits.
    static constexpr uint32_t kKeyTypeMask = 0x1F;    // 0 virtual, 1 int32, 2 uint32, 6 byte
    static constexpr uint32_t kDuplicateMask = 0xE0;  // 0 refuse, 0x40/0x60/0x80 insert
    static constexpr uint32_t kNoKeyCopy = 0x800;
    static constexpr uint32_t kNoZeroFill = 0x1000;
    static constexpr uint32_t kAppendMode = 0x8000;
    static constexpr uint32_t kNoHint = 0xFFFFFFFFu;

    // Status codes of CopyFrom.
    static constexpr int kCopyDone = 0;
    static constexpr int kCopySizeMismatch = -1;
    static constexpr int kCopyNoMemory = -2;
    static constexpr int kCopyFromBeyondEnd = 1;

    c_Darray(uint32_t elementSize, uint32_t flags);
    c_Darray(const c_Darray& other);
    c_Darray& operator=(const c_Darray& other);
    c_Darray(c_Darray&& other) noexcept;
    c_Darray& operator=(c_Darray&& other) noexcept;
    ~c_Darray() override = default;

    void* GetAt(uint32_t i) const override;
    void* InsertAt(uint32_t i, uint32_t n) override;
    void RemoveAt(uint32_t i) override;
    bool Reserve(uint32_t n) override;
    uint32_t FreeExtra(uint32_t n) override;
    uint32_t Truncate(uint32_t n) override;

    // Appends up to n elements of source from its element `from` on.
    // kCopySizeMismatch when the element sizes differ, kCopyFromBeyondEnd when
    // `from` is not below the source's count, kCopyNoMemory when the room could
    // not be reserved (nothing is copied then), kCopyDone otherwise.
    int CopyFrom(const c_Darray& source, uint32_t from, uint32_t n);

    // Sort key: byte offset and size inside an element and key type (1..31;
    // other values keep the type).  Types 1 and 2 force a size of 4.
    void SetKey(int32_t offset, uint32_t size, int32_t type);

    // Searches [from, to) (to <= from means up to the count).  Append mode:
    // linear search for an equal key.  Sorted mode: binary search; pos gets the
    // insertion position and the leftmost equal element found is returned
    // (duplicate mode 0) or the first equal element probed (other modes).
    void* Find(const void* key, uint32_t* pos, uint32_t from, uint32_t to,
               uint32_t hint = kNoHint) const;

    // Inserts one element: at the end in append mode or for a null key,
    // otherwise at its sorted position.  A present key is refused when
    // refuseDuplicate is set or the duplicate mode does not insert duplicates.
    // The key bytes are copied into the new element.  Null when refused or out
    // of memory; pos receives the position.
    void* Add(const void* key, uint32_t* pos, bool refuseDuplicate);

    // 0 = unbounded (the default).  No index and no reservation may reach it.
    void SetMaximum(uint32_t maximum) { m_maximum = maximum; }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t ElementSize() const { return m_elementSize; }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t KeyType() const { return m_flags & kKeyTypeMask; }
    int32_t KeyOffset() const { return m_keyOffset; }
    uint32_t KeySize() const { return m_keySize; }
    bool Empty() const { return m_count == 0; }
    const std::byte* Data() const { return m_data.get(); }
    std::byte* Data() { return m_data.get(); }

protected:
    std::byte* ElementAt(uint32_t i) const { return m_data.get() + std::size_t(i) * m_elementSize; }

private:
    struct FreeBlock {
        void operator()(std::byte* p) const { std::free(p); }
    };
    using Block = std::unique_ptr<std::byte, FreeBlock>;

    // Resizes the block to exactly n elements; false (and no change) when the
    // memory is not available.
    bool Reallocate(uint32_t n);
    int CompareWith(const void* key, const std::byte* element) const;
    uint32_t DuplicateMode() const { return m_flags & kDuplicateMask; }

    uint32_t m_flags = 0;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_maximum = 0;
    uint32_t m_elementSize = 0;
    int32_t m_keyOffset = -1;
    uint32_t m_keySize = 0;
    Block m_data;
    uint16_t m_minGrowth = 10;
    uint16_t m_growthNumerator = 1;
    uint16_t m_growthDenominator = 10;
    uint16_t m_maxGrowth = 100;
};

// Typed array over c_Darray.  T must be trivially copyable: elements are moved
// and copied as bytes.  K is the key type (void when there is none); it only
// documents the intended key, the key itself is set with SetKey.
template <class T, class K = void>
class t_Darray : public c_Darray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as raw bytes");

public:
    explicit t_Darray(uint32_t flags = kAppendMode) : c_Darray(sizeof(T), flags) {}

    // Typed GetAt and InsertAt: null when out of range or out of memory.
    T* Get(uint32_t i) const { return static_cast<T*>(GetAt(i)); }
    T* InsertN(uint32_t i, uint32_t n) { return static_cast<T*>(InsertAt(i, n)); }

    // Unchecked access for loops already bounded by Count().
    T& operator[](uint32_t i) { return reinterpret_cast<T*>(Data())[i]; }
    const T& operator[](uint32_t i) const { return reinterpret_cast<const T*>(Data())[i]; }
    T* begin() { return reinterpret_cast<T*>(Data()); }
    T* end() { return begin() + Count(); }
    const T* begin() const { return reinterpret_cast<const T*>(Data()); }
    const T* end() const { return begin() + Count(); }

    // Appends a copy; false when out of memory.
    bool Append(const T& value) { return Insert(Count(), value); }
    // Inserts a copy at i (clamped to the count); false when out of memory.
    bool Insert(uint32_t i, const T& value) {
        T* slot = InsertN(i, 1);
        if (slot == nullptr) return false;
        *slot = value;
        return true;
    }
    // Empties the array, keeping the block.
    void Clear() { Truncate(Count()); }
};
