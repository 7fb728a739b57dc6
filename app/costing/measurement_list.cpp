/*
 * Produces the measurement list in three steps. OutlineTrapezoids cuts a wall's outline into
 * strips, BuildMeasurementLines turns the strips and the section's costed details into sorted
 * lines with totals, and MeasurementText writes them out. The costed amounts must have been
 * computed beforehand, since they are only read here. Sums are formed from values already rounded
 * to two decimals, so they agree with the figures printed in the lines.
 */
#include "app/costing/measurement_list.h"

#include <algorithm>
#include <cmath>

#include "app/doc/document/document.h"
#include "app/doc/message_format.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/model/wall.h"
#include "platform/base/numbers.h"

namespace costing_measurement {

constexpr std::size_t kTextWidth = 30;  // characters of a name or place

float TwoDecimals(double v) {
    float f = static_cast<float>(v);
    return RoundToHundredthF(f);
}

// y of the segment a-b at x; a segment of no width gives its far end.
double HeightAt(const t_Point& a, const t_Point& b, double x) {
    // Between (0, 4) and (10, 6) the height at x = 5 is 5. The check avoids dividing by the width
    // of a vertical edge.
    const double dx = b.x - a.x;
    if (std::fabs(dx) < 1e-12) return b.y;
    return a.y + (b.y - a.y) * (x - a.x) / dx;
}

// The text cut to `width` characters, never inside a character.
std::string CutCharacters(std::string text, std::size_t width) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only bytes that start a UTF-8 character are counted. "Gerüst" cut to 4 stops at byte 5,
        // after both bytes of the "ü", and leaves "Gerü".
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        if (chars == width) {
            text.resize(i);
            break;
        }
        ++chars;
    }
    return text;
}

std::string PlaceLabel(int32_t number) {
    return CutCharacters(GetTranslatedString(173, "Side") + platform::CFormat(" %2d", number),
                         kTextWidth);
}

}  // namespace costing_measurement

std::string CommaNumber(double value) {
    // Infinite values and NaN are written as "0,00"; 1234.5 becomes "1234,50", without a thousands
    // separator.
    std::string text = platform::CFormat("%.2f", std::isfinite(value) ? value : 0.0);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::vector<Trapezoid> OutlineTrapezoids(const c_Wall& wall) {
    using costing_measurement::HeightAt;
    using costing_measurement::TwoDecimals;
    std::vector<Trapezoid> result;
    const int n = wall.OuterCount();
    const int start = wall.m_topLeftIndex;
    const int end = wall.m_bottomRightIndex;
    // An outline with too few points, or whose end index is out of range or not after the start,
    // yields no trapezoids.
    if (n < 3 || end >= n || end <= start) return result;
    const auto point = [&](int i) -> const t_Point& {
        return wall.m_facadePoints[static_cast<uint32_t>(i)];
    };
    std::vector<int> upper;  // from the upper start point forward to the end point
    for (int i = start; i <= end; ++i) upper.push_back(i);
    std::vector<int> lower;  // from the last point backward to the end point
    for (int i = n - 1; i >= end; --i) lower.push_back(i);

    std::size_t iu = 0;
    std::size_t il = 0;
    double x = point(upper[0]).x;
    double height = point(upper[0]).y - point(lower[0]).y;
    // Each round goes to the nearer next vertex and interpolates the other side there. For (0,5),
    // (4,7), (10,7), (10,0), (0,0) with start 0 and end 3, it gives width 4 with heights 5 and 7,
    // then width 6 with heights 7 and 7. The loop ends as soon as either side has no further
    // vertex.
    while (iu + 1 < upper.size() && il + 1 < lower.size()) {
        const t_Point& nu = point(upper[iu + 1]);
        const t_Point& nl = point(lower[il + 1]);
        double newX = 0.0;
        double yu = 0.0;
        double yl = 0.0;
        // A vertical step on one side gives a strip of width 0, which carries the new height into
        // the next strip.
        if (nu.x < nl.x) {
            newX = nu.x;
            yu = nu.y;
            yl = HeightAt(point(lower[il]), nl, newX);
            ++iu;
        } else if (nl.x < nu.x) {
            newX = nl.x;
            yl = nl.y;
            yu = HeightAt(point(upper[iu]), nu, newX);
            ++il;
        } else {
            newX = nl.x;
            yu = nu.y;
            yl = nl.y;
            ++iu;
            ++il;
        }
        const double newHeight = yu - yl;
        // Only the stored figures are rounded. The running x and height stay exact, so rounding
        // errors do not add up along the wall.
        result.push_back({TwoDecimals(newX - x), TwoDecimals(height), TwoDecimals(newHeight)});
        x = newX;
        height = newHeight;
    }
    return result;
}

std::vector<MeasurementLine> BuildMeasurementLines(const CVELMDoc& doc,
                                                   const ServiceTable& services,
                                                   const TSection* section) {
    using costing_measurement::CutCharacters;
    using costing_measurement::kTextWidth;
    using costing_measurement::PlaceLabel;
    std::vector<MeasurementLine> lines;
    const auto serviceName = [&](int32_t serviceNo) {
        const int entry = FindServiceEntry(services, serviceNo);
        return entry < 0 ? std::string() : services.GetString(entry);
    };

    for (const c_Wall* wall : doc.m_Walls.Elements()) {
        const int32_t number = wall->m_number;
        int32_t serviceNo = 0;
        std::string name;
        // A wall without a scaffold is listed under service 260. One with a scaffold but no stripe
        // settings keeps service 0 and an empty name.
        if (wall->m_scaffold == 0) {
            serviceNo = 260;
            name = GetTranslatedString(190, "without own scaffold");
        } else if (const TStripeSettings* settings = doc.GetStripeSettings(number)) {
            serviceNo = settings->Main_Service_No;
            name = serviceName(serviceNo);
        }
        const std::size_t first = lines.size();
        float total = 0.0f;
        int lineNo = 0;
        for (const Trapezoid& t : OutlineTrapezoids(*wall)) {
            // Computed from the rounded sizes, so the printed formula gives the printed value:
            // 4,00 *((5,00 + 7,00)/2) is 24,00.
            const float value = costing_measurement::TwoDecimals(
                (static_cast<double>(t.startHeight) + t.endHeight) * 0.5 * t.width);
            // Strips without a positive area are dropped before the line number is raised, so the
            // numbering has no gaps.
            if (!(value > 0.0f)) continue;
            MeasurementLine line;
            line.serviceNo = serviceNo;
            line.stripeNo = number;
            line.lineNo = ++lineNo;
            line.value = value;
            line.name = CutCharacters(name, kTextWidth);
            if (lineNo == 1) line.place = PlaceLabel(number);
            line.formula = CommaNumber(t.width) + " *((" + CommaNumber(t.startHeight) + " + " +
                           CommaNumber(t.endHeight) + ")/2)";
            line.valueText = CommaNumber(value);
            line.unit = "qm";
            total += value;
            lines.push_back(std::move(line));
        }
        // If this wall added nothing, the last line would belong to another wall, or there would
        // be none at all.
        if (lines.size() > first) {
            lines.back().subtotal = CommaNumber(total);
            lines.back().subtotalUnit = "qm";
        }
    }

    if (section != nullptr) {
        for (int i = 1; i < services.GetCount(); ++i) {
            const TServiceData* entry = services.GetObject(i);
            if (entry == nullptr) continue;
            const int32_t serviceNo = entry->Service_No;
            // This range includes 260, the number given above to walls without a scaffold.
            if (serviceNo >= 230 && serviceNo <= 260) continue;
            const TCalcService* service = section->FindCalcService(serviceNo);
            if (service == nullptr) continue;
            for (const auto& detail : service->Details) {
                if (!detail) continue;
                // A stripe's own service is its facade area, listed above
                // wall by wall; listing its costed amount too would count
                // the area twice.
                const TStripeSettings* own = doc.GetStripeSettings(detail->Stripe_No);
                if (own != nullptr && own->Main_Service_No == serviceNo) continue;
                const int64_t sum = int64_t{detail->CostedAmount[0]} + detail->CostedAmount[1] +
                                    detail->CostedAmount[2];
                if (sum == 0) continue;
                MeasurementLine line;
                line.serviceNo = serviceNo;
                line.stripeNo = detail->Stripe_No;
                line.lineNo = 1;
                // Costed amounts are in thousandths, so 30000 is listed as 30,00.
                line.value = costing_measurement::TwoDecimals(static_cast<double>(sum) / 1000.0);
                line.name = CutCharacters(services.GetString(i), kTextWidth);
                line.place = PlaceLabel(detail->Stripe_No);
                // One line covers the whole stripe here, so it carries its own subtotal and leaves
                // the formula and value texts empty.
                line.subtotal = CommaNumber(line.value);
                line.subtotalUnit = entry->CodeText();
                lines.push_back(std::move(line));
            }
        }
    }

    // The totals below rely on lines of one service standing together, so sorting has to come
    // first.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const MeasurementLine& a, const MeasurementLine& b) {
                         if (a.serviceNo != b.serviceNo) return a.serviceNo < b.serviceNo;
                         if (a.stripeNo != b.stripeNo) return a.stripeNo < b.stripeNo;
                         return a.lineNo < b.lineNo;
                     });
    // i marks the first line of a service and j ends one past its last, which receives the total.
    // Lines of service 0 get none.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        float total = 0.0f;
        while (j < lines.size() && lines[j].serviceNo == lines[i].serviceNo)
            total += lines[j++].value;
        if (lines[i].serviceNo > 0) {
            lines[j - 1].serviceTotal = CommaNumber(total);
            lines[j - 1].serviceTotalUnit = lines[j - 1].subtotalUnit;
        }
        i = j;
    }
    return lines;
}

std::string MeasurementText(const std::vector<MeasurementLine>& lines) {
    std::string text;
    for (const MeasurementLine& l : lines) {
        // Empty fields still write their tab, so every line has the same nine columns.
        for (const std::string* field : {&l.name, &l.place, &l.formula, &l.valueText, &l.unit,
                                         &l.subtotal, &l.subtotalUnit, &l.serviceTotal}) {
            text += *field;
            text += '\t';
        }
        text += l.serviceTotalUnit;
        text += '\n';
    }
    return text;
}
