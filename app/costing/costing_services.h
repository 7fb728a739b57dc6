// Connects the costing's model work to the document: construction and
// article loading, the modular post optimisation and the scaffold lists.
#pragma once

struct DocumentServices;

// Installs loadConstructions (collect, load, compile the construction
// lists while a context is current), optimiseModularPosts,
// buildScaffoldList ('D' through the drawing hooks, 'M' the section
// amounts) and loadArticles.
void InstallCostingServices(DocumentServices& services);
