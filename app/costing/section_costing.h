// The costing of a rigged project: per construction section and service the
// weight, assembly and lift hours and new price; per section truck loads,
// working days, the transport, loading, travelling and lift-mounting hours
// and two utilisations; three summaries (all sections, all erections, all
// dismantlements); and the priced service rows (labour, rent, item total,
// unit price).
//
// TSectionCosting runs the same with and without a window.  The costing
// dialog derives from it and shows its section selector; without a window
// (the polling export) the summaries of the selector count the document's
// first erection and first dismantlement section.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/costing/service_table.h"
#include "app/model/scaffold/section.h"
#include "platform/base/numbers.h"

class CVELMDoc;

// Hours of vertical transport: W kilograms, deceleration d (metres per
// minute per level), p persons, mode m, height H and level height h (mm),
// speed step s, speed v (metres per minute), capacity C (kg per trip) and
// tL loading minutes per trip.  0 (logged) where the formula has no value:
// a level height, capacity or remaining speed of 0 or less.
double LiftTime(double weight, int32_t deceleration, int32_t persons, int32_t mode, int32_t height,
                int32_t levelHeight, int32_t speedStep, int32_t speed, double capacity,
                double loadingMinutes);

// One priced service row of a section.
struct PricedRow {
    int32_t serviceNo = 0;
    std::string name;
    std::string code;          // the service's unit
    double hours = 0.0;        // share of the extra hours, article hours, lift hours
    platform::Currency price;  // new price of the material
    platform::Currency labour;
    platform::Currency rentPerWeek;                        // erection sections only
    std::optional<platform::Currency> rentPerWeekAndUnit;  // none without an amount
    platform::Currency itemTotal;
    std::optional<platform::Currency> unitPrice;  // none without an amount
    double quantity = 0.0;                        // amount in the service's unit
};

struct PricedSection {
    std::vector<PricedRow> rows;
    double hours = 0.0;
    platform::Currency total;
};

class TSectionCosting {
public:
    explicit TSectionCosting(CVELMDoc& doc);
    TSectionCosting(const TSectionCosting&) = delete;
    TSectionCosting& operator=(const TSectionCosting&) = delete;
    virtual ~TSectionCosting();

    // Fills the service table from the catalogue (message 208 when it
    // cannot be read).
    bool LoadServiceTable();

    // Computes every section and rebuilds the three summaries; with a
    // window also the selector.
    void RebuildSections();
    // The costing of one section; false (warning "no lifts") when the
    // document has no lifts.
    bool CalcSection(TSection& section);
    void SumServiceSums(TSection& summary);
    void SumAll();
    void SumErections();
    void SumDismantlements();

    // The service rows of a section priced with the three switches.
    PricedSection PriceSection(const TSection& section) const;

    CVELMDoc& Document() const { return doc_; }
    ServiceTable& Services() { return services_; }
    const ServiceTable& Services() const { return services_; }
    TSection* Current() const { return current_; }
    TSection* AllSummary() const { return all_.get(); }
    TSection* ErectionSummary() const { return erections_.get(); }
    TSection* DismantlementSummary() const { return dismantlements_.get(); }
    // The selector's sections in its order (with a window) or the two
    // sections the summaries count without one.
    const std::vector<TSection*>& Entries() const { return entries_; }

    // Switches of the row pricing (all on at first).
    bool transport = true;
    bool horizontal = true;
    bool vertical = true;
    // User-entered truck loads and working days are kept by RebuildSections.
    bool keepLoads = false;
    bool keepDays = false;

protected:
    // The window's selector.  Without a window (the default) there is none.
    virtual bool HasSelector() const { return false; }
    virtual int SelectorSelection() const { return 0; }
    virtual void SelectorReset() {}
    virtual void SelectorAdd(const std::string& /*name*/) {}
    virtual void SelectorInsertTop(const std::string& /*name*/) {}
    virtual void SelectorSelect(int /*index*/) {}
    void SetCurrent(TSection* section) { current_ = section; }

private:
    void Summarise(TSection& summary, const std::vector<const TSection*>& scope,
                   bool weightsOfErectionsOnly);

    CVELMDoc& doc_;
    ServiceTable services_;
    std::unique_ptr<TSection> all_;
    std::unique_ptr<TSection> erections_;
    std::unique_ptr<TSection> dismantlements_;
    TSection* current_ = nullptr;
    std::vector<TSection*> entries_;
    int firstErection_ = 0;
    int firstDismantlement_ = 0;
};

// The project's figures as one line each: labour of the erections and of
// the dismantlements without transport, the rent of the included weeks,
// the transport (loading and driving) and their sum, over all sections.
struct CostingTotals {
    platform::Currency erection;
    platform::Currency dismantlement;
    platform::Currency rent;
    platform::Currency transport;
    platform::Currency sum;
};
CostingTotals ComputeCostingTotals(TSectionCosting& costing);
