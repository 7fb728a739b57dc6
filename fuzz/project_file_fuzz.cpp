// Project files are outside input: the reader must take any bytes in both
// modes, finish, keep its allocations bounded by the input, and fail only
// with its own error for a date out of range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/doc/projectfile/project_file.h"
#include "app/doc/projectfile/project_text.h"
#include "app/model/wall.h"
#include "platform/ui/message_box.h"

namespace {

// Walls kept the way the document keeps them: by number.
class Walls : public WallStore {
public:
    void Clear() override { walls.clear(); }
    int FirstFreeNumber() const override {
        for (std::size_t i = 1; i < walls.size(); ++i) {
            if (!walls[i]) return int(i);
        }
        return walls.empty() ? 1 : int(walls.size());
    }
    bool Store(std::unique_ptr<c_Wall>& wall) override {
        const int n = wall->m_number;
        if (n < 0 || n > 10000) return false;
        if (std::size_t(n) >= walls.size()) walls.resize(std::size_t(n) + 1);
        if (walls[std::size_t(n)]) return false;
        walls[std::size_t(n)] = std::move(wall);
        return true;
    }
    std::vector<std::unique_ptr<c_Wall>> walls;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Count messages go nowhere instead of piling up in a headless backend.
    platform::MessageBoxService::SetUnattended(true);
    platform::MessageBoxService::SetLineSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool presettings = data[0] & 1;
    const int chunk = 1 + (data[0] >> 1) % 7;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    TProject project;
    std::string country, currency;
    std::int32_t weeks = 0;
    float factor = 0;
    bool modular = false;
    TLanguageArray languages{{"US", "$"}, {"DE", "EUR"}};
    Walls walls;
    c_StripeSettingsArray settings;
    SectionsArray erections, dismantlements;
    TArticleList articles;
    TConstructionList constructions;
    ProjectFileTarget target;
    target.project = &project;
    target.countryCode = &country;
    target.languageName = &currency;
    target.basicAvailabilityWeeks = &weeks;
    target.erectionFactor = &factor;
    target.modularFrameOptimization = &modular;
    target.languages = &languages;
    target.walls = &walls;
    target.stripeSettings = &settings;
    target.erections = &erections;
    target.dismantlements = &dismantlements;
    target.articles = &articles;
    target.constructions = &constructions;

    c_MemoryLexic lex(bytes, chunk);
    try {
        ReadProjectFile(lex, target, presettings);
    } catch (const ProjectFileError&) {
        // A date out of range: the reader's own, documented failure.
    }

    // Whatever was read can be written again.
    ProjectFileSource source;
    source.project = &project;
    for (const auto& w : walls.walls) {
        if (w) source.walls.push_back(w.get());
    }
    source.stripeSettings = &settings;
    source.erections = &erections;
    source.dismantlements = &dismantlements;
    source.articles = &articles;
    source.constructions = &constructions;
    std::string out;
    WriteProjectFile(out, source, ProjectFileKind::Viewer);
    return 0;
}
