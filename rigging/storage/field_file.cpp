// The field file: "W," lines of the stripe records, the field header, "F,"
// lines of every field record, the component header and "C," lines of the
// components sorted by their keys.  UTF-8 without byte-order mark, every
// line ended by CR LF.

#include <functional>
#include <string>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "rigging/storage/field_store.h"

namespace bravik {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AppendLine(std::string& text, std::string_view prefix, std::string_view row) {
    text.append(prefix);
    text.append(row);
    text.append(kLineEnd);
}

}  // namespace

std::string DecodeReadText(std::string_view bytes) {
    const auto utf16 = [&](bool littleEndian) {
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
            units.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        return platform::Utf16ToUtf8(units);
    };
    if (bytes.starts_with("\xFF\xFE")) return utf16(true);
    if (bytes.starts_with("\xFE\xFF")) return utf16(false);
    return platform::DecodeText(bytes);
}

void TFieldRecStorage::WriteText(bool useSpace,
                                 const std::function<void(std::string_view)>& sink) {
    // Handed on about 1 MiB at a time: a large building's file runs to tens
    // of megabytes, and the same buffer, warm in the cache, takes each piece.
    constexpr size_t kPiece = 1 << 20;
    std::string text;
    text.reserve(2 * kPiece);
    const auto line = [&](std::string_view prefix, std::string_view row) {
        AppendLine(text, prefix, row);
        if (text.size() >= kPiece) {
            sink(text);
            text.clear();
        }
    };
    comps_->SortByKeys();
    Settle();
    for (const auto& r : items_) {
        if (r->DepthNo == 1) line("W,", r->CSVStr(useSpace));
    }
    line("#,", TFieldRecC::CSVHeaderStr());
    for (const auto& r : items_) line("F,", r->CSVStr(useSpace));
    line("#,", TCompRecC::CSVHeaderStr());
    for (size_t i = 0; i < comps_->Count(); ++i) line("C,", comps_->GetItems(i).CSVStr(useSpace));
    if (!text.empty()) sink(text);
}

std::string TFieldRecStorage::FileText(bool useSpace) {
    std::string text;
    WriteText(useSpace, [&](std::string_view piece) { text.append(piece); });
    return text;
}

void TFieldRecStorage::SaveToFile(const std::filesystem::path& fileName, bool useSpace) {
    platform::WriteFileAtomicFrom(
        fileName, [&](const platform::FileSink& sink) { WriteText(useSpace, sink); });
}

void TFieldRecStorage::LoadFromFile(const std::filesystem::path& fileName) {
    const std::optional<std::string> bytes = platform::ReadFile(fileName);
    if (!bytes) throw platform::IoError("cannot open field file " + fileName.string());
    LoadFromText(DecodeReadText(*bytes));
}

void TFieldRecStorage::LoadFromText(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // CR LF, CR and LF each end one line.
        pos = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;

        if (line.size() < 2 || line.front() != 'F') continue;
        auto record = std::make_unique<TFieldRecC>();
        record->FromCSVStr(line.substr(2));
        Append(std::move(record));
    }
}

}  // namespace bravik
