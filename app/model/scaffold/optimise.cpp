#include "app/model/scaffold/optimise.h"

#include <cmath>
#include <vector>

std::unique_ptr<TOptimiseArticle> TOptimiseArticle::CopyDefinition() const {
    auto copy = std::make_unique<TOptimiseArticle>(Manufact_No, Article_ID);
    copy->Optimization_Kind = Optimization_Kind;
    copy->Height = Height;
    return copy;
}

void OptArticlesArray::CopyTo(OptArticlesArray& target) const {
    if (&target == this) return;  // clearing the target first would lose the source
    target.Clear();
    for (const auto& article : *this) {
        if (article) target.Add(article->CopyDefinition());
    }
}

void TOptimiseHeight::SetArticles(const OptArticlesArray& source) {
    if (&source != &Articles) {
        Articles.Clear();
        for (const auto& article : source) {
            if (!article) continue;
            const char kind = article->Optimization_Kind;
            // Compared as 32-bit reals: a piece of 0.1 m is too short to take part.
            if ((kind == '+' || kind == '*' || kind == 'A') && article->Height > 0.1f) {
                Articles.Add(article->CopyDefinition());
            }
        }
    }
    KindsUsed = -1;
    Found = false;
}

void TOptimiseHeight::Reset() {
    for (const auto& article : Articles) {
        if (!article) continue;
        article->count = 0;
        article->used = 0;
    }
    KindsUsed = -1;
    Height = 0.0f;
    Found = false;
}

namespace {

// Whole pieces of height h that fit into rest (0 for degenerate heights).
int32_t Pieces(float rest, float h) {
    if (!(h > 0.0f)) return 0;
    const float q = rest / h;
    if (!(q > 0.0f)) return 0;
    if (q >= 2147483647.0f) return 2147483647;
    return static_cast<int32_t>(q);
}

float Product(int32_t count, float h) {
    return static_cast<float>(count) * h;
}

}  // namespace

// Tries up to four rounds: the first article's count, lowered by one per
// round, completed by up to three further kinds.  A candidate count that the
// search abandons is set back to 0 at once, so that the counts left at the
// end are exactly the pieces of the split found.
void TOptimiseHeight::Calculate(float height) {
    std::vector<TOptimiseArticle*> a;
    for (const auto& article : Articles) {
        if (!article) continue;
        article->count = 0;
        a.push_back(article.get());
    }
    const int n = static_cast<int>(a.size());
    const float H = height;
    float rest = H;
    Height = H;
    KindsUsed = -1;
    Found = false;
    const auto open = [&rest] { return static_cast<double>(rest) > kTolerance; };

    if (n > 0) {
        int32_t& c0 = a[0]->count;
        const float h0 = a[0]->Height;
        c0 = Pieces(H, h0);
        for (int round = 1;;) {
            rest = H - Product(c0, h0);
            for (int i = 1; i < n && open(); ++i) {
                int32_t& ci = a[i]->count;
                const float hi = a[i]->Height;
                rest = H - Product(c0, h0);
                ci = Pieces(rest, hi);
                if (ci > 0) {
                    for (int j = 1; j < n && open(); ++j) {
                        if (j == i) continue;
                        int32_t& cj = a[j]->count;
                        const float hj = a[j]->Height;
                        rest = H - Product(c0, h0) - Product(ci, hi);
                        cj = Pieces(rest, hj);
                        if (cj > 0) {
                            for (int k = 1; k < n && open(); ++k) {
                                if (k == i || k == j) continue;
                                int32_t& ck = a[k]->count;
                                const float hk = a[k]->Height;
                                rest = H - Product(c0, h0) - Product(ci, hi) - Product(cj, hj);
                                ck = Pieces(rest, hk);
                                if (ck > 0) rest = rest - Product(ck, hk);
                                if (open()) ck = 0;
                            }
                        }
                        if (open()) {
                            const bool leave = cj < 1;
                            cj = 0;
                            if (leave) break;
                        }
                    }
                }
                if (open()) {
                    const bool leave = ci < 1;
                    ci = 0;
                    if (leave) break;
                }
            }
            if (open()) {
                if (c0 < 1) break;
                c0 -= 1;
            }
            if (!open() || ++round > 4) break;
        }
    }
    Rest = rest;

    double total = 0.0;
    int kinds = 0;
    for (const TOptimiseArticle* article : a) {
        total += static_cast<double>(Product(article->count, article->Height));
        kinds += article->count > 0;
    }
    if (static_cast<double>(rest) < kTolerance && std::fabs(H - total) < kTolerance) {
        KindsUsed = kinds;
        Found = kinds > 0;
        return;
    }
    // No split: leave no counts behind for FindAvailable to hand out.
    for (TOptimiseArticle* article : a) article->count = 0;
}

TOptimiseArticle* TOptimiseHeight::FindAvailable(float height) const {
    for (auto it = Articles.rbegin(); it != Articles.rend(); ++it) {
        TOptimiseArticle* article = it->get();
        if (!article || article->count <= article->used) continue;
        if (height == 0.0f || article->Height == height) return article;
    }
    return nullptr;
}
