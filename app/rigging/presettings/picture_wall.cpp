// The answer of the kernel's picture coordinates dialog: the wall of the
// active facade editor takes the picture as its texture and the outline the
// planner drew on it as its facade outline.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/rigging/presettings/presettings_link.h"

namespace presettings_detail {

// Longest picture path taken from the dialog, and most outline points.
constexpr size_t kMaxPictureName = 4096;
constexpr int32_t kMaxPictureVertices = 10'000;

std::function<c_Wall*()>& ActiveFacadeWallSource() {
    static std::function<c_Wall*()> source;
    return source;
}

// Replaces the outer contour by the given facade points (metres); the
// openings stay.
void ReplaceOuterContour(c_Wall& wall, const PictureRecord& picture) {
    const int before = wall.OuterCount();
    for (int k = 0; k < picture.Count; ++k) {
        const PictureVertex& v = picture.Vertices[k];
        wall.InsertPoint(t_Point(v.x, v.y, 0.0), 0, k - 1, 0);
    }
    for (int k = 0; k < before; ++k) wall.DeletePoint(picture.Count);
    wall.m_textureVertices.clear();
    for (int k = 0; k < picture.Count; ++k) {
        const PictureVertex& v = picture.Vertices[k];
        wall.m_textureVertices.push_back(t_Point(v.u, v.v, 0.0));
    }
    const auto& tv = wall.m_textureVertices;
    wall.m_textureMax.SetMaxOf(tv.data(), tv.size());
    wall.m_textureMin.SetMinOf(tv.data(), tv.size());
}

}  // namespace presettings_detail

void SetActiveFacadeWallSource(std::function<c_Wall*()> source) {
    presettings_detail::ActiveFacadeWallSource() = std::move(source);
}

void PictureWallCallback(const PictureRecord* record) {
    namespace pd = presettings_detail;
    const auto& source = pd::ActiveFacadeWallSource();
    c_Wall* wall = source ? source() : nullptr;
    if (!wall || !wall->m_doc || !record) return;
    if (record->Count < 4) {
        LogPrintf("wrong num vertices");
        return;
    }
    // The whole record is checked before the wall changes.
    if (!record->Name || !record->Vertices || record->Count > pd::kMaxPictureVertices ||
        strnlen(record->Name, pd::kMaxPictureName) == pd::kMaxPictureName) {
        LogPrintf("Bild für Wand %d nicht übernommen: Bildangaben unzulässig", wall->m_number);
        return;
    }
    for (int k = 0; k < record->Count; ++k) {
        const PictureVertex& v = record->Vertices[k];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) ||
            !std::isfinite(v.v)) {
            LogPrintf("Bild für Wand %d nicht übernommen: Punkt %d", wall->m_number, k);
            return;
        }
    }
    const std::string name = record->Name;
    if (wall->m_hasTexture && wall->m_textureFileName == name) return;

    CVELMDoc& doc = *wall->m_doc;
    // A texture of another file is given up; the drawing code loads the new
    // one and compiles the wall's lists again.
    wall->m_texture = 0;
    wall->m_textureFileName = name;
    wall->m_hasTexture = 1;
    wall->m_displayListsPending = true;
    pd::ReplaceOuterContour(*wall, *record);
    doc.ModelChanged(nullptr, wall, kHintEverything);
    doc.SaveUndoState(GetTranslatedString(347, "Wall %s from picture", wall->m_name));
}
