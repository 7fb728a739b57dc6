#include "app/views/drawing_services.h"

#include <GL/gl.h>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/views/ogl_view_base.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/texture_files.h"
#include "app/views/wall_drawing.h"
#include "app/views/wall_photos.h"

void InstallDrawingServices(DocumentServices& services) {
    services.makeContextCurrent = [](CVELMDoc& doc) {
        c_OglViewBase* view = GetFirstGLView(doc);
        return view != nullptr && view->MakeCurrent();
    };
    services.releaseContext = [](CVELMDoc&) { ReleaseGLContext(); };
    services.buildWallDisplayLists = [](c_Wall& wall) { walldraw::BuildDisplayLists(wall); };
    // Scaffold and construction lists need a current context; without one
    // there is no list (0), and the callers compile again later.
    services.compileScaffoldList = [](CVELMDoc& doc, const TScaffold& scaffold) -> uint32_t {
        if (!platform::GlContextCurrent()) return 0;
        return scaffolddraw::CompileScaffoldList(scaffold, doc.m_Constructions, doc.m_Articles);
    };
    services.compileConstructionList = [](CVELMDoc& doc,
                                          const TConstruction& construction) -> uint32_t {
        if (!platform::GlContextCurrent()) return 0;
        return scaffolddraw::CompileConstructionList(construction, doc.m_Articles);
    };
    // Any context that shares the lists will do: the current one, else the
    // frame's root context for the call (so a scaffold dropped while no view
    // is drawing still frees its list, and a caller's context stays current).
    services.deleteDisplayList = [](uint32_t list) {
        if (list == 0) return;
        const platform::GlCurrentScope scope(GetOglEnvironment().sharedContext);
        if (scope.Active() && glIsList(list)) glDeleteLists(list, 1);
    };
    services.loadWallPhotos = [](CVELMDoc& doc) { LoadWallPhotos(doc, LoadTextureFile); };
}
