#pragma once

// The control channel of zrsim: one text command per line, to make the simulated instrument
// send lines or misbehave on request.

#include <QString>

namespace zrsim {

class Simulator;

// The commands and their arguments, one per line.
QString ControlHelp();

// Runs one command; returns what to print (lines ending in '\n', possibly nothing). Sets
// *quit on "quit". Errors are reported in the returned text beginning "error:".
QString RunControl(Simulator &sim, const QString &line, bool *quit);

// The stored books, ISO entries and identity fields, in plain units.
QString StatusText(const Simulator &sim);

} // namespace zrsim
