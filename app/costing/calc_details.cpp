/*
 * Accumulates weight, time and price from a section's material list into its service details, then
 * derives the costed amount of each detail. PrepareCosting drives it: the optional rigging hook,
 * the rebuild of the scaffold lists, then ClearCalcDetails and CalcServiceDetails per section. The
 * order matters, because CalcServiceDetails adds onto what the details already hold, and
 * SetCostedAmounts reads the amounts of sibling sections as well as its own.
 */
#include "app/costing/calc_details.h"

#include <cmath>
#include <cstdint>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"

namespace costing_details {

TCalc_Detail* FindDetail(const TCalcService& service, int32_t stripeNo) {
    return service.FindDetail(stripeNo);
}

// The first operand is widened so that the whole sum runs in 64 bits; three large 32-bit amounts
// cannot overflow it.
int64_t AmountSum(const TCalc_Detail& detail) {
    return int64_t{detail.Amount[0]} + detail.Amount[1] + detail.Amount[2];
}

// A costed amount as a whole number; values beyond 32 bits saturate.
int32_t ToAmount(double v) {
    // NaN fails every comparison, so it enters this branch and comes out as 0, while -3e9 comes
    // out as INT32_MIN. Casting either directly would be undefined behaviour.
    if (!(v > -2147483648.0)) return v < 0 ? INT32_MIN : 0;  // also NaN
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The amounts of the stripe's service in the other sections of the kind.
int64_t OtherSectionsAmount(const SectionsArray& sections, const TSection& own, int32_t serviceNo,
                            int32_t stripeNo) {
    int64_t sum = 0;
    for (const auto& section : sections) {
        // The own section is skipped because the caller adds the amounts of its current detail
        // itself.
        if (!section || section->Section_No == own.Section_No) continue;
        const TCalcService* service = section->FindCalcService(serviceNo);
        if (service == nullptr) continue;
        if (const TCalc_Detail* detail = FindDetail(*service, stripeNo)) sum += AmountSum(*detail);
    }
    return sum;
}

void SetCostedAmounts(const CVELMDoc& doc, const TSection& section, const SectionsArray& sameKind,
                      const TCalcService& service, TCalc_Detail& detail) {
    const TStripeSettings* settings = doc.GetStripeSettings(detail.Stripe_No);
    // Without settings neither the main service nor a level height is known, so the costed amount
    // is set to zero rather than left at an earlier value.
    if (settings == nullptr) {
        LogPrintf("Kalkulation: Rüstbahn %d hat keine Vorgaben, Leistung %d ohne Menge",
                  detail.Stripe_No, service.Service_No);
        detail.CostedAmount = {};
        return;
    }
    // This test comes first, so a stripe whose main service is 201 or 202 is costed by area and
    // not by length times height.
    if (service.Service_No == settings->Main_Service_No) {
        // The stripe's wall area (thousandths of a square metre), shared out
        // in proportion to the amounts of the sections of this kind.
        const int64_t all =
            AmountSum(detail) +
            OtherSectionsAmount(sameKind, section, service.Service_No, detail.Stripe_No);
        // Guards the division below.
        if (all == 0) {
            LogPrintf("Kalkulation: Rüstbahn %d, Leistung %d ohne Mengen, Fläche 0",
                      detail.Stripe_No, service.Service_No);
            detail.CostedAmount = {};
            return;
        }
        // With a height of 2500 and a length of 12000 the area is 30000. Amounts of 600, 300 and 0
        // here and 300 in the other sections make 1200, so the factor is 25 and this detail gets
        // 15000, 7500 and 0.
        const double area = static_cast<double>(settings->DurchWandHoehe) *
                            (static_cast<double>(settings->WandLaenge) / 1000.0);
        const double factor = area / static_cast<double>(all);
        // Each kind is rounded on its own, so the shares can miss the area by a few thousandths in
        // total.
        for (std::size_t k = 0; k < 3; ++k)
            detail.CostedAmount[k] = ToAmount(std::floor(detail.Amount[k] * factor + 0.5));
        return;
    }
    if (service.Service_No == 201 || service.Service_No == 202) {
        // Bay length times level height.
        static constexpr char kKinds[3] = {'A', 'Z', 'G'};
        for (std::size_t k = 0; k < 3; ++k) {
            // The position in kKinds matches the index of the amount. A kind without an entry
            // counts with height 0 and so costs nothing.
            const TLF_Kind* lf = settings->FindLFKind(kKinds[k], 'H');
            const double height = lf != nullptr ? lf->Height : 0.0;
            // An amount of 3070 at a height of 2000 gives 6140.
            detail.CostedAmount[k] = ToAmount(std::trunc(detail.Amount[k] * height / 1000.0 + 0.5));
        }
        return;
    }
    detail.CostedAmount = detail.Amount;
}

}  // namespace costing_details

void ClearCalcDetails(TSection& section) {
    for (const auto& service : section.CalcServices) {
        if (!service) continue;
        for (const auto& detail : service->Details) {
            if (!detail) continue;
            detail->Weight = {};
            detail->Time = {};
            detail->Price = {};
            detail->LiftTime = {};
            detail->CostedAmount = {};
        }
    }
}

void CalcServiceDetails(CVELMDoc& doc, TSection& section, char kind) {
    // A factor of 70 gives erection 0.7 and dismantlement 0.3 of each article time. Weight and
    // price are not split. Every kind other than '+' is handled as dismantlement.
    const double share =
        kind == '+' ? doc.Erection_Factor / 100.0 : (100.0 - doc.Erection_Factor) / 100.0;
    const SectionsArray& sameKind = kind == '+' ? doc.m_Erections : doc.m_Dismantlements;

    const TMaterialList& list = section.MaterialList;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TMaterialListObject* row = list.GetObject(i);
        if (row == nullptr || row->Article == nullptr) continue;
        const TArticle& article = *row->Article;
        for (const auto& service : row->Services) {
            if (!service) continue;
            for (const auto& pieces : service->Details) {
                if (!pieces) continue;
                const TCalcService* calc = section.FindCalcService(service->Service_No);
                TCalc_Detail* detail = calc != nullptr
                                           ? costing_details::FindDetail(*calc, pieces->Stripe_No)
                                           : nullptr;
                // The details must already exist for each service and stripe in the material list.
                // Pieces without one are reported and left out of the sums, and the loop goes on.
                if (detail == nullptr) {
                    TranslatedMessageBox(249, "Calc_Detail NOT FOUND: Service No. %d, Stripe %d",
                                         service->Service_No, pieces->Stripe_No);
                    continue;
                }
                for (std::size_t k = 0; k < 3; ++k) {
                    const int32_t n = pieces->Amount[k];
                    detail->Weight[k] += n * article.Weight;
                    detail->Time[k] += share * article.Time * n;
                    detail->Price[k] += article.Price * n;
                }
            }
        }
    }

    // This runs over all details, including those that received no material above, since costed
    // amounts come from the amounts and not from the sums.
    for (const auto& service : section.CalcServices) {
        if (!service) continue;
        for (const auto& detail : service->Details) {
            if (detail)
                costing_details::SetCostedAmounts(doc, section, sameKind, *service, *detail);
        }
    }
}

void PrepareCosting(CVELMDoc& doc) {
    if (g_DocumentServices.rigAllStripes) g_DocumentServices.rigAllStripes(doc);
    // All sections need their amounts before the first one is computed, because the area share
    // looks at every section of the same kind.
    doc.RebuildScaffoldLists();
    for (const auto& section : doc.m_Erections) {
        if (!section) continue;
        ClearCalcDetails(*section);
        CalcServiceDetails(doc, *section, '+');
    }
    for (const auto& section : doc.m_Dismantlements) {
        if (!section) continue;
        ClearCalcDetails(*section);
        CalcServiceDetails(doc, *section, '-');
    }
}
