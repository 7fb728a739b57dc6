// The document's construction and article catalogues filled from the
// scaffolding catalogue: the construction keys of the placed components,
// the article positions of each construction (through the article
// relations), and the names, weights, times and prices of the articles.
//
// All of it is model work and runs without a rendering context; the
// display lists of the constructions are compiled afterwards by
// CVELMDoc::CompileConstructionLists, which only does so while a context
// is current.
#pragma once

class CVELMDoc;

// Enters one construction key for every component of every stripe's
// scaffold; a key already in the list is not entered again.  Always true.
bool CollectConstructions(CVELMDoc& doc);

// Reads the article positions of the first `count` constructions that have
// no display list from the tables "Construc" and "Art_Rel", entering every
// related article into the document's article list.  Positions are added
// only to a construction that had none.  False (message 244 or 245) when a
// table cannot be opened.
bool LoadConstructions(CVELMDoc& doc, int count);

// Reads name, weight, time and price of every article not read yet from
// the article table of the document's language ("Art_<country>").  False
// (message 208) when that table cannot be opened; an article the table
// lacks keeps its values and is asked again next time.
bool LoadArticles(CVELMDoc& doc);
