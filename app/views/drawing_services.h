// The drawing hooks of the document: the first OpenGL view's context for
// display-list work, and the compilation of a wall's lists.
#pragma once

struct DocumentServices;

// Fills makeContextCurrent, releaseContext, buildWallDisplayLists, the
// scaffold and construction list hooks and loadWallPhotos.  The
// wall hook may be called with or without a current context: without one it
// marks the wall's lists pending, and they are compiled when the wall is
// next drawn with a context current.
void InstallDrawingServices(DocumentServices& services);
