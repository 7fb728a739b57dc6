// The costing details of a section before a costing: the weights, times
// and new prices of its material per service, stripe and level kind, and
// the amounts that are priced.
#pragma once

class CVELMDoc;
class TSection;

// Weight, time, price, lift time and costed amount of every detail of the
// section back to zero; the amounts stay.
void ClearCalcDetails(TSection& section);

// Adds the section's material into its details ('+' an erection section,
// which takes the document's erection share of the article times; '-' a
// dismantlement section, which takes the rest) and sets the costed amounts:
// the stripe's own service shares the stripe's wall area out over the
// sections of the same kind, the services 201 and 202 price bay length
// times level height, every other service its amount.
void CalcServiceDetails(CVELMDoc& doc, TSection& section, char kind);

// The costing command's model part: the measuring pass, the scaffold lists
// of all stripes, then clearing and computing the details of every
// erection and every dismantlement section.
void PrepareCosting(CVELMDoc& doc);
