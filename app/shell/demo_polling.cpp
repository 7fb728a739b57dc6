/*
 * Plays the design host against the running program in the same process and prints what each
 * request left on disk. RunPollingRound puts its own handler into g_FrameServices, writes one
 * sample project and its name into the install tree, then pumps the program's tasks itself until
 * that handler has stored an outcome. The requests run strictly one after another, since they
 * share the outcome variable and the same exchange files. ReportFile then reads the result files
 * back, with CountLines and CountElements giving the figures. The caller's thread must be the one
 * that may pump the app.
 */
#include "app/shell/demo_polling.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/exchange/polling_command.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "platform/base/files.h"
#include "platform/xml/xml_document.h"

namespace tekrin_shell {

namespace fs = std::filesystem;

namespace {

// Counts the non-blank lines that start with prefix; an empty prefix matches each of them. For
// "W,1\r\n\r\nF,2" the prefix "W," gives 1 and "" gives 2, as the middle line is only "\r".
int CountLines(const std::string& text, std::string_view prefix) {
    int n = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line =
            std::string_view(text).substr(at, end == std::string::npos ? end : end - at);
        if (!line.empty() && line != "\r" && line.starts_with(prefix)) ++n;
        // The last line may lack its newline; it has been counted by now, and going on would
        // compute a position from npos.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

// Walks the whole subtree and counts e itself too, so a root of that name is included.
int CountElements(const platform::XmlElement& e, std::string_view name) {
    int n = e.Name() == name ? 1 : 0;
    for (const platform::XmlElement& child : e.Children()) n += CountElements(child, name);
    return n;
}

// One line per result file: whether it is there and what it holds.
void ReportFile(const fs::path& install, const fs::path& rel, std::ostream& out) {
    const std::optional<std::string> text = platform::ReadFile(install / rel);
    out << "  " << rel.generic_string() << ": ";
    if (!text) {
        out << "missing\n";
        return;
    }
    out << text->size() << " bytes";
    const std::string name = rel.filename().string();
    // The name decides what is counted, and the special endings are tested before the general
    // case: "aCalc.xml" before other XML, "a_FRS.csv" before other CSV.
    if (rel.extension() == ".xml") {
        try {
            const auto doc = platform::XmlDocument::Parse(*text, name);
            const platform::XmlElement root = doc.Root();
            if (name.ends_with("Calc.xml")) {
                out << ", " << CountElements(root, "tgItem") << " costed services";
            } else {
                out << ", " << CountElements(root, "Wall") << " walls, "
                    << CountElements(root, "Stripe") << " stripes, "
                    << CountElements(root, "Component") << " components, "
                    << CountElements(root, "Article") << " articles";
            }
        } catch (const std::exception& e) {
            out << ", does not parse: " << e.what();
        }
    } else if (name.ends_with("_FRS.csv")) {
        out << ", " << CountLines(*text, "W,") << " stripe records, " << CountLines(*text, "F,")
            << " field records";
    } else if (rel.extension() == ".csv") {
        out << ", " << CountLines(*text, "") << " lines";
    } else if (name == "Polling_import.txt") {
        // Shows the first line only; without a '\r' find gives npos and the whole text is printed.
        out << ": " << text->substr(0, text->find('\r'));
    }
    out << '\n';
}

}  // namespace

int RunPollingRound(CVELMApp& app, const fs::path& install, const fs::path& samples,
                    std::ostream& out) {
    std::error_code ec;
    for (const char* folder : {"Designer", "Import", "Export"}) {
        if (!fs::is_directory(install / folder, ec)) {
            out << "polling round: skipped, the install tree has no " << folder << " folder\n";
            // A skipped round counts as no failure, so the caller sees 0.
            return 0;
        }
    }
    if (!app.m_PollingStarted) {
        out << "polling round: skipped, the exchange folder is not watched\n";
        return 0;
    }
    std::vector<fs::path> files;
    // With ec given, a samples folder that can't be opened yields an empty range instead of an
    // exception, and the round ends with 0 failures.
    for (const auto& e : fs::directory_iterator(samples, ec))
        if (e.path().extension() == ".xml") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(files.begin(), files.end());

    // The round watches the outcome of each request as the command serves it.
    std::optional<exchange::PollingResult> outcome;
    const auto serve = g_FrameServices.pollingImport;
    // Captures locals by reference, so the saved handler must be back in place before this
    // function returns.
    g_FrameServices.pollingImport = [&](const std::string& name) {
        outcome = exchange::OnFileRampel(app, name);
    };
    int failures = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // Without the reset the previous sample's outcome would end the wait below at once.
        outcome.reset();
        const auto start = std::chrono::steady_clock::now();
        // As the host does it: the project first, then its name, each
        // written whole and renamed into place.
        platform::WriteFileAtomic(install / "Export" / name, platform::ReadFile(file).value_or(""));
        platform::WriteFileAtomic(install / "Designer" / "Polling_export.txt", name + "\r\n");
        // The handler runs inside Pump on this thread, so the loop has to keep pumping. The 30 s
        // limit is checked only between pumps: a handler that takes longer is not cut off, and its
        // outcome still counts as an answer. When nothing was pumped, the wait of at most 20 ms
        // avoids spinning.
        while (!outcome && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            if (!app.Pump()) app.Queue().WaitForTask(std::chrono::milliseconds(20));
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        out << "polling " << name << ": ";
        if (!outcome) {
            out << "no answer within 30 s\n";
            ++failures;
            continue;
        }
        if (outcome->completed) {
            out << "completed in " << ms << " ms\n";
        } else {
            out << "not completed after " << ms << " ms: " << outcome->problem << '\n';
            ++failures;
        }
        const std::string stem = file.stem().string();
        // Reported after a failed request as well, to show how far it got. For "a.xml" the derived
        // names are "a_FRS.csv" and "aCalc.xml".
        for (const fs::path& rel :
             {fs::path("Import") / name, fs::path("Import/polling.csv"),
              fs::path("Import/pollingColLev.yaml"), fs::path("Import") / (stem + "_FRS.csv"),
              fs::path("Export/Artcles.csv"), fs::path("Import") / (stem + "Calc.xml"),
              fs::path("Designer/Polling_import.txt")})
            ReportFile(install, rel, out);
    }
    g_FrameServices.pollingImport = serve;
    return failures;
}

}  // namespace tekrin_shell
