/*
 * Turns a page size and a layout number into margins and sheet places in device pixels.
 * ComputeMargins comes first, on the page size at the start of the job; ComputeLayout then
 * combines those margins with the size measured after the page was turned. Places come out in
 * drawing order.
 */
#include "print_layout.h"

#include "sheet/sheet.h"

namespace wd {

PrintMargins ComputeMargins(std::int32_t pw0, std::int32_t ph0)
{
    PrintMargins m;
    m.LandscapeMarginX = Round(pw0 * LandscapeMarginXShare);
    m.LandscapeMarginY = Round(ph0 * LandscapeMarginYShare);
    m.PortraitMarginX = Round(pw0 * PortraitMarginXShare);
    m.PortraitMarginY = Round(ph0 * PortraitMarginYShare);
    return m;
}

PageLayout ComputeLayout(int layout, const PrintMargins& m, std::int32_t pw, std::int32_t ph)
{
    PageLayout p;
    const LayoutFacts* facts = LayoutOf(layout);
    if (!facts) {
        // PageLayout starts at one by one, so an unknown number must clear both counts to agree
        // with its empty Sheets.
        p.Across = p.Down = 0;
        return p;
    }
    const LayoutFacts& f = *facts;
    p.Orientation = f.orientation;
    p.Across = f.across;
    p.Down = f.down;
    const bool land = p.Orientation == PageOrientation::Landscape;
    const std::int32_t mx = land ? m.LandscapeMarginX : m.PortraitMarginX;
    const std::int32_t my = land ? m.LandscapeMarginY : m.PortraitMarginY;
    p.SheetWidth = f.widthShare == 0 ? pw - 2 * mx : Round(pw * f.widthShare) / f.across;
    // heightParts divides the height, not down: layout 2 has one row but two parts, so a page 990
    // high gives its sheet 940 / 2 = 470.
    p.SheetHeight = f.heightShare == 0 ? ph - 2 * my : Round(ph * f.heightShare) / f.heightParts;
    // Row by row from the top, left to right within a row; each step is a sheet plus a margin.
    for (int row = 0; row < p.Down; ++row) {
        for (int col = 0; col < p.Across; ++col) {
            SheetPlace s;
            s.OriginX = mx + col * (p.SheetWidth + mx);
            s.OriginY = my + row * (p.SheetHeight + my);
            s.SeparatorLine = row > 0;
            s.CreditLine = row == p.Down - 1 && col == p.Across - 1;
            p.Sheets.push_back(s);
        }
    }
    return p;
}

} // namespace wd
