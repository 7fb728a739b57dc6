// Compensation fields of the host's field layouts: a 0.01 m field of kind
// 'A' where a stripe end stands back from its neighbouring wall.
#include <limits>

#include "app/exchange/polling_command.h"
#include "tests/app/exchange/exchange_fixture.h"

namespace {

// An overstand of this value counts as standing back: the rows below expect a left field for it.
constexpr int32_t kUndefined = std::numeric_limits<int32_t>::min();

// Writes the first depth's columns as kind and length in whole centimetres, so 0.01 m reads "A1".
// Adding 0.5 before the cut keeps a float just under 2.57 from reading 256.
std::string Columns(const TStripe& s) {
    std::string out;
    for (const auto& c : s.Scaffold->Depths.GetAt(0)->Columns) {
        out += c->L_Kind;
        if (c->L_Kind != 'X') out += std::to_string(int(c->Length * 100 + 0.5));
        out += ' ';
    }
    return out;
}

}  // namespace

class CompensationTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // A closed rectangle of 10 by 8, 6 high. Each wall starts where the one before ends, which
        // gives wall 1 a neighbour on both sides.
        const double pts[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 8}, {10, 8, 0, 8}, {0, 8, 0, 0}};
        for (const auto& p : pts) {
            doc->m_NewWallPoints = {t_Point{p[0], p[1], 0.0}, t_Point{p[0], p[1], 6.0},
                                    t_Point{p[2], p[3], 0.0}, t_Point{p[2], p[3], 6.0}};
            ASSERT_TRUE(doc->NewWall(nullptr));
        }
        ASSERT_NE(doc->GetWall(1)->m_prevWall, nullptr);
        ASSERT_NE(doc->GetWall(1)->m_nextWall, nullptr);
    }
    // Gives stripe 1 a layout of the given fields (kind, length).
    TStripe& Layout(const std::vector<std::pair<char, float>>& fields, int32_t left,
                    int32_t right) {
        TStripe& s = *doc->GetStripe(1);
        s.Scaffold = std::make_unique<TScaffold>();
        TDepth* d = s.Scaffold->Depths.Add(std::make_unique<TDepth>());
        const auto add = [&](char kind, float length) {
            auto c = std::make_unique<TColumn>();
            c->L_Kind = kind;
            c->Length = length;
            d->Columns.Add(std::move(c));
        };
        // An 'X' stands before each field and one after the last, so n fields make 2n + 1 columns:
        // two fields give five.
        for (const auto& [kind, length] : fields) {
            add('X', 0.0f);
            add(kind, length);
        }
        add('X', 0.0f);
        s.LeftOverstand = left;
        s.RightOverstand = right;
        return s;
    }
};

TEST_F(CompensationTest, EndsStandingBackGetAField) {
    struct Case {
        std::vector<std::pair<char, float>> fields;
        int32_t left, right;
        const char* expected;
    };
    // A negative overstand adds a field at its end, while 0 or 12 adds none. A layout that already
    // starts with an 'A' field keeps it and gets no second one.
    const Case cases[] = {
        {{{'S', 2.57f}, {'S', 2.57f}}, kUndefined, 0, "X A1 X S257 X S257 X "},
        {{{'A', 0.2f}, {'S', 2.57f}}, kUndefined, 0, "X A20 X S257 X "},
        {{{'S', 2.57f}, {'S', 2.07f}, {'S', 3.07f}}, -5, -1, "X A1 X S257 X S207 X S307 X A1 X "},
        // One field: three columns, so the right end never gets one.
        {{{'S', 2.57f}}, kUndefined, kUndefined, "X A1 X S257 X "},
        {{{'S', 2.57f}, {'S', 2.07f}}, 0, 12, "X S257 X S207 X "},
    };
    for (const Case& c : cases) {
        // Layout replaces the whole scaffold, so fields added for one row do not reach the next.
        TStripe& s = Layout(c.fields, c.left, c.right);
        exchange::AddCompensationFields(*doc, 1);
        EXPECT_EQ(Columns(s), c.expected);
    }
    EXPECT_TRUE(LogHas(" Vorgänger-Wand und die Rüstbahn steht zurück: "));
    EXPECT_TRUE(LogHas(" füge rechts Ausgleichsfeld ein"));
}

TEST_F(CompensationTest, AStripeWithoutWallIsLeftAlone) {
    // With a wall, the undefined left end would get an 'A' field, so an unchanged layout is due to
    // the missing wall.
    TStripe& s = Layout({{'S', 2.57f}, {'S', 2.57f}}, kUndefined, kUndefined);
    s.Wall = nullptr;
    exchange::AddCompensationFields(*doc, 1);
    EXPECT_EQ(Columns(s), "X S257 X S257 X ");
    // Restores the link before TearDown destroys the document.
    s.Wall = doc->GetWall(1);
}
