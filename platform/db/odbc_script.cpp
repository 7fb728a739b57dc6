/*
 * Cuts a script into statements in one pass and sends them to the server in order. The scanner
 * holds a position, the text copied for the statement in hand and a flag telling whether that text
 * contains code. Each turn of its loop consumes a command line, a terminator, a whole quoted part
 * or comment, or one character, so a terminator inside quotes or comments is never looked at. The
 * whole script is cut before the first statement runs.
 */
#include "platform/db/odbc_script.h"

#include "platform/base/text.h"

namespace platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

class Splitter {
public:
    Splitter(std::string_view script, SqlDialect dialect) : s_(script), dialect_(dialect) {}

    std::vector<ScriptStatement> Run() {
        while (i_ < s_.size()) {
            // Asked once per line, as the flag drops right after. A GO on a later line of a quoted
            // text or block comment is not seen, because those are consumed in one turn.
            if (atLineStart_ && LineCommand()) continue;
            atLineStart_ = false;
            if (!hasCode_ && DelimiterCommand()) continue;
            if (s_.compare(i_, terminator_.size(), terminator_) == 0) {
                i_ += terminator_.size();
                Flush();
                continue;
            }
            const char c = s_[i_];
            if (c == '\'' || c == '"' || (c == '`' && dialect_ == SqlDialect::MySql)) {
                Quoted(c);
            } else if (c == '[' && dialect_ == SqlDialect::SqlServer) {
                Quoted(']');
            } else if (LineCommentStarts()) {
                CopyUntilLineEnd();
            } else if (s_.compare(i_, 2, "/*") == 0) {
                BlockComment();
            } else {
                Take(1);
                if (c == '\n') atLineStart_ = true;
                if (!IsBlank(c)) MarkCode(currentLine_);
            }
        }
        Flush();
        return std::move(out_);
    }

private:
    // "DELIMITER x" between statements, and "GO" for SQL Server.  Consumes
    // the line and answers true when it was one.
    bool LineCommand() {
        const size_t end = std::min(s_.find('\n', i_), s_.size());
        const std::string_view line = Trim(s_.substr(i_, end - i_));
        const auto next = [&] {
            i_ = end < s_.size() ? end + 1 : end;
            ++currentLine_;
            atLineStart_ = true;
        };
        // The trimmed line must be GO and nothing else: a trailing carriage return does no harm,
        // but "GO 5" is copied as code.
        if (dialect_ == SqlDialect::SqlServer && EqualsNoCase(line, "GO")) {
            next();
            Flush();
            return true;
        }
        return false;
    }

    // "DELIMITER <token>" where a statement would start: the rest of the
    // line names the new terminator and is not sent.
    bool DelimiterCommand() {
        if (!StartsWithNoCase(s_.substr(i_, 9), "DELIMITER")) return false;
        const size_t end = std::min(s_.find('\n', i_), s_.size());
        const std::string_view line = Trim(s_.substr(i_, end - i_));
        // "DELIMITER //" has a blank at index 9 and yields "//"; "DELIMITERS" or a bare
        // "DELIMITER" stays ordinary statement text.
        if (!StartsWithNoCase(line, "DELIMITER") || line.size() <= 9 || !IsBlank(line[9])) {
            return false;
        }
        const std::string_view token = Trim(line.substr(9));
        if (token.empty() || token.find_first_of(" \t") != std::string_view::npos) return false;
        terminator_ = std::string(token);
        i_ = end < s_.size() ? end + 1 : end;
        ++currentLine_;
        atLineStart_ = true;
        // Drops the blanks and comments gathered so far; no code is lost, as Run asks only while
        // hasCode_ is false.
        current_.clear();
        return true;
    }

    bool LineCommentStarts() const {
        if (dialect_ == SqlDialect::MySql && s_[i_] == '#') return true;
        if (s_.compare(i_, 2, "--") != 0) return false;
        if (dialect_ != SqlDialect::MySql) return true;
        // For MySQL "5--3" is arithmetic while "5-- 3" starts a comment; a "--" that ends the text
        // counts as a comment too.
        return i_ + 2 >= s_.size() || IsBlank(s_[i_ + 2]);
    }

    // From the opening quote (at i_) to its closing one; a doubled closing
    // quote stays inside.
    void Quoted(char close) {
        MarkCode(currentLine_);
        Take(1);
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == close) {
                Take(1);
                // In 'it''s' the quote after t is followed by another, so both are copied and
                // scanning goes on; the quote after s ends the text.
                if (i_ < s_.size() && s_[i_] == close) {
                    Take(1);  // doubled: still inside
                } else {
                    return;
                }
            } else {
                Take(1);
            }
        }
    }

    // Leaves the newline for Run, which copies it and sets atLineStart_; otherwise a GO right
    // below a comment would be missed.
    void CopyUntilLineEnd() {
        while (i_ < s_.size() && s_[i_] != '\n') Take(1);
    }

    void BlockComment() {
        // MySQL runs the text of "/*! ... */"; it is code, not a comment.
        if (dialect_ == SqlDialect::MySql && s_.compare(i_, 3, "/*!") == 0) {
            MarkCode(currentLine_);
        }
        const size_t end = s_.find("*/", i_ + 2);
        Take((end == std::string_view::npos ? s_.size() : end + 2) - i_);
    }

    // Copies n characters into the statement, counting lines.
    void Take(size_t n) {
        for (size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
            current_ += s_[i_];
            if (s_[i_] == '\n') ++currentLine_;
        }
    }

    void MarkCode(int line) {
        if (!hasCode_) firstLine_ = line;
        hasCode_ = true;
    }

    void Flush() {
        if (hasCode_) out_.push_back({std::string(Trim(current_)), firstLine_});
        current_.clear();
        hasCode_ = false;
    }

    std::string_view s_;
    SqlDialect dialect_;
    size_t i_ = 0;
    std::string terminator_ = ";";
    std::string current_;
    bool hasCode_ = false;
    bool atLineStart_ = true;
    int currentLine_ = 1;
    int firstLine_ = 1;
    std::vector<ScriptStatement> out_;
};

}  // namespace

std::vector<ScriptStatement> SplitSqlScript(std::string_view script, SqlDialect dialect) {
    return Splitter(script, dialect).Run();
}

int ExecOdbcScript(OdbcConnection& connection, std::string_view script, SqlDialect dialect) {
    int count = 0;
    for (const ScriptStatement& statement : SplitSqlScript(script, dialect)) {
        // Counted before the run, so a failure of the third statement is reported as statement 3.
        ++count;
        try {
            connection.Exec(statement.text);
        } catch (const OdbcError& e) {
            throw OdbcError("statement " + std::to_string(count) + " (line " +
                                std::to_string(statement.line) + "): " + e.what(),
                            e.sqlState());
        }
    }
    return count;
}

}  // namespace platform
