// STRIPE elements: attributes, the settings tree (distances, end offsets,
// length kinds, anchor value, section lifts, level/field kinds with their
// extensions), field layouts, options and the costing lift.
#include <limits>

#include "app/model/scaffold/section.h"
#include "tests/app/exchange/exchange_fixture.h"

namespace {

struct Ext {
    char kind;
    int32_t typ, no, service;
    bool operator==(const Ext&) const = default;
};

std::vector<Ext> ExtensionsOf(const TLF_Kind* k) {
    std::vector<Ext> out;
    if (k == nullptr) return out;
    for (const auto& e : k->Extensions)
        out.push_back({e->Ext_Kind, e->Ext_Typ, e->Ext_No, e->Service_No});
    return out;
}

std::string ColumnText(const TStripe& s) {
    std::string out;
    const TDepth* d = s.Scaffold ? s.Scaffold->Depths.GetAt(0) : nullptr;
    if (d == nullptr) return out;
    for (const auto& c : d->Columns) {
        out += c->L_Kind;
        if (c->L_Kind != 'X') out += std::to_string(int(c->Length * 100 + 0.5));
        out += ' ';
    }
    return out;
}

std::vector<int32_t> SectionLifts(const CVELMDoc& d) {
    std::vector<int32_t> out;
    for (const SectionsArray* list : {&d.m_Erections, &d.m_Dismantlements})
        for (const auto& s : *list) out.push_back(s->Lift_No);
    return out;
}

}  // namespace

TEST_F(ExchangeTest, StripeAttributesAndDistances) {
    ImportFixture("stripes.xml");
    const TStripeSettings* s = doc->GetStripeSettings(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Manufact_No, 12);
    EXPECT_EQ(s->System_No, 3);
    EXPECT_EQ(s->Wrench_Size, 22);
    EXPECT_EQ(s->System_ui, "Alu & Stahl");
    EXPECT_EQ(s->Wall_No, 1);
    EXPECT_EQ(s->Wall_Distance, 300);
    // Two L3 items under "!1A2": the text that does not read keeps the eaves
    // distance, and the top is lowered once per item from 0.
    EXPECT_EQ(s->Eaves_Distance, 300);
    EXPECT_EQ(s->Y_Abs, -600);
    EXPECT_EQ(s->Roof_Distance, 1500);
    ASSERT_EQ(s->Staircases.GetSize(), 2);
    EXPECT_EQ(s->Ladder_Access_Distance, 1200);
    // End offsets: the stripe's overstands, read by the document's loading.
    EXPECT_EQ(s->LeftOverstand, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s->RightOverstand, 699);
    EXPECT_EQ(s->Circle_Distance, 119);
    EXPECT_EQ(s->Circle_Mode, 8900);
    // Everything not in the tree is the project presettings' (distances too).
    const TStripeSettings* project = doc->GetStripeSettings(0);
    EXPECT_EQ(s->Angle_Mode, project->Angle_Mode);
    EXPECT_EQ(s->Ladder_Access_Offset, project->Ladder_Access_Offset);

    // Length kinds: S with the chosen lengths that carry both values, R; an
    // id shorter than three characters makes no kind.
    ASSERT_EQ(s->LengthKinds.GetSize(), 2);
    const TLengthKind* k = s->LengthKinds[0];
    EXPECT_EQ(k->LengthKind, 'S');
    ASSERT_EQ(k->Lengths.GetSize(), 2);
    EXPECT_EQ(k->Lengths[0]->Measurement, 3072);
    EXPECT_EQ(k->Lengths[0]->Anchor_Grid, 1);
    EXPECT_EQ(k->Lengths[0]->Priority, 1);
    EXPECT_EQ(k->Lengths[1]->Measurement, 1572);
    EXPECT_EQ(k->Lengths[1]->Anchor_Grid, 2);
    EXPECT_EQ(k->Lengths[1]->Priority, 2);
    EXPECT_EQ(k->Lengths[1]->Service_No, 0);
    EXPECT_EQ(s->LengthKinds[1]->LengthKind, 'R');
}

TEST_F(ExchangeTest, StripesWithoutWallOrNumberAndSystemNumbers) {
    ImportFixture("stripes.xml");
    EXPECT_EQ(doc->GetStripeSettings(9), nullptr);
    // "12" alone and "0.3" keep the presettings' system.
    for (int n : {2, 3}) {
        const TStripeSettings* s = doc->GetStripeSettings(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->Manufact_No, 1) << n;
        EXPECT_EQ(s->System_No, 2) << n;
    }
    // "2Lx" empties the length kinds even when it adds none.
    EXPECT_EQ(doc->GetStripeSettings(3)->LengthKinds.GetSize(), 0);
    // Options and costing: "True" is not "true"; LIFT_NO " 3" gives 3 and
    // the later text of letters leaves it; the rigging target is untouched.
    EXPECT_FALSE(doc->ModularFrameOptimization);
    EXPECT_EQ(doc->m_nImportedLiftNo, 3);
    EXPECT_EQ(doc->m_nRigSelection, 0);
}

TEST_F(ExchangeTest, FieldLayoutsAndSecondStripesOfAWall) {
    doc->ModularFrameOptimization = true;
    ImportFixture("stripes.xml");
    // Wall 2: a layout of three fields; the wall gives up its scaffold flag
    // (the document's loading sets it again), so its second STRIPE is not read.
    const TStripe* layout = doc->m_ImportedStripes.GetAt(2);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(ColumnText(*layout), "X E257 X S307 X S100 X ");
    EXPECT_EQ(doc->GetWall(2)->m_scaffold, 0);

    // Wall 3: FIELDS without a valid FIELD leaves the flag as it was; the
    // second STRIPE's settings find their slot taken, yet its sections lift
    // and its layout count.
    const TStripe* second = doc->m_ImportedStripes.GetAt(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ColumnText(*second), "X S207 X ");
    EXPECT_EQ(doc->GetWall(3)->m_scaffold, 0);
    EXPECT_EQ(SectionLifts(*doc), (std::vector<int32_t>{5, 5}));
    EXPECT_TRUE(LogHas("Wand 3 hat schon Einstellungen"));
    // "S_OPTIMIZE" True (not "true") switched the caller's flag off.
    EXPECT_FALSE(doc->ModularFrameOptimization);
}

TEST_F(ExchangeTest, ALayoutWithoutFieldsKeepsTheScaffoldFlag) {
    Import(R"(<CORVANE>
      <WALL Name="1"><VERTEX X="0" Y="0" Z="6"/><VERTEX X="10" Y="0" Z="6"/>
        <VERTEX X="10" Y="0" Z="0"/><VERTEX X="0" Y="0" Z="0"/></WALL>
      <STRIPE Related_Wall="1" Stripe_No="1"><FIELDS><FIELD Kind="S"/></FIELDS></STRIPE>
      <STRIPE Related_Wall="1" Stripe_No="1"><FIELDS><FIELD Length="2.57"/></FIELDS></STRIPE>
    </CORVANE>)");
    // The second STRIPE still reaches the wall (its flag is on) and brings
    // the layout; its settings belong to no array and are freed.
    EXPECT_EQ(doc->m_StripeSettings.GetCount(), 2);
    ASSERT_NE(doc->m_ImportedStripes.GetAt(1), nullptr);
    EXPECT_EQ(ColumnText(*doc->m_ImportedStripes.GetAt(1)), "X S257 X ");
}

TEST_F(ExchangeTest, ExtensionKindsAndTheirCopies) {
    ImportFixture("extensions.xml");
    const TStripeSettings* s = doc->GetStripeSettings(1);
    ASSERT_NE(s, nullptr);
    // A "3x" item before "*2BS" sees the anchor value 0.
    const TLF_Kind* ai = s->FindLFKind('A', 'I');
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->Height, 1500);
    EXPECT_EQ(ai->H_Kind, 'D');
    EXPECT_EQ(ai->W_Kind, 'S');
    EXPECT_EQ(ai->Width, 0);
    EXPECT_EQ(s->Circle_Distance, -10);

    // (Z, H): width kind 'S' takes the anchor value 732 (the chosen "*2BS"
    // item without "anchorGrid" did not count); an 'A' extension, its 'F'
    // copy by "AF" 0; type 0 adds nothing.
    const TLF_Kind* zh = s->FindLFKind('Z', 'H');
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(zh->Height, 2000);
    EXPECT_EQ(zh->H_Kind, 'S');
    EXPECT_EQ(zh->Width, 732);
    EXPECT_EQ(
        ExtensionsOf(zh),
        (std::vector<Ext>{{'A', 20, 2, 7}, {'F', 20, 2, 7}, {'U', 6, 1, 141}, {'E', 411, 4, 0}}));
    // (A, H): its own 'B', the 'E' of the "*3T" item, and the copies of
    // 'A' and 'F' with the types raised by 5 ("AH" value 5).
    EXPECT_EQ(
        ExtensionsOf(s->FindLFKind('A', 'H')),
        (std::vector<Ext>{{'B', 411, 1, 0}, {'E', 411, 4, 0}, {'A', 25, 2, 7}, {'F', 25, 2, 7}}));
    // (G, H): what it lacks of 'A', 'F', 'U', 'V' from (Z, H); a "value" of
    // a kind of width kind 'K' is its width.
    const TLF_Kind* gh = s->FindLFKind('G', 'H');
    EXPECT_EQ(ExtensionsOf(gh),
              (std::vector<Ext>{{'U', 9, 9, 9}, {'A', 20, 2, 7}, {'F', 20, 2, 7}}));
    EXPECT_EQ(gh->W_Kind, 'K');
    EXPECT_EQ(gh->Width, 444);
    // Kinds of unknown level ids or field letters are not made.
    EXPECT_EQ(s->FindLFKind('Z', 'X'), nullptr);
}

TEST_F(ExchangeTest, AnAHItemWithoutValueKeepsTheSetting) {
    // Without a chosen value the "AH" item does not set anything, so the
    // top level gets no copies.
    Import(R"(<CORVANE>
      <WALL Name="1"><VERTEX X="0" Y="0" Z="6"/><VERTEX X="10" Y="0" Z="6"/>
        <VERTEX X="10" Y="0" Z="0"/><VERTEX X="0" Y="0" Z="0"/></WALL>
      <STRIPE Related_Wall="1" Stripe_No="1"><SETTINGS><TREE><ITEM id="3x" text="">
        <ITEM id="*3Z" text=""><ITEM id="z" text="" checked="1"><ITEM id="3ZH" text="">
          <ITEM id="3ZH_A" text="">
            <ITEM id="a" text="" checked="1"><USERDATA name="Ext_Type">20</USERDATA>
              <USERDATA name="Ext_No">1</USERDATA><USERDATA name="Service_No">0</USERDATA></ITEM>
            <ITEM id="3ZH_AAH" text="" checked="0"><ITEM id="v" text="" checked="0">
              <USERDATA name="value">5</USERDATA></ITEM></ITEM>
          </ITEM></ITEM></ITEM></ITEM>
        <ITEM id="*3G" text=""><ITEM id="g" text="" checked="1"><ITEM id="3GH" text=""/></ITEM></ITEM>
      </ITEM></TREE></SETTINGS></STRIPE>
    </CORVANE>)");
    const TStripeSettings* s = doc->GetStripeSettings(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ExtensionsOf(s->FindLFKind('A', 'H')), std::vector<Ext>{});
    EXPECT_EQ(ExtensionsOf(s->FindLFKind('G', 'H')), (std::vector<Ext>{{'A', 20, 1, 0}}));
}

TEST_F(ExchangeTest, SectionLiftsNeedAChosenItemWithBothValues) {
    const std::vector<int32_t> before = SectionLifts(*doc);
    ASSERT_EQ(before.size(), 2u);
    Import(R"(<CORVANE>
      <WALL Name="1"><VERTEX X="0" Y="0" Z="6"/><VERTEX X="10" Y="0" Z="6"/>
        <VERTEX X="10" Y="0" Z="0"/><VERTEX X="0" Y="0" Z="0"/></WALL>
      <STRIPE Related_Wall="1" Stripe_No="1"><SETTINGS><TREE>
        <ITEM id="*4A" text=""><ITEM id="l" text="" checked="1"><USERDATA name="value">4</USERDATA></ITEM>
          <ITEM id="m" text="" checked="0"><USERDATA name="value">6</USERDATA><USERDATA name="anchorGrid">1</USERDATA></ITEM></ITEM>
      </TREE></SETTINGS></STRIPE>
    </CORVANE>)");
    EXPECT_EQ(SectionLifts(*doc), before);
}
