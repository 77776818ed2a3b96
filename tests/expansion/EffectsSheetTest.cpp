#include "EffectsSheet.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

int pixelsUnlike(const QImage& sheet, QRect cell, QColor background)
{
    int count = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            count += sheet.pixel(x, y) != background.rgba();
    return count;
}

} // namespace

TEST(EffectsSheet, EveryEffectDrawsAndMoves)
{
    const QImage sheet = effects_sheet::draw();
    ASSERT_TRUE(sheet.save(QStringLiteral(ZV_EFFECTS_SHEET_PATH)));
    for (bool dark : {false, true}) {
        for (int e = 0; e < int(effects_sheet::effects.size()); ++e) {
            SCOPED_TRACE(rawValue(effects_sheet::effects[size_t(e)]).toStdString() + (dark ? " dark" : ""));
            // From t 0.3 on every effect shows something; at 0.1 the typewriter has typed nothing yet.
            for (int m = 1; m < int(effects_sheet::moments.size()); ++m)
                EXPECT_GT(pixelsUnlike(sheet, effects_sheet::cell(e, m, dark), effects_sheet::background(dark)), 100)
                    << "t " << effects_sheet::moments[size_t(m)];
            const auto early = sheet.copy(effects_sheet::cell(e, 0, dark));
            const auto late = sheet.copy(effects_sheet::cell(e, 4, dark));
            EXPECT_NE(early, late);
        }
    }
}
