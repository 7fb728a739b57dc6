// The readers of the XML project's elements, shared by the files of the
// importer: walls and their outlines, stripes with their settings tree,
// extension kinds.  They work on one document through an ImportState that
// lives for one document element.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/model/vector_math.h"
#include "app/model/wall.h"
#include "platform/xml/xml_document.h"

class CVELMDoc;
class TLF_Kind;
class TStripeSettings;

namespace exchange {

struct ImportState {
    explicit ImportState(CVELMDoc& d) : doc(d) {}
    CVELMDoc& doc;
    // Set by an extension item whose id ends in "AH"; read when the 'G'
    // kind passes its extensions on to the 'A' kind.  -2: not given.
    int32_t ausbauAHValue = -2;
    // Set by an item under "*3T"; the next item that reaches its extensions
    // copies its 'E' extension to the 'A' kind and clears it.
    bool copyE = false;
};

// Walls (flat and circular, openings).
void load_xml_WALL(ImportState& state, const platform::XmlElement& wall);

// The corners of a finished outline (indices into its points).
struct OutlineCorners {
    int liOb = 0;  // left top
    int liUn = 0;  // left bottom
    int reOb = 0;  // right top
    int reUn = 0;  // right bottom
};
// Phase 1 of the outline finishing: runs of points on one vertical (and,
// for walls parallel to a plan axis, horizontal) edge keep their two ends.
// The overstand list is shortened in step.
void ReduceOutlineRuns(std::vector<t_Point>& points, std::vector<RoofOutstanding>& overstands);
// Phase 2: the four corners of the face.  points must not be empty.
OutlineCorners FindOutlineCorners(const std::vector<t_Point>& points);

// Stripes and their field layouts.
void load_xml_STRIPE(ImportState& state, const platform::XmlElement& stripe);

// The settings tree.
void LoadXmlDistances(const platform::XmlElement& item, TStripeSettings& settings);
void LoadXmlLengthKinds(const platform::XmlElement& item, TStripeSettings& settings);
void LoadXmlAnchorGrid(const platform::XmlElement& item, int32_t& anchor);
void LoadXmlSectionLift(const platform::XmlElement& item, CVELMDoc& doc);
void LoadXmlAusbauten(ImportState& state, const platform::XmlElement& item,
                      TStripeSettings& settings, int32_t anchor);
void LoadXmlAusbauExtensions(ImportState& state, const platform::XmlElement& item, TLF_Kind& kind,
                             int32_t anchor);

}  // namespace exchange
