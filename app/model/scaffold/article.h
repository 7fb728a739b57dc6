#pragma once

// Catalogue articles of the document and their list with a key index.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/model/scaffold/owning_array.h"
#include "platform/base/numbers.h"

class TArticle {
public:
    TArticle(int32_t manufactNo, std::string articleId)
        : Manufact_No(manufactNo), Article_ID(std::move(articleId)) {}
    TArticle(const TArticle&) = delete;
    TArticle& operator=(const TArticle&) = delete;
    virtual ~TArticle() = default;

    // "%d.%s" of Manufact_No and Article_ID: the key of the article list and
    // the name of a construction's article positions.
    std::string GetKey() const;
    static std::string MakeKey(int32_t manufactNo, std::string_view articleId);

    int32_t Reserved = 0;  // carried for the record layout; no use
    int32_t Manufact_No;
    std::string Article_ID;
    std::string Article_Name;
    std::vector<uint8_t> BinGlBuf;  // binary drawing data
    bool ValuesRead = false;        // name, weight, time and price came from the catalogue
    double Weight = 0.0;            // kg per piece
    double Time = 0.0;              // hours per piece
    platform::Currency Price;       // per piece
};

using ArticlesArray = OwningArray<TArticle>;

class TArticleList {
public:
    TArticleList() = default;
    TArticleList(const TArticleList&) = delete;
    TArticleList& operator=(const TArticleList&) = delete;
    virtual ~TArticleList() { RemoveAll(); }

    // Appends the article and indexes it under its key; a later article of
    // the same key replaces the earlier one in the index only.
    TArticle* Add(std::unique_ptr<TArticle> article);
    TArticle* Lookup(std::string_view key) const;
    // Deletes every article from the last to the first and empties the index.
    void RemoveAll();

    int GetSize() const { return articles_.GetSize(); }
    TArticle* GetAt(int i) const { return articles_.GetAt(i); }
    const ArticlesArray& Articles() const { return articles_; }

private:
    ArticlesArray articles_;
    std::unordered_map<std::string, TArticle*> index_;
};
