/*
 * Fills the document's service hooks with small functions that forward to the costing code, so the
 * document can call it through DocumentServices.
 */
#include "app/costing/costing_services.h"

#include "app/costing/catalogue_loading.h"
#include "app/costing/post_optimisation.h"
#include "app/costing/scaffold_lists.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"

void InstallCostingServices(DocumentServices& services) {
    services.loadConstructions = [](CVELMDoc& doc) {
        CollectConstructions(doc);
        // Counted after collecting, so that loading and compiling cover the same constructions,
        // new ones included.
        const int count = doc.m_Constructions.GetSize();
        if (!LoadConstructions(doc, count)) return false;
        return doc.CompileConstructionLists(count);
    };
    services.optimiseModularPosts = [](CVELMDoc& doc, int stripe) {
        OptimiseModularPosts(doc, stripe);
    };
    services.buildScaffoldList = [](CVELMDoc& doc, char kind, int stripe) {
        BuildScffoldList(doc, kind, stripe);
    };
    services.loadArticles = [](CVELMDoc& doc) { LoadArticles(doc); };
}
