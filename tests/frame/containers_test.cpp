#include <gtest/gtest.h>

#include "zel/frame/MArray.h"
#include "zel/frame/MHashMap.h"
#include "zel/frame/MList.h"

TEST(MArray, GrowsByHalfTheCapacity) {
    zel::MArray<int> a;
    a.Add(1);
    EXPECT_EQ(a.GetCapacity(), 1);
    a.Add(2);
    EXPECT_EQ(a.GetCapacity(), 2);
    a.Add(3);
    EXPECT_EQ(a.GetCapacity(), 3);
    a.Add(4);
    EXPECT_EQ(a.GetCapacity(), 4);
    a.Add(5);
    EXPECT_EQ(a.GetCapacity(), 6);
    EXPECT_EQ(a.GetCount(), 5);
}

TEST(MHashMap, NegativeKeyLandsInBinZeroAndRehashAt39) {
    zel::MHashMap<int, int> m;
    EXPECT_EQ(zel::HashKey(-1), 4294967295u);
    for (int i = 0; i < 38; ++i) m.SetAt(i, i);
    EXPECT_EQ(m.GetBinCount(), 17u);
    m.SetAt(38, 38);
    EXPECT_EQ(m.GetBinCount(), 53u);
}

TEST(MList, NodesAreReused) {
    zel::MList<int> l;
    l.AddTail(1);
    auto* second = l.AddTail(2);
    l.RemoveNode(second);
    EXPECT_EQ(l.AddTail(3), second);
}
