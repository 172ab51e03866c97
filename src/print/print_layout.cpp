#include "print_layout.h"

#include "sheet/sheet.h"

namespace wd {

PrintMargins ComputeMargins(std::int32_t pw0, std::int32_t ph0)
{
    PrintMargins m;
    m.LandscapeMarginX = Round(pw0 * (10.0 / 297.0));
    m.LandscapeMarginY = Round(ph0 * (1.0 / 42.0));
    m.PortraitMarginX = Round(pw0 * (1.0 / 21.0));
    m.PortraitMarginY = Round(ph0 * (5.0 / 297.0));
    return m;
}

PageOrientation LayoutOrientation(int layout)
{
    return layout == 1 || layout == 4 || layout == 7 ? PageOrientation::Landscape : PageOrientation::Portrait;
}

int LayoutSheetCount(int layout)
{
    switch (layout) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    case 6:
    case 7: return 12;
    default: return 0;
    }
}

PageLayout ComputeLayout(int layout, const PrintMargins& m, std::int32_t pw, std::int32_t ph)
{
    PageLayout p;
    p.Layout = layout;
    p.Orientation = LayoutOrientation(layout);
    const bool land = p.Orientation == PageOrientation::Landscape;
    const std::int32_t mx = land ? m.LandscapeMarginX : m.PortraitMarginX;
    const std::int32_t my = land ? m.LandscapeMarginY : m.PortraitMarginY;
    switch (layout) {
    case 1:
        p.SheetWidth = pw - 2 * mx;
        p.SheetHeight = ph - 2 * my;
        break;
    case 2:
    case 3:
        p.SheetWidth = pw - 2 * mx;
        p.SheetHeight = Round(ph * (94.0 / 99.0)) / 2;
        p.Down = layout == 3 ? 2 : 1;
        p.Memo = layout == 2;
        break;
    case 4:
        p.SheetWidth = Round(pw * (89.0 / 99.0)) / 2;
        p.SheetHeight = Round(ph * (6.0 / 7.0)) / 2;
        p.Across = 2;
        p.Down = 2;
        break;
    case 5:
        p.SheetWidth = Round(pw * (6.0 / 7.0)) / 2;
        p.SheetHeight = Round(ph * (272.0 / 297.0)) / 4;
        p.Across = 2;
        p.Down = 4;
        break;
    case 6:
        p.SheetWidth = Round(pw * (6.0 / 7.0)) / 2;
        p.SheetHeight = Round(ph * (262.0 / 297.0)) / 6;
        p.Across = 2;
        p.Down = 6;
        break;
    case 7:
        p.SheetWidth = Round(pw * (28.0 / 33.0)) / 3;
        p.SheetHeight = Round(ph * (6.0 / 7.0)) / 4;
        p.Across = 3;
        p.Down = 4;
        break;
    default: p.Across = p.Down = 0; return p;
    }
    // Row by row from the top, left to right within a row; each step is a sheet plus a margin.
    int offset = 0;
    for (int row = 0; row < p.Down; ++row) {
        for (int col = 0; col < p.Across; ++col) {
            SheetPlace s;
            s.OriginX = mx + col * (p.SheetWidth + mx);
            s.OriginY = my + row * (p.SheetHeight + my);
            s.SeparatorLine = row > 0;
            s.CreditLine = row == p.Down - 1 && col == p.Across - 1;
            s.MonthOffset = offset++;
            p.Sheets.push_back(s);
        }
    }
    return p;
}

PageLayout PlanPage(int layout, std::int32_t portraitWidth, std::int32_t portraitHeight, PageOrientation start)
{
    const bool startLand = start == PageOrientation::Landscape;
    const PrintMargins m
        = startLand ? ComputeMargins(portraitHeight, portraitWidth) : ComputeMargins(portraitWidth, portraitHeight);
    const bool land = LayoutOrientation(layout) == PageOrientation::Landscape;
    return land ? ComputeLayout(layout, m, portraitHeight, portraitWidth)
                : ComputeLayout(layout, m, portraitWidth, portraitHeight);
}

} // namespace wd
