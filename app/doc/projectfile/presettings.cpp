/*
 * Supplies stripe settings from a file or from built-in values, merges them into a project's
 * settings array, and writes project exports. LoadPresettingsFile joins the first half: it reads
 * the file, falls back to MakeBuiltInPresettings, and leaves the choice of which stripes change to
 * MergePresettings. ExportProjectFile builds its text in memory and passes it to SaveProjectText,
 * which turns a failed write into a message and false. The pointers returned by loading and
 * merging refer to settings held by the array, so the caller must not delete them.
 */
#include "app/doc/projectfile/presettings.h"

#include <cmath>

#include "app/doc/messages.h"
#include "app/doc/projectfile/project_text.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"

std::unique_ptr<TStripeSettings> MakeBuiltInPresettings(float wallDefaultHeight) {
    auto s = std::make_unique<TStripeSettings>(0, -1);
    s->Manufact_No = 1;
    s->System_No = 2;
    s->Wrench_Size = 19;
    // The wall height is held in metres, the base height in millimetres.
    const double yAbs = std::trunc(double(wallDefaultHeight) * 1000.0 - 1300.0);
    // A wall height of 2.5 m gives 2500 - 1300 = 1200. Converting a double outside the int32_t
    // range is undefined, so NaN, infinity and values of 2e9 or more in size become 0 instead.
    s->Y_Abs = std::isfinite(yAbs) && std::fabs(yAbs) < 2e9 ? static_cast<int32_t>(yAbs) : 0;
    s->Wall_Distance = 270;
    s->Circle_Distance = 100;
    s->Eaves_Distance = 1300;
    s->Roof_Distance = 2300;
    s->Ladder_Access_Distance = 15000;
    s->Ladder_Access_Offset = 30000;
    s->Angle_Mode = 4500;
    s->Circle_Mode = 2250;

    // Field order of the brace lists below: {3072, 1, 1} is measurement 3072, anchor grid 1,
    // priority 1. Within each list the priorities count up from 1 as the lengths get shorter.
    struct Length {
        int32_t measurement, anchorGrid, priority;
    };
    auto addLengths = [&s](char letter, std::initializer_list<Length> lengths) {
        auto kind = std::make_unique<TLengthKind>(letter);
        for (const Length& l : lengths) {
            kind->Lengths.Add(
                std::make_unique<TMeasurement>(l.measurement, l.anchorGrid, 0, l.priority));
        }
        s->LengthKinds.Add(std::move(kind));
    };
    addLengths('S', {{3072, 1, 1}, {2572, 2, 2}, {2072, 2, 3}});
    addLengths('E', {{3072, 1, 1}, {2572, 1, 2}, {2072, 1, 3}});
    addLengths('R',
               {{2572, 0, 1}, {2072, 0, 2}, {1572, 0, 3}, {1088, 0, 4}, {732, 0, 5}, {70, 0, 6}});

    // Field order of the lists below: {'U', 6, 1, 141} is kind 'U', type 6, number 1, service 141.
    struct Extension {
        char kind;
        int32_t type, number, service;
    };
    // The levels share the other TLF_Kind arguments; what differs is the level letter and the
    // extension list.
    auto addLevel = [&s](char levelKind, std::initializer_list<Extension> extensions) {
        auto kind = std::make_unique<TLF_Kind>(levelKind, 'H', 'S', 'S', 732, 2000);
        for (const Extension& e : extensions) {
            kind->Extensions.Add(std::make_unique<TExtension>(e.kind, e.type, e.number, e.service));
        }
        s->LF_Kinds.Add(std::move(kind));
    };
    addLevel('G', {{'R', 501, 1, 0},
                   {'B', 411, 1, 0},
                   {'U', 6, 1, 141},
                   {'V', 6, 1, 0},
                   {'S', 271, 1, 0},
                   {'G', 251, 1, 0},
                   {'D', 6, 1, 0},
                   {'M', 101, 1, 0}});
    addLevel('Z', {{'R', 501, 1, 0},
                   {'B', 411, 1, 0},
                   {'U', 6, 1, 141},
                   {'V', 6, 1, 0},
                   {'S', 271, 1, 0},
                   {'E', 411, 4, 0},
                   {'G', 251, 1, 0},
                   {'D', 6, 1, 0}});
    // Unlike the two levels above, this one has type 516 for 'R', no 'U' extension, and an 'N'
    // extension of its own.
    addLevel('A', {{'R', 516, 1, 0},
                   {'B', 411, 1, 0},
                   {'V', 6, 1, 0},
                   {'S', 271, 1, 0},
                   {'E', 411, 4, 0},
                   {'G', 251, 1, 0},
                   {'D', 6, 1, 0},
                   {'N', 521, 1, 0}});
    return s;
}

std::filesystem::path SystemPresettingsPath(const std::filesystem::path& programFolder,
                                            int manufactNo, int systemNo) {
    // Manufacturer 1 and system 18 give "Sys0112.tks". The export name in PresettingsExportPath is
    // decimal instead, "m1-s18.tks", so the two names are not interchangeable.
    return programFolder /
           platform::CFormat("Sys%02x%02x.tks", unsigned(manufactNo), unsigned(systemNo));
}

std::filesystem::path PresettingsExportPath(const std::filesystem::path& programFolder,
                                            const TStripeSettings* settings0) {
    const int manufactNo = settings0 ? settings0->Manufact_No : 0;
    const int systemNo = settings0 ? settings0->System_No : 0;
    return programFolder / platform::CFormat("m%d-s%02d.tks", manufactNo, systemNo);
}

std::filesystem::path ViewerExportPath(const std::filesystem::path& programFolder,
                                       std::string_view documentTitle) {
    const std::filesystem::path title(platform::NormalizeSeparators(documentTitle));
    // stem() drops just the last extension, so the title "jobs/house.v2.abc" gives "house.v2.slv".
    return programFolder / (title.stem().string() + ".slv");
}

std::unique_ptr<TStripeSettings> ReadPresettingsFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (!bytes) return nullptr;
    // Required by the reader but local, so whatever lands in it is dropped on return.
    ProjectFileTarget nothing;
    try {
        return ReadProjectText(*bytes, path.string(), nothing, true);
    } catch (const ProjectFileError&) {
        return nullptr;  // a damaged file counts as unreadable
    }
}

TStripeSettings* LoadPresettingsFile(c_StripeSettingsArray& settings,
                                     const std::filesystem::path* path, int stripe,
                                     float wallDefaultHeight) {
    std::unique_ptr<TStripeSettings> loaded;
    if (path) {
        loaded = ReadPresettingsFile(*path);
        // The message does not end the load: the built-in presettings are merged next, so the
        // project's settings change even after a failed read.
        if (!loaded) TranslatedMessageBox(208, "Error Opening File  '%s'", path->string());
    }
    if (!loaded) loaded = MakeBuiltInPresettings(wallDefaultHeight);
    return MergePresettings(settings, std::move(loaded), stripe);
}

TStripeSettings* MergePresettings(c_StripeSettingsArray& settings,
                                  std::unique_ptr<TStripeSettings> loaded, int stripe) {
    if (!loaded) return nullptr;
    if (settings.GetCount() == 0) {
        loaded->SetDefaultOptimiseArticles();
        // A settings number outside the array's range cannot be stored; the
        // project settings are number 0 whatever the file said.
        loaded->Stripe_No = 0;
        // Taken before Add, since loaded may no longer hold the settings once the array has them.
        TStripeSettings* raw = loaded.get();
        if (settings.Add(loaded)) return raw;
        return nullptr;
    }
    // A stripe number at or past GetSize() does not fail but falls through to the merge for the
    // whole project: with size 3, stripe 2 changes one stripe and stripe 3 changes them all.
    if (stripe > 0 && stripe < settings.GetSize()) {
        TStripeSettings* target = settings.GetAt(stripe);
        if (target) target->CopyScaffoldPart(*loaded);
        return target;
    }
    // Slots can be empty, so each is tested. Without settings 0 the other stripes are still
    // updated, and the null returned then does not mean that nothing changed.
    TStripeSettings* s0 = settings.GetAt(0);
    if (s0) s0->CopySystemSettings(*loaded);
    for (int i = 1; i < settings.GetSize(); ++i) {
        if (TStripeSettings* other = settings.GetAt(i)) other->CopyScaffoldPart(*loaded);
    }
    return s0;
}

bool SaveProjectText(const std::filesystem::path& path, std::string_view text) {
    try {
        platform::WriteFileAtomic(path, text);
        return true;
    } catch (const std::exception&) {
        TranslatedMessageBox(208, "Error Opening File  '%s'", path.string());
        return false;
    }
}

bool ExportProjectFile(const std::filesystem::path& path, const ProjectFileSource& source,
                       ProjectFileKind kind) {
    std::string text;
    // The whole text exists before the file is touched, so an exception thrown while building it
    // leaves an existing file as it was. Such an exception passes to the caller, as the catch in
    // SaveProjectText covers just the write.
    WriteProjectFile(text, source, kind);
    return SaveProjectText(path, text);
}
