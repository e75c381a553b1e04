#pragma once

#include "device/SerialLink.h"
#include "device/Session.h"
#include "zrsim/Simulator.h"

#include <gtest/gtest.h>

// An instrument session of its own on the simulated instrument behind port 1, and no window.
class SimulatorSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isOpen());
        kzr::device::SerialLink::setPortOverride(1, sim.devicePath());
        session.link().setPortNumber(1);
        ASSERT_TRUE(session.link().open(QString()));
    }
    void TearDown() override { kzr::device::SerialLink::setPortOverride(1, QString()); }

    zrsim::Simulator sim;
    kzr::device::InstrumentSession session;
};
