#include <istream>

#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/doc/tokenizer.h"

myLexic::myLexic(std::istream& in, std::string path) : m_in(in), m_path(std::move(path)) {}

int myLexic::Read(char* buffer, int count) {
    if (count <= 0 || !m_in) return 0;
    m_in.read(buffer, count);
    return static_cast<int>(m_in.gcount());
}

// Only the first two errors of a file are shown (in unattended runs the box
// goes to the log and standard error); later ones are logged.  A second
// error that says the same as the first (the same error on the same line,
// as where a cut file ends) is logged, not shown again.
void myLexic::ReportError(int number, int line, const std::string& text) {
    const std::string message = FormatText("Error %d on line %d: %s", number, line, text);
    if (m_firstError.empty()) m_firstError = message;
    if (ErrorCount() <= 1 && (ErrorCount() == 0 || message != m_firstError)) {
        TranslatedMessageBox(227, "Error reading Tekrin File '%s':\r\nError %d on line %d\n%s",
                             m_path, number, line, text);
        return;
    }
    // A runaway string or a cut file can give an error on every line to the
    // end; the count of them all goes with the reason kept by the open.
    constexpr int kListed = 20;
    if (ErrorCount() < kListed) {
        LogNotice(FormatText("Error reading Tekrin File '%s': Error %d on line %d: %s", m_path,
                             number, line, text));
    } else if (ErrorCount() == kListed) {
        LogNotice(FormatText(
            "Error reading Tekrin File '%s': further errors are counted, not listed", m_path));
    }
}
