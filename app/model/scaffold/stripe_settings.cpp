/*
 * Looks up and copies the presettings of a stripe. The two settings copies assign the plain values
 * and then rebuild the kind lists through the list copiers, which in turn use the deep-copying
 * constructors, so source and target share no kind, length or extension. Both leave the target's
 * stripe, wall and layer numbers, staircases and parked scaffold alone.
 */
#include "app/model/scaffold/stripe_settings.h"

#include "app/model/scaffold/article.h"
#include "app/model/scaffold/model_log.h"

// Empty slots are dropped, so a length may sit at a lower index in the copy than in the source;
// the relative order stays.
TLengthKind::TLengthKind(const TLengthKind& other) : LengthKind(other.LengthKind) {
    for (const auto& length : other.Lengths) {
        if (length) Lengths.Add(std::make_unique<TMeasurement>(*length));
    }
}

TLF_Kind::TLF_Kind(const TLF_Kind& other)
    : Width(other.Width),
      Height(other.Height),
      LevelKind(other.LevelKind),
      FieldKind(other.FieldKind),
      W_Kind(other.W_Kind),
      H_Kind(other.H_Kind) {
    for (const auto& extension : other.Extensions) {
        if (extension) Extensions.Add(std::make_unique<TExtension>(*extension));
    }
}

TExtension* TLF_Kind::FindExtension(char extKind) const {
    // Runs backwards so that an extension appended later overrides an earlier one of the same
    // kind. The comparison is exact: 'U' does not find 'u'.
    for (auto it = Extensions.rbegin(); it != Extensions.rend(); ++it) {
        if (*it && (*it)->Ext_Kind == extKind) return it->get();
    }
    return nullptr;
}

TStripeSettings::TStripeSettings(int32_t number, int32_t layer)
    : Stripe_No(number), Wall_No(number), Layer_No(layer) {}

// Staircases, length kinds, level/field kinds, optimise articles, then the
// parked scaffold, each array from its last element.
TStripeSettings::~TStripeSettings() {
    // The explicit order matters: left to themselves, members are destroyed in reverse order of
    // declaration, which would delete the parked scaffold first and the staircases last.
    Staircases.Clear();
    LengthKinds.Clear();
    LF_Kinds.Clear();
    OptimiseArticles.Clear();
    ParkedScaffold.reset();
}

TLF_Kind* TStripeSettings::FindLFKind(char levelKind, char fieldKind) const {
    for (auto it = LF_Kinds.rbegin(); it != LF_Kinds.rend(); ++it) {
        const TLF_Kind* kind = it->get();
        // Both kinds must match. With 'A'/'H' entries at positions 0 and 3, the one at 3 is
        // returned.
        if (kind && kind->LevelKind == levelKind && kind->FieldKind == fieldKind) {
            return it->get();
        }
    }
    return nullptr;
}

TLengthKind* TStripeSettings::FindLengthKind(char lengthKind) const {
    for (auto it = LengthKinds.rbegin(); it != LengthKinds.rend(); ++it) {
        if (*it && (*it)->LengthKind == lengthKind) return it->get();
    }
    return nullptr;
}

TOptimiseArticle* TStripeSettings::FindOptimiseArticle(const TArticle& article) const {
    // Unlike the kind lookups this runs forwards, so the earliest of several equal entries is
    // returned.
    for (const auto& entry : OptimiseArticles) {
        if (entry && entry->Manufact_No == article.Manufact_No &&
            entry->Article_ID == article.Article_ID) {
            return entry.get();
        }
    }
    return nullptr;
}

// Copying onto one's own list is a no-op: clearing the target first would
// destroy the source.
void TStripeSettings::CopyLengthKinds(LengthKindsArray& target) const {
    if (&target == &LengthKinds) return;
    target.Clear();
    for (const auto& kind : LengthKinds) {
        if (kind) target.Add(std::make_unique<TLengthKind>(*kind));
    }
}

void TStripeSettings::CopyLFKinds(LFKindsArray& target) const {
    if (&target == &LF_Kinds) return;
    target.Clear();
    for (const auto& kind : LF_Kinds) {
        if (kind) target.Add(std::make_unique<TLF_Kind>(*kind));
    }
}

void TStripeSettings::CopyOptimiseArticlesTo(OptArticlesArray& target) const {
    OptimiseArticles.CopyTo(target);
}

void TStripeSettings::CopySystemSettings(const TStripeSettings& source) {
    if (&source == this) return;
    Manufact_No = source.Manufact_No;
    System_No = source.System_No;
    Wrench_Size = source.Wrench_Size;
    System_ui = source.System_ui;
    ModelLog("A System_ui (" + System_ui + ", " + source.System_ui + ")");
    SystemValues = source.SystemValues;
    Y_Abs = source.Y_Abs;
    Wall_Distance = source.Wall_Distance;
    Circle_Distance = source.Circle_Distance;
    Eaves_Distance = source.Eaves_Distance;
    Roof_Distance = source.Roof_Distance;
    Ladder_Access_Distance = source.Ladder_Access_Distance;
    Ladder_Access_Offset = source.Ladder_Access_Offset;
    Angle_Mode = source.Angle_Mode;
    Circle_Mode = source.Circle_Mode;
    // The kinds held so far are deleted here, so pointers obtained earlier from FindLengthKind or
    // FindLFKind on these settings must not be used afterwards.
    source.CopyLengthKinds(LengthKinds);
    source.CopyLFKinds(LF_Kinds);
    // The number tested is the target's, not the source's: stripe 3 copying from the project's
    // settings keeps its own optimise articles.
    if (Stripe_No == 0) source.CopyOptimiseArticlesTo(OptimiseArticles);
}

// Narrower than CopySystemSettings: Y_Abs, the wall, circle, eaves and roof distances and both
// modes keep their values, and the optimise articles stay even for number 0.
void TStripeSettings::CopyScaffoldPart(const TStripeSettings& source) {
    if (&source == this) return;
    Manufact_No = source.Manufact_No;
    System_No = source.System_No;
    Wrench_Size = source.Wrench_Size;
    System_ui = source.System_ui;
    ModelLog("B System_ui (" + source.System_ui + ", " + System_ui + ")");
    SystemValues = source.SystemValues;
    Ladder_Access_Distance = source.Ladder_Access_Distance;
    Ladder_Access_Offset = source.Ladder_Access_Offset;
    source.CopyLengthKinds(LengthKinds);
    source.CopyLFKinds(LF_Kinds);
}

void TStripeSettings::SetDefaultOptimiseArticles() {
    // A list with entries is left whole; the defaults are not merged into it.
    if (!OptimiseArticles.IsEmpty()) return;
    struct Default {
        const char* id;
        char kind;
        float height;
    };
    // In each row the last three digits of the id are a hundred times the height: "2603.250" goes
    // with 2.5.
    static constexpr Default kDefaults[] = {
        {"2603.400", '+', 4.0f}, {"2603.300", '+', 3.0f}, {"2603.250", ' ', 2.5f},
        {"2603.200", '*', 2.0f}, {"2603.150", '+', 1.5f}, {"2603.100", ' ', 1.0f},
        {"2604.050", '-', 0.5f},
    };
    for (const Default& d : kDefaults) {
        auto article = std::make_unique<TOptimiseArticle>(1, d.id);
        // The fields are filled in before the move, because afterwards the local pointer is null.
        article->Optimization_Kind = d.kind;
        article->Height = d.height;
        OptimiseArticles.Add(std::move(article));
    }
}
