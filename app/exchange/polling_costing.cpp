/*
 * Turns a costed document into the XML costing text and writes it next to a given project path.
 * WritePollingCalc drives the two halves: MakePollingCalc brings the sections up to date, runs the
 * costing and copies the current section into a plain PollingCalc, and PollingCalcText formats
 * that struct without touching the document. The order inside MakePollingCalc matters, because
 * each costing step works on what the step before it left in the document or the costing object.
 * Failures come back as an empty result or false, with the reason in the error string.
 */
#include "app/exchange/polling_costing.h"

#include <cmath>

#include "app/costing/calc_details.h"
#include "app/costing/section_costing.h"
#include "app/doc/document/document.h"
#include "app/doc/number_texts.h"
#include "platform/base/files.h"
#include "platform/xml/xml_writer.h"

namespace exchange {

namespace fs = std::filesystem;
using platform::CFormat;

namespace {

// For values placed between double quotes; element text such as the row name goes through
// XmlEscape without the second argument.
std::string Attr(std::string_view text) {
    return platform::XmlEscape(text, true);
}

std::string Hours(double h) {
    return Attr(FormatHours(h));
}

std::string Amount(platform::Currency c) {
    return Attr(FormatAmount(c.Raw()));
}

// A missing amount gives an empty text, so the caller still writes the attribute, as in UP="", and
// the host can tell it from a zero amount.
std::string OptionalAmount(const std::optional<platform::Currency>& c) {
    return c ? Amount(*c) : std::string();
}

}  // namespace

// stem() drops only the last extension: Import/Haus.xml becomes Import/HausCalc.xml, and a name
// without a dot is kept whole.
fs::path PollingCalcPath(const fs::path& path) {
    return path.parent_path() / (path.stem().string() + "Calc.xml");
}

std::string PollingCalcText(const PollingCalc& calc) {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Tekrin>\r\n";
    // Rows are numbered in steps of ten in the order of calc.rows: the first is 10, the third 30.
    int row = 10;
    for (const PollingCalcRow& r : calc.rows) {
        t += CFormat("   <%s", "tgItem");
        t += CFormat(" RNoPart=\"%d\" Service_No=\"%d\"", row, r.serviceNo);
        t += " Zeit=\"" + Hours(r.hours) + "\"";
        // Rows of a dismantlement carry no Miete at all, while an erection row without a rent
        // carries an empty one.
        if (r.erection) t += " Miete=\"" + OptionalAmount(r.rentPerWeek) + "\"";
        t += " IT=\"" + Amount(r.itemTotal) + "\"";
        t += CFormat(" Qty=\"%.2f\"", r.quantity) + " QU=\"" + Attr(r.code) + "\"";
        t += " UP=\"" + OptionalAmount(r.unitPrice) + "\"";
        t += " >" + platform::XmlEscape(r.name) + "\r\n";
        t += CFormat("  </%s>\r\n", "tgItem");
        row += 10;
    }
    t += CFormat("   <%s", "Zeitaufwand");
    t += " Summe=\"" + Hours(calc.loadingTime + calc.transportDriveTime) + "\"";
    t += " laden=\"" + Hours(calc.loadingTime) + "\" fahren=\"" + Hours(calc.transportDriveTime) +
         "\"";
    // Loadings are rounded up, since a part load still needs a trip: 2.1 is written as 3. The
    // working days of the assembly element below are rounded to the nearest whole number instead.
    t += CFormat(" Ladungen=\"%d\" Auslastung=\"%.2f\" >Transport\r\n",
                 int(std::ceil(calc.vehicleLoadings)), calc.transportUse);
    t += CFormat("  </%s>\r\n", "Zeitaufwand");
    t += CFormat("   <%s", "Zeitaufwand");
    t += " Summe=\"" + Hours(calc.horizontalTime) + "\" >Horizontaltransport\r\n";
    t += CFormat("  </%s>\r\n", "Zeitaufwand");
    t += CFormat("   <%s", "Zeitaufwand");
    t += " Summe=\"" + Hours(calc.liftTime + calc.liftMountTime) + "\"";
    t += " bewegen=\"" + Hours(calc.liftTime) + "\" installieren=\"" + Hours(calc.liftMountTime) +
         "\" >Hoehentransport\r\n";
    t += CFormat("  </%s>\r\n", "Zeitaufwand");
    t += CFormat("   <%s", "Zeitaufwand");
    t += " Summe=\"" + Hours(calc.assemblyDriveTime + calc.assemblyTime) + "\"";
    t += " montieren=\"" + Hours(calc.assemblyTime) + "\" fahren=\"" +
         Hours(calc.assemblyDriveTime) + "\"";
    // Adding 0.5 before the cast rounds a non-negative value to the nearest day: 2.4 gives 2 and
    // 2.5 gives 3.
    t += CFormat(" Tage=\"%d\" Auslastung=\"%.2f\" >Montage\r\n",
                 int(calc.assemblyWorkingDays + 0.5), calc.assemblyUse);
    t += CFormat("  </%s>\r\n", "Zeitaufwand");
    t += "</Tekrin>\r\n";
    return t;
}

// Changes the document as well as reading it: lists may be rebuilt and the calculation details of
// every section are replaced.
std::optional<PollingCalc> MakePollingCalc(CVELMDoc& doc, std::string& error) {
    // Section lists a run (or an edit) left out of date would cost nothing
    // or the scaffold before it: they are rebuilt first, as the costing
    // command does.
    if (doc.m_bListsDirty) doc.RebuildScaffoldLists();
    // The details of every section, erections first, as the costing
    // command gathers them.
    for (const auto& [list, kind] :
         {std::pair{&doc.m_Erections, '+'}, std::pair{&doc.m_Dismantlements, '-'}}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            TSection* section = list->GetAt(i);
            if (section == nullptr) continue;
            // Old details go first, so a document costed a second time starts from an empty set.
            ClearCalcDetails(*section);
            CalcServiceDetails(doc, *section, kind);
        }
    }
    TSectionCosting costing(doc);
    if (!costing.LoadServiceTable()) {
        error = "the service table cannot be read";
        return std::nullopt;
    }
    // The current section is asked for only after this rebuild, and the rebuild comes after the
    // service table is loaded.
    costing.RebuildSections();
    const TSection* current = costing.Current();
    if (current == nullptr) {
        error = "nothing to cost";
        return std::nullopt;
    }
    // The values are copied out one by one, so the result stays valid after the local costing
    // object is gone.
    PollingCalc calc;
    for (const PricedRow& row : costing.PriceSection(*current).rows) {
        PollingCalcRow r;
        r.serviceNo = row.serviceNo;
        r.hours = row.hours;
        // The flag belongs to the section, so all rows of one file agree on whether they have a
        // rent.
        r.erection = current->IsErection;
        r.rentPerWeek = row.rentPerWeekAndUnit;
        r.itemTotal = row.itemTotal;
        r.quantity = row.quantity;
        r.code = row.code;
        r.unitPrice = row.unitPrice;
        r.name = row.name;
        calc.rows.push_back(std::move(r));
    }
    calc.loadingTime = current->LoadingTime;
    calc.transportDriveTime = current->TransportDriveTime;
    calc.vehicleLoadings = current->Vehicle_loadings;
    calc.transportUse = current->TransportUse;
    calc.horizontalTime = current->HorizontalTime;
    calc.liftTime = current->LiftTime;
    calc.liftMountTime = current->LiftMountTime;
    calc.assemblyTime = current->AssemblyTime;
    calc.assemblyDriveTime = current->AssemblyDriveTime;
    calc.assemblyWorkingDays = current->Assembly_working_days;
    calc.assemblyUse = current->AssemblyUse;
    return calc;
}

// The text is built before the file is replaced, and an exception from either step becomes the
// error text. MakePollingCalc runs outside the try block, so exceptions from it go on to the
// caller.
bool WritePollingCalc(CVELMDoc& doc, const fs::path& path, std::string& error) {
    const std::optional<PollingCalc> calc = MakePollingCalc(doc, error);
    if (!calc) return false;
    try {
        platform::WriteFileAtomic(PollingCalcPath(path), PollingCalcText(*calc));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace exchange
