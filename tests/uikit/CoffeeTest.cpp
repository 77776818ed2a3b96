#include "uikit/CoffeeMug.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zv;

namespace {

// The path's points in order, with the closing line of each closed figure.
std::vector<QPointF> points(const QPainterPath& path)
{
    std::vector<QPointF> list;
    for (int i = 0; i < path.elementCount(); ++i)
        list.push_back(path.elementAt(i));
    return list;
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

TEST(CoffeeMug, OutlinePassesTheGridPointsInOrder)
{
    const std::vector<QPointF> p = points(CoffeeMug::path(QRectF(0, 0, 24, 24)));
    // Cup: 3 points, 24 arc segments, 1 point, 24 arc segments, closing point; handle: 2 + 24 + 1; heart: 2 + 24 +
    // 24 + closing point.
    ASSERT_EQ(p.size(), size_t(3 + 24 + 1 + 24 + 1 + 2 + 24 + 1 + 2 + 24 + 24 + 1));
    struct Mark
    {
        size_t index;
        QPointF point;
    };
    const double r = std::hypot(2.1, 1.4) / 2;
    const Mark marks[] = {
        {0, {4.5, 8}},       {1, {15.5, 8}},     {2, {15.5, 14}},   {26, {10.5, 19}},  {27, {9.5, 19}},
        {51, {4.5, 14}},     {52, {4.5, 8}},     {53, {15.5, 9.5}}, {54, {16.8, 9.5}}, {66, {19.2, 11.9}},
        {78, {16.8, 14.3}},  {79, {15.2, 14.3}}, {80, {10, 15.6}},  {81, {7.9, 13.6}}, {105, {10, 12.2}},
        {129, {12.1, 13.6}}, {130, {10, 15.6}},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.index);
        EXPECT_NEAR(p[m.index].x(), m.point.x(), 1e-9);
        EXPECT_NEAR(p[m.index].y(), m.point.y(), 1e-9);
    }
    // The first heart lobe is a half circle around (8.95, 12.9).
    for (size_t i = 82; i <= 105; ++i)
        EXPECT_NEAR(std::hypot(p[i].x() - 8.95, p[i].y() - 12.9), r, 1e-9);
}

TEST(CoffeeMug, GridUnitIsTheSmallerSideOverTwentyFourFromTheOrigin)
{
    struct Case
    {
        QRectF rect;
        QPointF rimStart;
        QPointF rimEnd;
    };
    const Case cases[] = {
        {QRectF(0, 0, 48, 24), {4.5, 8}, {15.5, 8}},
        {QRectF(10, 20, 48, 48), {19, 36}, {41, 36}},
        {QRectF(0, 0, 16, 16), {3, 16.0 / 3}, {31.0 / 3, 16.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.width() * 1000 + c.rect.height());
        const std::vector<QPointF> p = points(CoffeeMug::path(c.rect));
        EXPECT_TRUE(near(p[0], c.rimStart));
        EXPECT_TRUE(near(p[1], c.rimEnd));
    }
}
