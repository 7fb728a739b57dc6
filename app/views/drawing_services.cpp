#include "app/views/drawing_services.h"

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/views/ogl_view_base.h"
#include "app/views/wall_drawing.h"

void InstallDrawingServices(DocumentServices& services) {
    services.makeContextCurrent = [](CVELMDoc& doc) {
        c_OglViewBase* view = GetFirstGLView(doc);
        return view != nullptr && view->MakeCurrent();
    };
    services.releaseContext = [](CVELMDoc&) { ReleaseGLContext(); };
    services.buildWallDisplayLists = [](c_Wall& wall) { walldraw::BuildDisplayLists(wall); };
}
