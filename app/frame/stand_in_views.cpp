/*
 * Keeps the document's count of open views per kind and gives a new view the document's display
 * flags. OnInitialUpdate raises the counter that Counter picks and OnDestroy lowers it; counted_
 * pairs the two, so a repeated call changes nothing and a view that was never counted takes
 * nothing off.
 */
#include "app/frame/stand_in_views.h"

#include "app/doc/document/document.h"

CStandInView::~CStandInView() = default;

void CStandInView::OnDestroy() {
    if (counted_)
        if (int32_t* c = Counter()) --*c;
    counted_ = false;
    platform::View::OnDestroy();
}

int32_t* CStandInView::Counter() const {
    auto* doc = dynamic_cast<CVELMDoc*>(GetDocument());
    if (!doc) return nullptr;
    switch (kind_) {
        case ProjectViewKind::Plan:
            return &doc->m_nPlanEditors;
        case ProjectViewKind::Facade:
            return &doc->m_nFacadeEditors;
        case ProjectViewKind::Scene3D:
            return &doc->m_n3DViews;
    }
    return nullptr;
}

void CStandInView::OnInitialUpdate() {
    if (!counted_)
        if (int32_t* c = Counter()) {
            ++*c;
            counted_ = true;
        }
    if (auto* doc = dynamic_cast<CVELMDoc*>(GetDocument())) {
        m_showStripes = doc->m_bShowStripes;
        m_showWallPhotos = doc->m_bShowWallPhotos;
        m_showWalls3D = doc->m_bShow3DWalls;
        m_showWallsFacade = doc->m_bShowFacadeWalls;
    }
    platform::View::OnInitialUpdate();
}

void CStandInView::OnUpdate(platform::View* /*sender*/, long hint, void* /*object*/) {
    // Only recorded, for LastHint and UpdateCount to report.
    lastHint_ = hint;
    ++updates_;
}

bool CStandInView::TurnOnIdle() {
    if (kind_ != ProjectViewKind::Plan) return false;
    // The middle switch is fixed to off, so that angle never turns by itself.
    return TurnPlanAngles(m_angles, {m_rotateX, false, m_rotateZ});
}
