#pragma once
// Where the sheets of a printed page go: margins and the seven layouts, from the page size alone.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wd {

enum class PageOrientation { Portrait, Landscape };

// Worked out once per job from the page as the printer reports it when the job starts.
struct PrintMargins {
    std::int32_t LandscapeMarginX = 0;
    std::int32_t LandscapeMarginY = 0;
    std::int32_t PortraitMarginX = 0;
    std::int32_t PortraitMarginY = 0;
    friend bool operator==(const PrintMargins&, const PrintMargins&) = default;
};

// The margins as shares of the page's width and height as the printer reports them when the
// job starts, whichever orientation the layout then turns the page to.
inline constexpr double LandscapeMarginXShare = 10.0 / 297.0;
inline constexpr double LandscapeMarginYShare = 1.0 / 42.0;
inline constexpr double PortraitMarginXShare = 1.0 / 21.0;
inline constexpr double PortraitMarginYShare = 5.0 / 297.0;

PrintMargins ComputeMargins(std::int32_t pageWidth0, std::int32_t pageHeight0);

// What sets one of the seven layouts apart. The job, the print dialog and the command line all
// read them from Layouts below.
struct LayoutFacts {
    PageOrientation orientation;
    int across; // sheets side by side
    int down;   // rows of sheets; the months run row by row, left to right
    // The width of a row of sheets as a share of the page width, split evenly across; 0: the
    // page less its two margins, for the one sheet of a row.
    double widthShare;
    // The same for the height, split into heightParts rows (more than `down` when the sheet
    // takes only part of the page, as the memo sheet's half page does).
    double heightShare;
    int heightParts;
    bool memo;                     // drawn in memo mode (MemoSheetMode), with room to write
    bool credit;                   // the credit line is set with the page, before its one sheet is placed
    std::string_view label;        // what the command line's help calls it
    std::string_view dialogSuffix; // after its months in the print dialog

    constexpr int Sheets() const { return across * down; }
};

// clang-format off
inline constexpr std::array<LayoutFacts, 7> Layouts{{
    // orientation                across down  width          height          parts memo   credit
    {PageOrientation::Landscape,  1,     1,    0,             0,              1,    false, true,
     "een maand (liggend)", ""},
    {PageOrientation::Portrait,   1,     1,    0,             94.0 / 99.0,    2,    true,  true,
     "een maand met memo-ruimte", " met memo-ruimte"},
    {PageOrientation::Portrait,   1,     2,    0,             94.0 / 99.0,    2,    false, false,
     "twee maanden", ""},
    {PageOrientation::Landscape,  2,     2,    89.0 / 99.0,   6.0 / 7.0,      2,    false, false,
     "vier maanden (liggend)", ""},
    {PageOrientation::Portrait,   2,     4,    6.0 / 7.0,     272.0 / 297.0,  4,    false, false,
     "acht maanden", ""},
    {PageOrientation::Portrait,   2,     6,    6.0 / 7.0,     262.0 / 297.0,  6,    false, false,
     "twaalf maanden staand", " staand afgedrukt"},
    {PageOrientation::Landscape,  3,     4,    28.0 / 33.0,   6.0 / 7.0,      4,    false, false,
     "twaalf maanden liggend", " liggend afgedrukt"},
}};
// clang-format on

// The facts of layout 1..7; nullptr for any other number.
constexpr const LayoutFacts* LayoutOf(int layout)
{
    return layout >= 1 && layout <= int(Layouts.size()) ? &Layouts[std::size_t(layout - 1)] : nullptr;
}

// One sheet of a page, in drawing order.
struct SheetPlace {
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    bool SeparatorLine = false; // another sheet lies above it
    bool CreditLine = false;    // the last sheet of the page
    friend bool operator==(const SheetPlace&, const SheetPlace&) = default;
};

struct PageLayout {
    PageOrientation Orientation = PageOrientation::Portrait;
    int Across = 1;
    int Down = 1;
    std::int32_t SheetWidth = 0;
    std::int32_t SheetHeight = 0;
    std::vector<SheetPlace> Sheets;
};

// The page of a layout, given the margins and the page size (printable area, device pixels)
// after the layout's orientation has been set. Layouts outside 1..7 give no sheets.
PageLayout ComputeLayout(int layout, const PrintMargins& margins, std::int32_t pageWidth, std::int32_t pageHeight);

} // namespace wd
