// Compiled alone, with the folders on its command line: every other file of
// the program compiles the same in any checkout, so a compiler cache filled
// by one clone serves another.
#include "app/shell/build_folders.h"

namespace tekrin_shell {

const char* SourceDataFolderOfTheBuild() { return TEKRIN_DEFAULT_DATA_DIR; }
const char* BuiltDataFolderOfTheBuild() { return TEKRIN_BUILT_DATA_DIR; }

}  // namespace tekrin_shell
