/*
 * Books pieces at three nested depths, the row, the service within it and the stripe detail within
 * that, adding whichever is still absent. One call raises the row's Amount and one per-kind count
 * by the same number.
 */
#include "app/model/scaffold/material_list.h"

#include <cstdio>

#include "app/model/scaffold/article.h"
#include "app/model/scaffold/level_kind.h"

TService* TMaterialListObject::FindOrAddService(int32_t serviceNo) {
    for (const auto& service : Services) {
        if (service && service->Service_No == serviceNo) return service.get();
    }
    return Services.Add(std::make_unique<TService>(serviceNo));
}

std::string TMaterialList::RowKey(const TArticle& article) {
    char number[16];
    // Three digits are a minimum width: number 7 with id "A1" gives "007 A1", and 1234 keeps all
    // four digits.
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(article.Manufact_No));
    return std::string(number) + " " + article.Article_ID;
}

void TMaterialList::AddArticle(TArticle* article, int32_t count, int32_t serviceNo,
                               int32_t stripeNo, char kind) {
    if (!article) return;
    const std::string key = RowKey(*article);
    TMaterialListObject* row = FindObject(key);
    if (!row) {
        row = AddObject(key, std::make_unique<TMaterialListObject>(article, count));
    } else {
        row->Amount += count;
    }
    TArticle_Detail* detail = row->FindOrAddService(serviceNo)->FindOrAddDetail(stripeNo);
    detail->Amount[static_cast<size_t>(KindIndex(kind))] += count;
}
