#include <istream>

#include "app/doc/messages.h"
#include "app/doc/tokenizer.h"

myLexic::myLexic(std::istream& in, std::string path) : m_in(in), m_path(std::move(path)) {}

int myLexic::Read(char* buffer, int count) {
    if (count <= 0 || !m_in) return 0;
    m_in.read(buffer, count);
    return static_cast<int>(m_in.gcount());
}

// Only the first two errors of a file are shown; later ones are counted.
void myLexic::ReportError(int number, int line, const std::string& text) {
    if (ErrorCount() > 1) return;
    TranslatedMessageBox(227, "Error reading Tekrin File '%s':\r\nError %d on line %d\n%s", m_path,
                         number, line, text);
}
