/*
 * Checks three containers that a material run fills: a text and object grid, a service record and
 * the merging of per-section material lists into one summary. The first two are exercised alone on
 * stack objects. The merge tests fill sections through AddArticle, call MergeMaterialLists and
 * read the summary from the outside in: rows, then services, then stripe details. Lists hold plain
 * pointers to the fixture's articles, so those have to outlive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/model/scaffold/article.h"
#include "app/rigging/records/material_merge.h"
#include "app/rigging/records/service_data.h"
#include "app/rigging/records/string_grid.h"

namespace {

// Bounds are strict on both axes: after SetSize(2, 3) rows 0 to 1 and columns 0 to 2 exist. A read
// outside gives an empty text, while a write to row 2 or column 3 returns false and stores
// nothing.
TEST(StringGrid, SizeCellsAndClear) {
    TStringGrid<TServiceData> grid;
    grid.SetSize(0, 4);
    EXPECT_EQ(grid.Rows, 0);
    EXPECT_FALSE(grid.Contains(0, 0));
    grid.Clear();  // harmless on a grid without rows

    grid.SetSize(2, 3);
    EXPECT_EQ(grid.Rows, 2);
    EXPECT_EQ(grid.Cols, 3);
    EXPECT_EQ(grid.GetText(1, 2), "");
    EXPECT_EQ(grid.GetObject(1, 2), nullptr);
    TServiceData data(201, "qm", false);
    EXPECT_TRUE(grid.SetText(1, 2, "12.5"));
    EXPECT_TRUE(grid.SetObject(1, 2, &data));
    EXPECT_FALSE(grid.SetText(2, 0, "x"));
    EXPECT_FALSE(grid.SetObject(0, 3, &data));
    EXPECT_EQ(grid.GetText(-1, 0), "");
    EXPECT_EQ(grid.GetText(1, 2), "12.5");
    EXPECT_EQ(grid.GetObject(1, 2), &data);

    grid.SetSize(1, 1);  // a grid in use is emptied first
    EXPECT_EQ(grid.GetText(0, 0), "");
    grid.Clear();  // does not delete the cell objects (data is still alive)
    EXPECT_EQ(grid.Rows, 0);
    EXPECT_EQ(grid.Cols, 0);
    EXPECT_EQ(data.Service_No, 201);
}

TEST(ServiceData, KeepsAtMostEightCharactersOfTheCode) {
    EXPECT_EQ(TServiceData(1, "qm", true).CodeText(), "qm");
    // The cut counts the blank too: eleven characters go in and "lfm " plus four digits remain.
    EXPECT_EQ(TServiceData(1, "lfm 1234567", false).CodeText(), "lfm 1234");
    EXPECT_EQ(TServiceData(0, "", true).CodeText(), "");
}

// Articles are declared ahead of the lists, so they are destroyed after them. deck7 and deck70
// share a number text but differ in the leading key, which must keep their rows apart.
class MergeTest : public ::testing::Test {
protected:
    TSection* AddSection() { return sections.Add(std::make_unique<TSection>("s", true)); }
    TArticle post{1, "2603.200"};
    TArticle deck7{7, "3812.257"};
    TArticle deck70{70, "3812.257"};
    SectionsArray sections;
    TSection summary{"summary", true};
};

TEST_F(MergeTest, NoSectionsOrEmptyListsGiveNoRows) {
    MergeMaterialLists(summary, sections);
    EXPECT_EQ(summary.MaterialList.GetCount(), 0);
    AddSection();
    MergeMaterialLists(summary, sections);
    EXPECT_EQ(summary.MaterialList.GetCount(), 0);
}

TEST_F(MergeTest, SumsRowsServicesAndStripesInOrderOfFirstAppearance) {
    TSection* a = AddSection();
    TSection* b = AddSection();
    TSection* c = AddSection();
    a->MaterialList.AddArticle(&deck7, 2, 201, 1, 'A');
    a->MaterialList.AddArticle(&post, 3, 201, 1, 'Z');
    b->MaterialList.AddArticle(&post, 4, 305, 1, 'G');
    b->MaterialList.AddArticle(&deck70, 1, 201, 2, 'A');
    c->MaterialList.AddArticle(&post, 5, 201, 2, 'X');
    c->MaterialList.AddArticle(&post, 1, 201, 1, 'Z');

    MergeMaterialLists(summary, sections);
    const TMaterialList& list = summary.MaterialList;
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetString(0), "007 3812.257");
    EXPECT_EQ(list.GetString(1), "001 2603.200");
    EXPECT_EQ(list.GetString(2), "070 3812.257");

    const TMaterialListObject* row = list.GetObject(1);
    EXPECT_EQ(row->Article, &post);
    // 3 from a, 4 from b and 5 + 1 from c.
    EXPECT_EQ(row->Amount, 13);
    ASSERT_EQ(row->Services.GetSize(), 2);
    const TService* s201 = row->Services[0];
    EXPECT_EQ(s201->Service_No, 201);
    ASSERT_EQ(s201->Details.GetSize(), 2);
    EXPECT_EQ(s201->Details[0]->Stripe_No, 1);
    // Slots stand for the letters X, Z, G in that order. Stripe 1 gets Z twice, 3 from a and 1
    // from c, hence 4 in the middle slot.
    EXPECT_EQ(s201->Details[0]->Amount, (std::array<int32_t, 3>{0, 4, 0}));
    EXPECT_EQ(s201->Details[1]->Stripe_No, 2);
    EXPECT_EQ(s201->Details[1]->Amount, (std::array<int32_t, 3>{5, 0, 0}));
    EXPECT_EQ(row->Services[1]->Service_No, 305);
    EXPECT_EQ(row->Services[1]->Details[0]->Amount, (std::array<int32_t, 3>{0, 0, 4}));

    // The sources are unchanged.
    EXPECT_EQ(a->MaterialList.GetObject(1)->Amount, 3);
    // AddArticle already joins equal articles within one list, so c has a single row of 5 + 1
    // before any merge.
    EXPECT_EQ(c->MaterialList.GetCount(), 1);
    EXPECT_EQ(c->MaterialList.GetObject(0)->Amount, 6);
}

}  // namespace
