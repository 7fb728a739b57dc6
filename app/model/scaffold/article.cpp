/*
 * Owns catalogue articles in an array and finds them by key through a hash index that holds plain
 * pointers into it.
 */
#include "app/model/scaffold/article.h"

std::string TArticle::MakeKey(int32_t manufactNo, std::string_view articleId) {
    std::string key = std::to_string(manufactNo);
    key += '.';
    key += articleId;
    return key;
}

std::string TArticle::GetKey() const {
    return MakeKey(Manufact_No, Article_ID);
}

TArticle* TArticleList::Add(std::unique_ptr<TArticle> article) {
    if (!article) return nullptr;
    // The key must be built before the move leaves article null.
    std::string key = article->GetKey();
    TArticle* raw = articles_.Add(std::move(article));
    index_[std::move(key)] = raw;
    return raw;
}

TArticle* TArticleList::Lookup(std::string_view key) const {
    const auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : it->second;
}

void TArticleList::RemoveAll() {
    // Cleared first, so the index never points at deleted articles.
    index_.clear();
    articles_.Clear();
}
