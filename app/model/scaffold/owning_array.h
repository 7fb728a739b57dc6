#pragma once

// An array that owns its elements, in the manner of the pointer arrays the
// scaffold model is built from: elements are addressed by index, a slot may
// be empty (the project reader keeps empty entries of a list), and the array
// deletes its elements from the last to the first when it is cleared or
// destroyed, so that owners with cross references die in a fixed order.

#include <memory>
#include <utility>
#include <vector>

template <class T>
class OwningArray {
public:
    using Slot = std::unique_ptr<T>;

    OwningArray() = default;
    OwningArray(const OwningArray&) = delete;
    OwningArray& operator=(const OwningArray&) = delete;
    OwningArray(OwningArray&& other) noexcept : items_(std::move(other.items_)) {}
    OwningArray& operator=(OwningArray&& other) noexcept {
        if (this != &other) {
            Clear();
            items_ = std::move(other.items_);
        }
        return *this;
    }
    virtual ~OwningArray() { Clear(); }

    int GetSize() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    // Safe element access: null for an index outside the array or an empty slot.
    T* GetAt(int index) const {
        if (index < 0 || index >= GetSize()) return nullptr;
        return items_[static_cast<size_t>(index)].get();
    }
    T* operator[](int index) const { return GetAt(index); }

    // Appends the element (null appends an empty slot) and returns it.
    T* Add(Slot item) {
        items_.push_back(std::move(item));
        return items_.back().get();
    }

    // Inserts before `index`; an index at or beyond the end appends.
    T* InsertAt(int index, Slot item) {
        if (index < 0) index = 0;
        if (index >= GetSize()) return Add(std::move(item));
        auto it = items_.insert(items_.begin() + index, std::move(item));
        return it->get();
    }

    // Deletes the element at `index` and closes the gap; false when out of range.
    bool RemoveAt(int index) {
        if (index < 0 || index >= GetSize()) return false;
        items_.erase(items_.begin() + index);
        return true;
    }

    // Hands the element at `index` to the caller and leaves its slot empty.
    Slot Detach(int index) {
        if (index < 0 || index >= GetSize()) return nullptr;
        return std::move(items_[static_cast<size_t>(index)]);
    }

    // Shrinks by deleting from the end (last first) or grows by appending
    // elements made by `make`.
    template <class Make>
    void Resize(int count, Make make) {
        if (count < 0) count = 0;
        while (GetSize() > count) items_.pop_back();
        while (GetSize() < count) items_.push_back(make());
    }

    // Deletes every element from the last to the first and frees the storage.
    void Clear() {
        while (!items_.empty()) items_.pop_back();
        std::vector<Slot>().swap(items_);
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }

private:
    std::vector<Slot> items_;
};
