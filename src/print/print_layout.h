#pragma once
// Where the sheets of a printed page go: margins and the seven layouts, from the page size alone.
#include <cstdint>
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

PrintMargins ComputeMargins(std::int32_t pageWidth0, std::int32_t pageHeight0);

// One sheet of a page, in drawing order.
struct SheetPlace {
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    bool SeparatorLine = false; // another sheet lies above it
    bool CreditLine = false;    // the last sheet of the page
    int MonthOffset = 0;        // months after the first sheet's month
    friend bool operator==(const SheetPlace&, const SheetPlace&) = default;
};

struct PageLayout {
    int Layout = 0; // 1..7
    PageOrientation Orientation = PageOrientation::Portrait;
    int Across = 1;
    int Down = 1;
    bool Memo = false; // layout 2: the sheet is drawn in memo mode
    std::int32_t SheetWidth = 0;
    std::int32_t SheetHeight = 0;
    std::vector<SheetPlace> Sheets;
};

// The orientation a layout (1..7) prints in.
PageOrientation LayoutOrientation(int layout);
// Number of sheets (months) a layout puts on its page.
int LayoutSheetCount(int layout);

// The page of a layout, given the margins and the page size (printable area, device pixels)
// after the layout's orientation has been set. Layouts outside 1..7 give no sheets.
PageLayout ComputeLayout(int layout, const PrintMargins& margins, std::int32_t pageWidth, std::int32_t pageHeight);

// The same for a printer whose printable area is portraitWidth x portraitHeight in portrait
// (swapped in landscape) and which stands in startOrientation when the job begins.
PageLayout PlanPage(int layout, std::int32_t portraitWidth, std::int32_t portraitHeight,
                    PageOrientation startOrientation);

} // namespace wd
