/*
 * Goes through a document's walls and turns the photo files they name into GL textures, with the
 * wait cursor shown meanwhile. Each path is tried as stored and then by its bare file name in the
 * program folder. The GL work is bracketed by making a context current and releasing it, both
 * through the document services. The texture id kept in the wall also tells a later call that the
 * wall is done.
 */
#include "app/views/wall_photos.h"

#include <GL/gl.h>

#include <string>
#include <system_error>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/wall.h"
#include "app/views/texture_files.h"
#include "platform/base/files.h"

namespace {

// The file name part of a photo path written on either system.
std::string PhotoFileName(const std::string& path) {
    // A path ending in a separator gives an empty name, which the caller must reject.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A regular file of a size a photo can have.
bool UsablePhoto(const std::filesystem::path& file) {
    // The error_code overloads report a missing or unreadable file as unusable instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && size > 0 && size <= kMaxWallPhotoBytes;
}

// Resets the cursor on every way out, including the early return.
struct PhotoWaitCursor {
    PhotoWaitCursor() {
        if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(true);
    }
    ~PhotoWaitCursor() {
        if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(false);
    }
    PhotoWaitCursor(const PhotoWaitCursor&) = delete;
    PhotoWaitCursor& operator=(const PhotoWaitCursor&) = delete;
};

}  // namespace

void LoadWallPhotos(CVELMDoc& doc, const TextureLoader& loader) {
    const PhotoWaitCursor wait;
    const DocumentServices& services = g_DocumentServices;
    if (!services.makeContextCurrent || !services.makeContextCurrent(doc)) return;
    for (int i = 0; i < doc.m_Walls.GetSize(); ++i) {
        c_Wall* wall = doc.m_Walls.GetAt(i);
        if (wall == nullptr || !wall->m_hasTexture || wall->m_texture != 0) continue;
        std::filesystem::path file = platform::NormalizeSeparators(wall->m_textureFileName);
        if (!UsablePhoto(file)) {
            // The photo moved with the program: look beside it.
            const std::string name = PhotoFileName(wall->m_textureFileName);
            const std::filesystem::path beside = services.programFolder / name;
            // An empty name would make `beside` the program folder itself.
            if (name.empty() || !UsablePhoto(beside)) continue;
            wall->m_textureFileName = beside.string();
            file = beside;
        }
        GLuint id = 0;
        glGenTextures(1, &id);
        wall->m_texture = id;
        // On failure the id is deleted and the wall set back to 0, so a later call tries it again.
        if (id == 0 || !loader || !loader(id, file, TextureLoad::kRgbMipmaps)) {
            if (id != 0) glDeleteTextures(1, &id);
            wall->m_texture = 0;
        }
    }
    if (services.releaseContext) services.releaseContext(doc);
}
