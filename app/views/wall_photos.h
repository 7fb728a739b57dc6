// The photographs of walls: loaded into textures once a view's rendering
// context exists.
#pragma once

#include <cstdint>

#include "app/frame/frame_gl.h"

class CVELMDoc;

// Largest photo file we read.
inline constexpr std::uintmax_t kMaxWallPhotoBytes = 64u << 20;

// For every wall with its photo flag set and no texture yet: the photo file
// (a regular file of at most kMaxWallPhotoBytes; when its path does not
// lead to one, the file of the same name in the program folder, which then
// becomes the wall's photo path) is loaded into a new texture through
// `loader`.  A photo that cannot be loaded leaves the wall without texture
// (0); nothing at all happens when no view's context can be made current.
void LoadWallPhotos(CVELMDoc& doc, const TextureLoader& loader);
