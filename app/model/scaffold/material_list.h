#pragma once

// The material list of a section: one row per article (keyed "%03d %s" of
// its manufacturer number and article id, in the order of first addition),
// broken down by the service that handles the pieces and by the stripe they
// belong to, with the pieces counted per level kind.

#include <array>
#include <cstdint>
#include <string>

#include "app/model/scaffold/owning_array.h"
#include "app/model/scaffold/string_list.h"
#include "app/model/scaffold/stripe_details.h"

class TArticle;

// The pieces of one article, one service and one stripe, by level kind
// ([0] other kinds, [1] 'Z', [2] 'G').
class TArticle_Detail {
public:
    explicit TArticle_Detail(int32_t stripeNo) : Stripe_No(stripeNo) {}
    virtual ~TArticle_Detail() = default;

    int32_t Total() const { return Amount[0] + Amount[1] + Amount[2]; }

    int32_t Stripe_No;
    std::array<int32_t, 3> Amount{};
};

// The part of a row that one service handles, at most one detail per stripe.
class TService {
public:
    explicit TService(int32_t serviceNo) : Service_No(serviceNo) {}
    TService(const TService&) = delete;
    TService& operator=(const TService&) = delete;
    virtual ~TService() = default;

    // The first detail of the stripe, or a new one appended.
    TArticle_Detail* FindOrAddDetail(int32_t stripeNo) {
        return index_.FindOrAdd(Details, stripeNo);
    }

    int32_t Service_No;
    OwningArray<TArticle_Detail> Details;

private:
    StripeDetailIndex<TArticle_Detail> index_;
};

// One row: an article (not owned) with its pieces over all services and stripes.
class TMaterialListObject {
public:
    TMaterialListObject(TArticle* article, int32_t amount) : Article(article), Amount(amount) {}
    TMaterialListObject(const TMaterialListObject&) = delete;
    TMaterialListObject& operator=(const TMaterialListObject&) = delete;
    virtual ~TMaterialListObject() = default;

    TService* FindOrAddService(int32_t serviceNo);

    TArticle* Article;
    int32_t Amount;
    OwningArray<TService> Services;
};

class TMaterialList : public TStringList<TMaterialListObject> {
public:
    // The row key of an article: "%03d %s" of Manufact_No and Article_ID.
    static std::string RowKey(const TArticle& article);

    // Adds `count` pieces of the article for a service, a stripe and a level kind.
    void AddArticle(TArticle* article, int32_t count, int32_t serviceNo, int32_t stripeNo,
                    char kind);
};
