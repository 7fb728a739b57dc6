/*
 * Collects the lines of an SQL statement and, beside them, the values to bind. Members and values
 * share one first-item flag that decides on the comma, while formatted and plain lines leave it
 * alone. Only Clear sets the flag again, so it must run before the next statement is built.
 */
#include "common/sql_string_list.h"

#include "common/exception.h"

namespace common {

namespace {

std::string Listed(bool first, std::string_view text) {
    return first ? std::string(text) : ", " + std::string(text);
}

}  // namespace

void TDataBaseSqlStringList::Clear() {
    lines_.clear();
    params_.clear();
    isFirst_ = true;
}

void TDataBaseSqlStringList::AddFormat(std::string_view format,
                                       std::initializer_list<platform::FormatArg> args) {
    // Invariant settings keep the user's locale out of the statement text.
    lines_.push_back(platform::DelphiFormat(platform::InvariantFormatSettings(), format,
                                            std::span<const platform::FormatArg>(args)));
}

void TDataBaseSqlStringList::AddMember(std::string_view value) {
    lines_.push_back(Listed(isFirst_, value));
    isFirst_ = false;
}

void TDataBaseSqlStringList::AddMarker() {
    lines_.push_back(Listed(isFirst_, kMarker));
    isFirst_ = false;
}

void TDataBaseSqlStringList::AddValue(std::string_view value) {
    // One marker goes with one parameter, in the same order; binding by position relies on this.
    AddMarker();
    params_.emplace_back(std::string(value));
}

void TDataBaseSqlStringList::AddValue(int32_t value) {
    AddMarker();
    params_.emplace_back(value);
}

void TDataBaseSqlStringList::AddValue(double value) {
    // The value the two-decimal text stands for, so the database holds what
    // a text statement would have held.
    const platform::FormatArg args[] = {value};
    const std::string text =
        platform::DelphiFormat(platform::InvariantFormatSettings(), "%f", args);
    const auto rounded = platform::ParseDouble(text);
    // Checked before the marker is added, so a failed value leaves lines and parameters matched.
    if (!rounded) throw Exception("value cannot be stored: " + text);
    AddMarker();
    params_.emplace_back(*rounded);
}

void TDataBaseSqlStringList::Add(std::string_view line) {
    lines_.emplace_back(line);
}

std::string TDataBaseSqlStringList::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Breaks go only between lines: "(", "?", ", ?" and ");" give four lines with no break at
        // the end.
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

}  // namespace common
