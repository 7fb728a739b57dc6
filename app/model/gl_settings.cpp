#include "app/model/gl_settings.h"

GL_Settings g_GLSettings;
