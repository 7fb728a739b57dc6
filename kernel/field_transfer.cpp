/*
 * Turns an article CSV and its companion field CSV into JSON messages and sends them in a fixed
 * order: 11 first, then 5 with all elements, then 12. DBSendCSV drives this: it moves the BAU
 * counters on, reads both files line by line, and has ArticleElement or FieldElement build one
 * element per line. These two return nullopt for a line whose numbers can't be read, which ends
 * the reading and makes the result 1, though what was gathered is still sent. The counters live in
 * Library(), so they carry over from one transfer to the next.
 */
#include "kernel/field_transfer.h"

#include "common/debug_output.h"
#include "kernel/communication.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace oskel {

namespace {

// The n-th comma-separated field (counted from 1), no quoting, no trimming;
// empty when the line has fewer fields.
std::string_view TransferField(std::string_view line, int n) {
    for (int i = 1; i < n; ++i) {
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) return {};
        line.remove_prefix(comma + 1);
    }
    // For the last field find returns npos, and substr then takes the whole rest. With "F,3,,7"
    // field 3 is empty and field 4 is "7".
    return line.substr(0, line.find(','));
}

std::optional<int32_t> TransferInt(std::string_view text) {
    const auto value = platform::ParseInt(text);
    // A number beyond int32_t counts as unreadable instead of being cut: 2147483648 gives nullopt,
    // and so rejects its whole line.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<double> TransferNumber(std::string_view text) {
    return platform::ParseDouble(text, '.');
}

std::string UpTo8Digits(platform::TDateTime day) {
    return platform::FormatDateTime("yyyymmdd", day);
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    // The halving drops an odd byte at the end, so the index 2 * i + 1 stays in range.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Without the unsigned step a byte such as 0xE4 could be sign-extended and overwrite the
        // other half of the unit. In little-endian order the bytes 41 00 give 0x0041, the letter
        // A.
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return platform::Utf16ToUtf8(units);
}

}  // namespace

std::string FieldFileOf(std::string_view articleCsv) {
    const size_t slash = articleCsv.find_last_of("/\\");
    const size_t dot = articleCsv.rfind('.');
    // A dot counts only after the last separator: "a/list.csv" becomes "a/list_FRS.csv", while
    // "v1.2/list" has no extension and becomes "v1.2/list_FRS.csv".
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return std::string(hasExtension ? articleCsv.substr(0, dot) : articleCsv) + "_FRS.csv";
}

std::vector<std::string> ReadTextLines(std::string_view bytes) {
    std::string text;
    // The byte order marks are tested on the raw bytes and cut off before decoding, so they don't
    // end up in the first field.
    if (bytes.starts_with("\xFF\xFE")) {
        text = DecodeUtf16(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        text = DecodeUtf16(bytes.substr(2), true);
    } else {
        text = platform::DecodeText(bytes);  // drops a UTF-8 mark
    }
    std::vector<std::string> lines;
    std::string_view rest(text);
    // A line break at the end adds no empty line, but blank lines in between are kept:
    // "a\r\n\r\nb\n" gives "a", an empty string and "b".
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<TransferJson> ArticleElement(std::string_view line, std::string_view projectId,
                                           std::string_view fileName) {
    auto field = [&](int n) { return TransferField(line, n); };
    const auto wall = TransferInt(field(2));
    const auto column = TransferInt(field(3));
    const auto row = TransferInt(field(4));
    const auto costCentre = TransferInt(field(6));
    const auto x0 = TransferNumber(field(8));
    const auto y0 = TransferNumber(field(9));
    const auto z0 = TransferNumber(field(10));
    const auto wX = TransferNumber(field(11));
    const auto wY = TransferNumber(field(12));
    const auto wZ = TransferNumber(field(13));
    const auto spindle = TransferNumber(field(14));
    const auto mirror = TransferInt(field(15));
    // All twelve numbers must be readable; there are no defaults for single fields. The text
    // fields 1, 5 and 7 are taken as they are, even when empty.
    if (!wall || !column || !row || !costCentre || !x0 || !y0 || !z0 || !wX || !wY || !wZ ||
        !spindle || !mirror) {
        return std::nullopt;
    }
    TransferJson e;
    e["DBID"] = "";
    e["SketchUpID"] = "";
    e["project_ID"] = std::string(projectId);
    e["project_name"] = std::string(projectId);
    e["System"] = std::string(field(1));
    e["wallno"] = *wall;
    e["columnno"] = *column;
    e["rowno"] = *row;
    e["Art"] = std::string(field(5));
    e["KostenStelle"] = *costCentre;
    e["Filename"] = std::string(fileName);
    e["symbol"] = std::string(field(7));
    // No field of an article line supplies these sizes, so they go out as zero; FieldElement fills
    // them from its fields 10 to 12.
    e["T"] = 0.0;
    e["H"] = 0.0;
    e["B"] = 0.0;
    e["x0"] = *x0;
    e["y0"] = *y0;
    e["z0"] = *z0;
    e["wX"] = *wX;
    e["wY"] = *wY;
    e["wZ"] = *wZ;
    e["Spindel"] = *spindle;
    e["Spiegel"] = *mirror;
    e["weight"] = 0.0;
    e["area"] = 0.0;
    e["LK"] = "";
    e["Preis"] = "";
    e["Type"] = "0";
    for (const char* name :
         {"BuildupID", "BuildupDate", "ReductionID", "ReductionDate", "Description", "Structure"}) {
        e[name] = "";
    }
    return e;
}

std::optional<TransferJson> FieldElement(std::string_view line, std::string_view projectId,
                                         std::string_view fileName, const TBauValues& bau,
                                         platform::TDateTime today) {
    auto field = [&](int n) { return TransferField(line, n); };
    const auto wall = TransferInt(field(2));
    // The columns are not those of an article line: field 3 is not read, and z0 and wY come before
    // y0.
    const auto column = TransferInt(field(4));
    const auto row = TransferInt(field(5));
    const auto x0 = TransferNumber(field(6));
    const auto z0 = TransferNumber(field(7));
    const auto wY = TransferNumber(field(8));
    const auto y0 = TransferNumber(field(9));
    const auto b = TransferNumber(field(10));
    const auto t = TransferNumber(field(11));
    const auto h = TransferNumber(field(12));
    if (!wall || !column || !row || !x0 || !z0 || !wY || !y0 || !b || !t || !h) {
        return std::nullopt;
    }
    TransferJson e;
    e["DBID"] = "";
    e["SketchUpID"] = "";
    e["project_ID"] = std::string(projectId);
    e["project_name"] = std::string(projectId);
    e["wallno"] = *wall;
    e["columnno"] = *column;
    e["rowno"] = *row;
    e["Filename"] = std::string(fileName);
    e["symbol"] = "";
    e["x0"] = *x0;
    e["z0"] = *z0;
    e["wY"] = *wY;
    e["y0"] = *y0;
    e["wX"] = 0.0;
    e["wZ"] = 0.0;
    e["B"] = *b;
    e["T"] = *t;
    e["H"] = *h;
    e["weight"] = 0.0;
    // Field 12 times field 11, without any conversion of units: 2 and 3 give 6.
    e["area"] = *h * *t;
    e["LK"] = "";
    e["Preis"] = "";
    e["Type"] = "1";
    e["BuildupID"] = bau.BuildupID;
    e["BuildupDate"] = UpTo8Digits(today);
    e["ReductionID"] = bau.ReductionID;
    // The offset is counted in days from the same date as BuildupDate. The caller passes that date
    // in, so all elements of one transfer agree even when it runs past midnight.
    e["ReductionDate"] = UpTo8Digits(platform::IncDay(today, bau.ReductionDateOffset));
    return e;
}

int32_t DBSendCSV(std::string_view articleCsv, std::string_view projectId,
                  std::string_view fileName, const std::function<bool(std::string_view)>& send) {
    TBauValues& bau = Library().bau;
    // Both counters move before anything is read or sent, so a transfer that fails later has still
    // used up its numbers.
    bau.BuildupID += 1;
    bau.ReductionID -= 1;
    try {
        WriteBauValues(bau);
    } catch (const std::exception& e) {  // the counters move on in the library
        common::TheDebugOutput().SendError("BAU: %s", {std::string(e.what())});
    }
    auto message = [&](int msgNo) {
        TransferJson m;
        m["MsgNo"] = msgNo;
        m["project_ID"] = std::string(projectId);
        m["Worker"] = 0;
        return m;
    };
    auto dump = [](const TransferJson& json) {
        // Bytes that are not valid UTF-8 are replaced in the output; the default handler would
        // throw here.
        return json.dump(2, ' ', false, TransferJson::error_handler_t::replace);
    };
    // If the first message can't be sent, neither file is read and nothing more goes out.
    if (!send(dump(message(11)))) return 1;

    TransferJson elements = message(5);
    elements.erase("project_ID");
    elements.erase("Worker");
    // Set to an array at once, so that a transfer without elements sends an empty list rather than
    // no "Elements" at all.
    elements["Elements"] = TransferJson::array();
    bool complete = true;
    const platform::TDateTime today = platform::Clock::Today();
    auto readLines = [&](const std::string& file, auto&& element) {
        const std::optional<std::string> bytes =
            platform::ReadFile(platform::NormalizeSeparators(file));
        if (!bytes) return;  // a missing file is skipped
        for (const std::string& line : ReadTextLines(*bytes)) {
            std::optional<TransferJson> e = element(line);
            if (!e) {
                complete = false;  // an unreadable line ends the reading
                return;
            }
            // A null element means "skip this line", unlike nullopt, which stops the reading.
            // Blank lines in the field file are passed over this way.
            if (!e->is_null()) elements["Elements"].push_back(std::move(*e));
        }
    };
    readLines(std::string(articleCsv),
              [&](const std::string& line) { return ArticleElement(line, projectId, fileName); });
    // After an unreadable article line the field file is not opened. A missing article file leaves
    // complete true, so the fields are still read.
    if (complete) {
        readLines(FieldFileOf(articleCsv),
                  [&](const std::string& line) -> std::optional<TransferJson> {
                      if (TransferField(line, 1) != "F")
                          return TransferJson();  // other kinds add nothing
                      return FieldElement(line, projectId, fileName, bau, today);
                  });
    }
    const bool sentElements = send(dump(elements));
    // Sent even when the elements failed to go out. Both results are stored first, because joining
    // the calls with && would skip this one.
    const bool sentEnd = send(dump(message(12)));
    return sentElements && sentEnd && complete ? 0 : 1;
}

int32_t DBSendCSV(std::string_view articleCsv, std::string_view projectId,
                  std::string_view fileName) {
    // Looks up the channel at each send, so none is held between the messages.
    return DBSendCSV(articleCsv, projectId, fileName,
                     [](std::string_view text) { return TheCommunication().Send(text); });
}

}  // namespace oskel
