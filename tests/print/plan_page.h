#pragma once
// The page of a layout for a printer whose printable area is portraitWidth x portraitHeight in
// portrait (swapped in landscape) and which stands in startOrientation when the job begins: the
// planning the print job does, in one call for the tests.
#include "print/print_layout.h"

namespace wd::test {

inline PageLayout PlanPage(int layout, std::int32_t portraitWidth, std::int32_t portraitHeight, PageOrientation start)
{
    const bool startLand = start == PageOrientation::Landscape;
    const PrintMargins m
        = startLand ? ComputeMargins(portraitHeight, portraitWidth) : ComputeMargins(portraitWidth, portraitHeight);
    const LayoutFacts* facts = LayoutOf(layout);
    const bool land = facts && facts->orientation == PageOrientation::Landscape;
    return land ? ComputeLayout(layout, m, portraitHeight, portraitWidth)
                : ComputeLayout(layout, m, portraitWidth, portraitHeight);
}

} // namespace wd::test
