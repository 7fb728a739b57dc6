/*
 * Replaces stacked posts with other lengths of the same total height and books the change as
 * counts on the levels. OptimiseModularPosts sets up one height optimiser per side and passes both
 * to a ColumnOptimiser, which climbs the levels of one column after another. On each level Collect
 * adds the replaceable posts to a run per side, Solve splits a run that has come to its end, and
 * Rewrite books old posts as negative and new pieces as positive delta articles. These steps share
 * the runs and the optimisers, which are set back after a solved run and after each column.
 */
#include "app/costing/post_optimisation.h"

#include <array>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/model/scaffold/optimise.h"
#include "app/model/scaffold/scaffold_grid.h"

namespace costing_posts {

// The article of a construction position, or null (logged) when the
// article list lacks it.
TArticle* PositionArticle(const CVELMDoc& doc, const TArticlePosition& position) {
    TArticle* article = doc.m_Articles.Lookup(position.Name);
    if (article == nullptr)
        LogPrintf("   ModFraOpt: Artikel %s fehlt in der Artikelliste", position.Name);
    return article;
}

// The post line of a position: 0 (outer) when it lies exactly in the
// plane of the scaffold's front, else 1 (inner).  -0.0 counts as 0.
int SideOf(const TArticlePosition& position) {
    return position.Z_Rel == 0.0f ? 0 : 1;
}

// The optimise article of a frame post that may be replaced ('*' or '-').
const TOptimiseArticle* ReplaceableArticle(const TStripeSettings& presettings,
                                           const TArticle& article) {
    // Collect and RemovePosts both ask this function, so the posts that are measured are the same
    // ones that are taken away later. Changing the accepted kinds here changes both steps
    // together.
    const TOptimiseArticle* o = presettings.FindOptimiseArticle(article);
    if (o == nullptr) return nullptr;
    return o->Optimization_Kind == '*' || o->Optimization_Kind == '-' ? o : nullptr;
}

// Calls f(component, construction) for every frame component of the main
// field on a level whose construction is known.
template <class F>
void ForEachFrame(const CVELMDoc& doc, const TColumn& column, const TLevel& level, F f) {
    for (const auto& component : level.Components) {
        if (!component || component->Ext_Kind != 'R' || component->Field_Kind != 'H') continue;
        const int index = doc.m_Constructions.FindForComponent(column, level, *component);
        // A component without a known construction yields null here and is passed over, so f can
        // rely on a valid reference.
        if (const TConstruction* construction = doc.m_Constructions.GetAt(index)) f(*construction);
    }
}

// The delta article of a level for an article and a side; side 1 entries
// carry the level's width so that the two sides stay apart.
TDeltaArticle* DeltaFor(TLevel& level, TArticle* article, int side) {
    TDeltaArticle* delta = level.FindOrAddDeltaArticle(article, side);
    if (side == 1) delta->width = level.Width;
    return delta;
}

// The stack of posts gathered on one side of a column. The level indexes first and last are both
// inclusive, and they mean something only once a post has been collected.
struct SideRun {
    float start = 0.0f;  // bottom of the run; the base height while none is collected
    float end = 0.0f;    // top of the posts collected so far
    int first = 0;
    int last = 0;
    // True when the post last collected on the current level is as high as the level itself. The
    // stack may then go on in the next level, so Solve leaves the run open.
    bool frameComplete = false;
    float current = 0.0f;  // top of the pieces placed during a rewrite
};

// Handles one column at a time and is reused for the next. The constructor arguments are held by
// reference, so they must outlive the object.
class ColumnOptimiser {
public:
    ColumnOptimiser(CVELMDoc& doc, const TStripeSettings& presettings, TScaffold& scaffold,
                    std::array<TOptimiseHeight, 2>& optimisers, const std::string& pattern)
        : doc_(doc),
          presettings_(presettings),
          scaffold_(scaffold),
          optimisers_(optimisers),
          pattern_(pattern) {}

    // Climbs the column once from the bottom. A run is closed on the first level where its side
    // has no replaceable post, or where the post differs in height from the level.
    void Run(TColumn& column, int columnIndex) {
        LogPrintf("\n Col[ %d ] Len %c = %.3f, ", columnIndex, 'X', column.Length);
        const float base = scaffold_.Y_Abs;
        float top = base;
        // Start and end at the base height mark both runs as empty.
        for (SideRun& run : runs_) run = SideRun{base, base};
        const int count = column.Levels.GetSize();
        int lo = 0;
        int hi = count - 1;
        if (pattern_ == "--A") LimitBand(column, lo, hi);

        for (int j = 0; j < count; ++j) {
            TLevel* level = column.Levels.GetAt(j);
            if (level == nullptr) continue;
            // The level's own rise is added before Collect runs, because Collect takes top as the
            // upper edge of this level.
            top += level->Y_Rel;
            for (const auto& delta : level->DeltaArticles) {
                if (!delta) continue;
                // Old entries are zeroed rather than removed, and the material lists skip a count
                // of 0. Clearing level by level is enough: Rewrite touches levels up to j at most,
                // so nothing it has booked is wiped later in the climb.
                delta->count = 0;
                delta->used = 0;
                delta->value = 0.0f;
                delta->width = 0.0f;
            }
            // Set back on each level, so a level without a post on a side leaves the flag false
            // and lets Solve close that side's run.
            for (SideRun& run : runs_) run.frameComplete = false;
            LogPrintf("   Lev[ %d ]  Level_Kind %c   Height %.3f", j, level->Level_Kind, top);
            // Outside the band nothing is collected, but Solve still runs. A run that was open at
            // the band's upper end is therefore closed on the next level above it.
            if (j >= lo && j <= hi) Collect(column, *level, j, top, base);
            Solve();
            const bool found0 = optimisers_[0].Found;
            const bool found1 = optimisers_[1].Found;
            // Without a solution the run is kept, and posts of higher levels are added to it
            // before the next attempt.
            if (!found0 && !found1) continue;
            Rewrite(column, found0, found1);
            for (int s = 0; s < 2; ++s) {
                // Only a solved side starts anew. The other side may still have an open run, which
                // must survive.
                if (!optimisers_[static_cast<std::size_t>(s)].Found) continue;
                optimisers_[static_cast<std::size_t>(s)].Reset();
                runs_[static_cast<std::size_t>(s)].start = base;
                runs_[static_cast<std::size_t>(s)].end = base;
            }
        }
        // Nothing is carried into the next column.
        for (TOptimiseHeight& o : optimisers_) o.Reset();
    }

private:
    // With the pattern "--A" only a band of levels takes part: walking down
    // from the top, an 'A' level marks its upper end and the first 'Z' or
    // 'G' level its lower end.
    void LimitBand(const TColumn& column, int& lo, int& hi) const {
        // For levels 0 to 3 of kinds G, Z, Z, A the walk sets hi to 3 at the 'A' and lo to 2 at
        // the first 'Z', then stops. With several 'A' levels above that point the lowest one wins.
        // If no such kind occurs, the limits stay at the whole column.
        for (int j = hi; j >= 0; --j) {
            const TLevel* level = column.Levels.GetAt(j);
            if (level == nullptr) continue;
            LogPrintf("   Lev[ %d ]  Level_Kind %c  (Sonderoptimierung)", j, level->Level_Kind);
            if (level->Level_Kind == 'A') hi = j;
            if (level->Level_Kind == 'Z' || level->Level_Kind == 'G') {
                lo = j;
                break;
            }
        }
        LogPrintf("   Sonderoptimierung:  begrenze auf Level %d bis %d\n", lo, hi);
    }

    // Adds the replaceable posts of one level to the runs of their sides; the parameter top must
    // already include this level.
    void Collect(const TColumn& column, const TLevel& level, int j, float top, float base) {
        ForEachFrame(doc_, column, level, [&](const TConstruction& construction) {
            for (const TArticlePosition& position : construction.ArticlePosition) {
                const TArticle* article = PositionArticle(doc_, position);
                if (article == nullptr) continue;
                const TOptimiseArticle* o = ReplaceableArticle(presettings_, *article);
                if (o == nullptr) continue;
                SideRun& run = runs_[static_cast<std::size_t>(SideOf(position))];
                // The first post of a run fixes its bottom at the lower edge of the level. With
                // top at 4.0 and a level 2.0 high the run starts at 2.0, and a post of 2.0 moves
                // its end to 4.0.
                if (run.start == base) {
                    run.first = j;
                    run.end = top - level.Height;
                    run.start = run.end;
                }
                run.end += o->Height;
                run.last = j;
                // This is an exact comparison. A 2.0 post in a 2.0 level keeps the run open, while
                // a 1.0 post in the same level lets Solve close it.
                run.frameComplete = level.Height == o->Height;
            }
        });
    }

    void Solve() {
        for (int s = 0; s < 2; ++s) {
            SideRun& run = runs_[static_cast<std::size_t>(s)];
            // An empty run has end equal to start and is skipped here, so the optimiser is asked
            // for positive heights only.
            if (run.frameComplete || !(run.end > run.start)) continue;
            TOptimiseHeight& o = optimisers_[static_cast<std::size_t>(s)];
            // The same optimiser may already have tried a shorter stretch of this run on a lower
            // level, so it is set back before the new height is given.
            o.Reset();
            o.Calculate(run.end - run.start);
            LogPrintf(
                "  Optimiere (%d):  von[%d]  Height = %.3f  bis[%d]  Height = %.3f  gesamte zu "
                "optimierende Höhe = %.3f",
                s, run.first, run.start, run.last, run.end, run.end - run.start);
        }
    }

    // Books the solutions of one or both sides. The loop covers the levels of both runs together,
    // and each side then takes part only within its own first and last level.
    void Rewrite(TColumn& column, bool found0, bool found1) {
        int from = 0;
        int to = -1;
        float bandStart = 0.0f;
        if (found0) {
            from = runs_[0].first;
            to = runs_[0].last;
            runs_[0].current = runs_[0].start;
            bandStart = runs_[0].start;
            LogPrintf(">>> Lösung AUSSEN mit %d verschiedenen Artikeln.  Lev %d .. %d",
                      optimisers_[0].KindsUsed, from, to);
        }
        if (found1) {
            // The band begins at the lower of the two runs and ends at the higher one. With the
            // outer run on levels 2 to 4 and the inner on 1 to 3 it covers 1 to 4, and its height
            // starts at the bottom of the inner run.
            if (!found0 || runs_[1].first < from) {
                from = runs_[1].first;
                bandStart = runs_[1].start;
            }
            runs_[1].current = runs_[1].start;
            if (!found0 || runs_[1].last > to) to = runs_[1].last;
            LogPrintf(">>> Lösung INNEN mit %d verschiedenen Artikeln.  Lev %d .. %d",
                      optimisers_[1].KindsUsed, from, to);
        }
        float bandTop = bandStart;
        for (int m = from; m <= to; ++m) {
            TLevel* level = column.Levels.GetAt(m);
            if (level == nullptr) continue;
            // Must rise on levels where just one side is active too, or the other side would later
            // be measured against a height that is too low.
            bandTop += level->Y_Rel;
            for (int s = 0; s < 2; ++s) {
                const SideRun& run = runs_[static_cast<std::size_t>(s)];
                TOptimiseHeight& o = optimisers_[static_cast<std::size_t>(s)];
                if (!o.Found || m < run.first || m > run.last) continue;
                // When the split uses the same article again on this level and side, the minus one
                // from here and the plus one from AddPieces meet in one delta article and cancel
                // out.
                RemovePosts(column, *level, s);
                AddPieces(*level, s, bandTop);
            }
        }
    }

    void RemovePosts(const TColumn& column, TLevel& level, int side) {
        ForEachFrame(doc_, column, level, [&](const TConstruction& construction) {
            for (const TArticlePosition& position : construction.ArticlePosition) {
                if (SideOf(position) != side) continue;
                TArticle* article = PositionArticle(doc_, position);
                if (article == nullptr || ReplaceableArticle(presettings_, *article) == nullptr)
                    continue;
                DeltaFor(level, article, side)->count -= 1;
            }
        });
    }

    // Places the pieces of the split that end within this level's band.
    void AddPieces(TLevel& level, int side, float bandTop) {
        TOptimiseHeight& o = optimisers_[static_cast<std::size_t>(side)];
        SideRun& run = runs_[static_cast<std::size_t>(side)];
        // Taken before the loop because KindsUsed falls whenever a kind is used up. It also limits
        // how many pieces one level can receive.
        const int n = o.KindsUsed;
        for (int k = 0; k < n; ++k) {
            if (!(run.current < bandTop)) continue;
            TOptimiseArticle* piece = o.FindAvailable(0.0f);
            // A piece is booked on the level in which it ends, with a tolerance below 0.001. From
            // 0.0 a 3.0 piece does not fit under a band top of 2.0, so it waits for the next level
            // with its top at 4.0.
            if (piece == nullptr || !(run.current + piece->Height - bandTop < 0.001f)) continue;
            const std::string key = TArticle::MakeKey(piece->Manufact_No, piece->Article_ID);
            TArticle* article = doc_.m_Articles.Lookup(key);
            if (article == nullptr) {
                // Name, weight, time and price follow when the articles are read.
                article = doc_.m_Articles.Add(
                    std::make_unique<TArticle>(piece->Manufact_No, piece->Article_ID));
            }
            TDeltaArticle* delta = DeltaFor(level, article, side);
            delta->count += 1;
            run.current += piece->Height;
            // The distance from the level's top to the piece's top. For the 3.0 piece under 4.0
            // this is -1.0.
            delta->value = run.current - bandTop;
            piece->used += 1;
            // KindsUsed thereby counts the kinds that still have pieces to place.
            if (piece->used == piece->count) o.KindsUsed -= 1;
        }
    }

    CVELMDoc& doc_;
    const TStripeSettings& presettings_;
    TScaffold& scaffold_;
    std::array<TOptimiseHeight, 2>& optimisers_;
    const std::string& pattern_;
    std::array<SideRun, 2> runs_{};
};

}  // namespace costing_posts

void OptimiseModularPosts(CVELMDoc& doc, int index) {
    std::array<TOptimiseHeight, 2> optimisers;
    TStripe* stripe = doc.GetStripe(index);
    TScaffold* scaffold = stripe != nullptr ? stripe->Scaffold.get() : nullptr;
    const TStripeSettings* presettings = doc.GetStripeSettings(0);

    // Characters 0 to 2 hold the kind of the articles 1.0, 2.0 and 3.0 high; a dot means there is
    // none. The pattern "--A" thus says that the two shorter articles are '-' and the 3.0 one is
    // 'A', which switches on LimitBand.
    std::string pattern = "...";
    if (presettings != nullptr) {
        for (const auto& article : presettings->OptimiseArticles) {
            if (!article) continue;
            const float h = article->Height;
            if (h == 1.0f || h == 2.0f || h == 3.0f)
                pattern[static_cast<std::size_t>(h) - 1] = article->Optimization_Kind;
            LogPrintf(
                "   ModFraOpt: %d.%s|   optimize %c  Height %.3f =%d  optimiereNurAbschluss? %s",
                article->Manufact_No, article->Article_ID, article->Optimization_Kind, h,
                static_cast<int>(h), pattern);
        }
    }
    // The articles are logged before this test, so the log shows them even for a stripe without a
    // scaffold.
    if (scaffold == nullptr || presettings == nullptr ||
        presettings->OptimiseArticles.GetSize() == 0)
        return;

    optimisers[0].SetArticles(presettings->OptimiseArticles);
    optimisers[1].SetArticles(presettings->OptimiseArticles);
    optimisers[0].Label = "AUSSEN";
    optimisers[1].Label = "INNEN ";

    costing_posts::ColumnOptimiser optimiser(doc, *presettings, *scaffold, optimisers, pattern);
    for (const auto& depth : scaffold->Depths) {
        if (!depth) continue;
        // Set for each depth, including those that have no column of kind 'X'.
        depth->Marker = kUndefinedDepthMarker;
        for (int c = 0; c < depth->Columns.GetSize(); ++c) {
            TColumn* column = depth->Columns.GetAt(c);
            if (column == nullptr || column->L_Kind != 'X') continue;
            optimiser.Run(*column, c);
        }
    }
}
