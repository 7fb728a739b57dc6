/*
 * Sums section material lists by walking rows, then services, then details, finding or creating
 * the matching entry in the target at each depth before adding amounts. It adds to what the
 * summary already holds, so a second call with the same sections counts them twice.
 */
#include "app/rigging/records/material_merge.h"

#include "app/model/scaffold/article.h"

namespace {

void MergeRow(TMaterialList& target, const TMaterialListObject& row) {
    if (!row.Article) return;
    const std::string key = TMaterialList::RowKey(*row.Article);
    TMaterialListObject* sum = target.FindObject(key);
    if (!sum) {
        // A new row starts with the source amount and only later rows add theirs: 3, then 5 under
        // the same key, gives 8. Its services are filled by the loop below either way.
        sum = target.AddObject(key, std::make_unique<TMaterialListObject>(row.Article, row.Amount));
    } else {
        sum->Amount += row.Amount;
    }
    for (const auto& service : row.Services) {
        if (!service) continue;
        TService* sumService = sum->FindOrAddService(service->Service_No);
        for (const auto& detail : service->Details) {
            if (!detail) continue;
            TArticle_Detail* sumDetail = sumService->FindOrAddDetail(detail->Stripe_No);
            for (size_t k = 0; k < sumDetail->Amount.size(); ++k) {
                sumDetail->Amount[k] += detail->Amount[k];
            }
        }
    }
}

}  // namespace

void MergeMaterialLists(TSection& summary, const SectionsArray& sections) {
    for (const auto& section : sections) {
        // Merging a list into itself would grow it while it is walked.
        if (!section || section.get() == &summary) continue;
        const TMaterialList& list = section->MaterialList;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (const TMaterialListObject* row = list.GetObject(i))
                MergeRow(summary.MaterialList, *row);
        }
    }
}
