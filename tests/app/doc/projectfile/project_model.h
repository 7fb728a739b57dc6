// A project held the way the document holds it, with the source and target
// views the project-file writer and reader take.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/doc/projectfile/project_file.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "projectfile_test_support.h"

namespace pftest {

struct Stripe {
    StripeEnds ends;
    std::unique_ptr<TScaffold> scaffold;
};

// Owns all the data that the two views point into, so it must outlive them and stay in place while
// they are used.
struct Project {
    TProject header;
    std::string country = "US";
    std::string languageName = "$";
    std::int32_t weeks = 4;
    float factor = 1.0f;
    bool modular = false;
    // The reader looks up the country code here to set languageName; a code that is not listed
    // gives "?".
    TLanguageArray languages{{"US", "$"}, {"DE", "\xE2\x82\xAC"}, {"UK", "\xC2\xA3"}};
    VectorWallStore walls;
    c_StripeSettingsArray settings;
    std::map<int, Stripe> stripes;  // by number
    // One past the highest stripe number, not the number of stripes: stripe 2 alone makes it 3.
    int stripeSlots = 0;
    SectionsArray erections;
    SectionsArray dismantlements;
    bool scaffoldKept = false;
    TArticleList articles;
    TConstructionList constructions;

    // Numbers, flags and the wall order are taken at the time of the call, so later changes need a
    // new view. Lists and callbacks refer to the live project.
    ProjectFileSource Source() const {
        ProjectFileSource s;
        s.project = &header;
        s.countryCode = country;
        s.basicAvailabilityWeeks = weeks;
        s.erectionFactor = factor;
        s.modularFrameOptimization = modular;
        s.walls = walls.InOrder();
        s.stripeSettings = &settings;
        s.stripeSlots = stripeSlots;
        // A number without a stripe gives no value, which the writer can tell from a stripe whose
        // ends are all zero.
        s.stripeEnds = [this](int n) -> std::optional<StripeEnds> {
            const auto it = stripes.find(n);
            if (it == stripes.end()) return std::nullopt;
            return it->second.ends;
        };
        s.stripeScaffold = [this](int n) -> const TScaffold* {
            const auto it = stripes.find(n);
            return it == stripes.end() ? nullptr : it->second.scaffold.get();
        };
        s.erections = &erections;
        s.dismantlements = &dismantlements;
        s.scaffoldKept = scaffoldKept;
        s.articles = &articles;
        s.constructions = &constructions;
        return s;
    }

    // Each field is a pointer into this project, so values land here as they are read and remain
    // if the reader throws halfway.
    ProjectFileTarget Target() {
        ProjectFileTarget t;
        t.project = &header;
        t.countryCode = &country;
        t.languageName = &languageName;
        t.basicAvailabilityWeeks = &weeks;
        t.erectionFactor = &factor;
        t.modularFrameOptimization = &modular;
        t.languages = &languages;
        t.walls = &walls;
        t.stripeSettings = &settings;
        t.erections = &erections;
        t.dismantlements = &dismantlements;
        t.articles = &articles;
        t.constructions = &constructions;
        return t;
    }

    // After reading, as the document does: every settings object with a
    // parked scaffold hands it to its stripe, and the stripes take the ends
    // that were read.
    void BuildStripesFromSettings() {
        // Run once per read: scaffolds are moved out of the settings, so a second call would clear
        // the stripes and find nothing to refill them with.
        stripes.clear();
        stripeSlots = 0;
        for (TStripeSettings* s : settings.Elements()) {
            // Settings 0 are the project-wide ones and have no stripe.
            if (s->Stripe_No == 0) continue;
            Stripe& stripe = stripes[s->Stripe_No];
            if (s->OverstandsRead) {
                stripe.ends = {s->LeftOverstand, s->RightOverstand, s->LeftLocked, s->RightLocked};
            }
            stripe.scaffold = std::move(s->ParkedScaffold);
            // Only ever switched on here; a flag that was already set stays set even if no
            // scaffold was read.
            if (stripe.scaffold) scaffoldKept = true;
            // The last element decides, which relies on Elements() going through the numbers in
            // rising order.
            stripeSlots = s->Stripe_No + 1;
        }
    }

    std::string Write(ProjectFileKind kind = ProjectFileKind::Project) const {
        std::string out;
        WriteProjectFile(out, Source(), kind);
        return out;
    }
};

// Reads `text` into `project` in project mode; the errors reported.
inline std::vector<std::string> ReadInto(Project& project, const std::string& text,
                                         bool presettings = false,
                                         std::unique_ptr<TStripeSettings>* result = nullptr) {
    // The reader reads the first token itself.
    RecordingLexic fresh(text);
    ProjectFileTarget target = project.Target();
    auto settings = ReadProjectFile(fresh, target, presettings);
    // Replaces whatever the caller held, also with null when no settings are returned. If the
    // reader throws, this line is not reached and the old object stays.
    if (result) *result = std::move(settings);
    return fresh.errors;
}

}  // namespace pftest
