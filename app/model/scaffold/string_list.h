#pragma once

// TStringList: texts in the order of addition, each with an owned object,
// plus an index from text to the object stored last under it.  A text may be
// added twice: both entries stay in the list, the index points to the later
// object.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/model/scaffold/owning_array.h"

template <class T>
class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    virtual ~TStringList() { Clear(); }

    // Appends the text and its object (null allowed) and indexes the object
    // under the text, replacing an earlier entry of the same text.
    T* AddObject(std::string text, std::unique_ptr<T> object) {
        T* raw = objects_.Add(std::move(object));
        index_[text] = raw;
        strings_.push_back(std::move(text));
        return raw;
    }

    T* FindObject(std::string_view text) const {
        const auto it = index_.find(std::string(text));
        return it == index_.end() ? nullptr : it->second;
    }

    int GetCount() const { return static_cast<int>(strings_.size()); }
    // The text at i; empty outside the list.
    std::string GetString(int i) const {
        return i < 0 || i >= GetCount() ? std::string() : strings_[static_cast<size_t>(i)];
    }
    // The object at i; null outside the list.
    T* GetObject(int i) const { return objects_.GetAt(i); }

    // Deletes every object from the last to the first and empties the texts
    // and the index.
    void Clear() {
        objects_.Clear();
        strings_.clear();
        index_.clear();
    }

private:
    std::vector<std::string> strings_;
    OwningArray<T> objects_;
    std::unordered_map<std::string, T*> index_;
};
