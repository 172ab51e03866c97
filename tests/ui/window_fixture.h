#pragma once
// The main window and the navigator on the offscreen platform, with a hand-set time source.
#include "fake_dialogs.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "window_rules/app_state.h"

#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace wd::test {

class WindowTest : public ::testing::Test {
protected:
    // Tuesday 15 December 2026, noon.
    ManualTimeSource clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
    AppState state;
    FakeDialogs dialogs;
    std::unique_ptr<TScherm> scherm;
    TBladerTool* nav = nullptr;

    void SetUp() override
    {
        state.texts = SheetTexts::Dutch();
        scherm = std::make_unique<TScherm>(state, clock, dialogs);
        scherm->Clock()->stop(); // the tests tick by hand
        nav = new TBladerTool(state, clock, scherm.get());
        scherm->setNavigator(nav);
        scherm->resize(888, 600 + scherm->menuWidget()->sizeHint().height());
        scherm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scherm.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The clock must not tick into the next test.
        scherm->Clock()->stop();
        scherm.reset();
    }

    void SetView(int year, unsigned month)
    {
        state.view.ViewYear = std::uint16_t(year);
        state.view.ViewMonth = std::uint16_t(month);
    }
    int Year() const { return state.view.ViewYear; }
    unsigned Month() const { return state.view.ViewMonth; }
};

} // namespace wd::test
