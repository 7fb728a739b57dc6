/*
 * Keeps textures by slot for one GL context at a time and sets up the fixed-function state to draw
 * with them. Bind drops the names when the current context differs from the remembered owner, then
 * creates, binds and, if needed, refills the slot's texture. TexturedDrawing saves state that
 * includes the texture binding, so a Bind made inside its scope is undone when the scope ends.
 */
#include "app/views/view_textures.h"

#include <GL/gl.h>

#include "platform/gl/gl_context.h"

void ViewTextures::Bind(int slot, uint64_t version, const std::function<void()>& fill) {
    const platform::GlContext* current = platform::CurrentGlContext();
    if (current != owner_) {
        // Their names mean nothing here (their context may even be gone).
        slots_.clear();
        owner_ = current;
    }
    auto [it, added] = slots_.try_emplace(slot);
    Slot& s = it->second;
    if (added) {
        GLuint name = 0;
        glGenTextures(1, &name);
        s.name = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, s.name);
    }
    // A new slot starts with version 0, so `added` is tested too: a first request for version 0
    // would otherwise never be filled.
    if (added || s.version != version) {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        fill();
        glPopClientAttrib();
        s.version = version;
    }
}

void ViewTextures::Release() {
    // Texture names belong to a context; deleting them in another one could hit unrelated textures
    // with equal numbers.
    if (platform::CurrentGlContext() == owner_) {
        for (const auto& [slot, s] : slots_) {
            const GLuint name = s.name;
            glDeleteTextures(1, &name);
        }
    }
    slots_.clear();
    owner_ = nullptr;
}

TexturedDrawing::TexturedDrawing(unsigned mode, bool alphaTest) {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    // glPushAttrib does not save matrices, so the texture matrix goes on its own stack.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
    if (alphaTest) {
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    }
}

TexturedDrawing::~TexturedDrawing() {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
