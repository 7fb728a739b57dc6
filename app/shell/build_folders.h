// The folders of the checkout and build the program was built in: where a
// program run from its build folder finds its bundled and built data.
#pragma once

namespace tekrin_shell {

const char* SourceDataFolderOfTheBuild();
const char* BuiltDataFolderOfTheBuild();

}  // namespace tekrin_shell
