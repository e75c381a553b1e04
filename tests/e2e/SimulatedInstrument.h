#pragma once

#include "ProgramFolder.h"
#include "device/SerialLink.h"
#include "ui/Settings.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

// The program's folder with the simulated instrument behind port 1.
class SimulatedInstrumentTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        kzr::device::SerialLink::setPortOverride(1, sim.devicePath());
    }

    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        kzr::device::SerialLink::setPortOverride(1, QString());
    }

    // CONNECT of the settings window on port 1.
    void connectInstrument()
    {
        FrmSettings->ensureBuilt();
        FrmSettings->ComButtons->button(0)->setChecked(true);
        FrmSettings->ConnectbtnClick();
        ASSERT_TRUE(FrmSettings->RS->isOpen());
    }

    zrsim::Simulator sim;
};

// The window that says what an exchange with the instrument waits for; null when none is shown.
inline QDialog *ShownWaitNotice()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "WaitNotice" && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

inline QString NoticeText(QDialog *notice)
{
    return notice->findChild<QLabel *>("WaitText")->text();
}
