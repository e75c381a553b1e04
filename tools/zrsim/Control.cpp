/*
 * Turns one control-console line into simulator calls: send* commands put measurement, density,
 * ADC, patch, sample, screen or raw lines on the pty, switches and delays change how replies are
 * delivered, and drop or reopen replace the pty. RunControl splits the line into words, checks the
 * arguments and returns the text to print: empty on success, "error: " with the trimmed line when
 * input is bad, and a message for reopen, status and help. quit only sets *quit. StatusText reads
 * the identity, the calibration table, the filled book places and the non-empty ISO entries back
 * from the simulator and prints them at their scales.
 */
#include "zrsim/Control.h"

#include "zrsim/Simulator.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace zrsim {

namespace {

// Numbers from the words; false when a word is missing or not a number.
template <typename T, typename Convert>
bool numbers(const QStringList &words, int first, int count, T *out, Convert convert)
{
    // Too few words fail before any conversion; on a bad word, out may already hold the earlier
    // values.
    if (words.size() < first + count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = convert(words[first + i], &ok);
        if (!ok)
            return false;
    }
    return true;
}

bool toDoubles(const QStringList &words, int first, int count, double *out)
{
    return numbers(words, first, count, out,
                   [](const QString &w, bool *ok) { return w.toDouble(ok); });
}

bool toInts(const QStringList &words, int first, int count, int *out)
{
    return numbers(words, first, count, out,
                   [](const QString &w, bool *ok) { return w.toInt(ok); });
}

// "on" or "off" in *on; false for anything else.
bool toSwitch(const QStringList &words, bool *on)
{
    // Fails when the word is missing or is anything but exactly "on" or "off".
    if (words.size() < 2 || (words[1] != u"on" && words[1] != u"off"))
        return false;
    *on = words[1] == u"on";
    return true;
}

QString date(quint16 word)
{
    // The word packs the years since 2010 into bits 9 to 15, the month into bits 5 to 8 and the
    // day into bits 0 to 4.
    return QStringLiteral("%1/%2/%3").arg((word >> 9) + 2010).arg((word >> 5) & 15).arg(word & 31);
}

double signedWord(quint16 v, double scale)
{
    // Reads the word as signed before scaling; for example, FFF1 with scale 10 gives -1.5.
    return qint16(v) / scale;
}

// A stored name or description: the bytes the instrument keeps, in the code page they were
// sent in.
QByteArray codePageText(const QByteArray &bytes)
{
    // Decodes the stored bytes as windows-1252 and re-encodes them as UTF-8, so that asprintf's %s
    // prints them on the console.
    QStringDecoder decoder("windows-1252");
    return QString(decoder.decode(bytes)).toUtf8();
}

} // namespace

QString ControlHelp()
{
    return QStringLiteral(
        "measure L a b C M Y K [ref] [dE]  send a measurement line (ref: two characters)\n"
        "density C M Y K [channel]         send a density line, channel C, M, Y or K marks it\n"
        "adc R O G C B X Y Z               send an ADC line of eight whole readings\n"
        "patch L a b                       send the ADC line of the patch's raw readings\n"
        "sample L a b [ref]                send the measurement line the instrument computes for\n"
        "                                  the patch with its stored calibration table; ref, a\n"
        "                                  book place (A0), gives the colour difference\n"
        "seed N                            seed the sensor's noise (the same seed, the same\n"
        "                                  readings)\n"
        "screen                            send a screen dump\n"
        "raw TEXT                          send TEXT followed by CR LF\n"
        "silent on|off                     answer no command at all\n"
        "slow MS                           wait MS milliseconds before each reply (0: off)\n"
        "split on|off [MS]                 write each line in two blocks, MS (30) apart\n"
        "noise on|off                      put bytes 0, 27 and 255 into each line\n"
        "drop                              close the pty: the link disappears\n"
        "reopen                            make a new pty and print its path\n"
        "status                            print the stored books, ISO entries and calibration\n"
        "                                  table\n"
        "help                              print this text\n"
        "quit                              end (so does the end of the input)\n");
}

QString RunControl(Simulator &sim, const QString &line, bool *quit)
{
    // Skipping empty parts keeps repeated spaces from shifting the word positions.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &cmd = words[0];
    const QString bad = QStringLiteral("error: %1\n").arg(line.trimmed());
    bool on = false;
    // Words 1 to 7 are L a b C M Y K; the call passes them in sendMeasurement's C M Y K L a b
    // order.
    if (cmd == u"measure") {
        double v[7];
        if (!toDoubles(words, 1, 7, v))
            return bad;
        double dE = 0;
        // A dE is read only when there is a ninth word, and it defaults to 0; the reference
        // defaults to A0 and is passed as given.
        if (words.size() > 9 && !toDoubles(words, 9, 1, &dE))
            return bad;
        const QByteArray ref = words.size() > 8 ? words[8].toLatin1() : QByteArray("A0");
        sim.sendMeasurement(v[3], v[4], v[5], v[6], v[0], v[1], v[2], ref, dE);
    } else if (cmd == u"density") {
        double v[4];
        if (!toDoubles(words, 1, 4, v))
            return bad;
        const QString channel = words.value(5);
        // The channel is optional; if present it must be a single C, M, Y or K, and a missing one
        // is sent as 0.
        if (channel.size() > 1 ||
            (channel.size() == 1 && !QStringLiteral("CMYK").contains(channel)))
            return bad;
        sim.sendDensity(v[0], v[1], v[2], v[3], channel.isEmpty() ? 0 : channel[0].toLatin1());
    } else if (cmd == u"adc") {
        std::array<int, 8> v{};
        if (!toInts(words, 1, 8, v.data()))
            return bad;
        sim.sendAdc(v);
    } else if (cmd == u"patch" || cmd == u"sample") {
        double v[3];
        if (!toDoubles(words, 1, 3, v) ||
            !std::all_of(v, v + 3, [](double x) { return std::isfinite(x); }) ||
            (cmd == u"patch" && words.size() > 4))
            return bad;
        const Lab patch{v[0], v[1], v[2]};
        if (cmd == u"patch")
            sim.sendPatchReadings(patch);
        else
            sim.sendSample(patch, words.size() > 4 ? words[4].toLatin1() : QByteArray("A0"));
    } else if (cmd == u"seed") {
        bool ok = false;
        const quint32 seed = words.value(1).toUInt(&ok);
        if (!ok)
            return bad;
        sim.setSensorSeed(seed);
    } else if (cmd == u"screen") {
        sim.sendScreenDump();
    } else if (cmd == u"raw") {
        // Sends what follows the first four characters ("raw ") of the trimmed line, as Latin-1,
        // with CR LF appended.
        sim.sendRaw(line.trimmed().mid(4).toLatin1() + "\r\n");
    } else if (cmd == u"silent" && toSwitch(words, &on)) {
        sim.setSilent(on);
    } else if (cmd == u"slow") {
        int ms = 0;
        if (!toInts(words, 1, 1, &ms))
            return bad;
        sim.setSlowMs(ms);
    } else if (cmd == u"split" && toSwitch(words, &on)) {
        // The gap between the two blocks defaults to 30 ms when no MS word is given.
        int ms = 30;
        if (words.size() > 2 && !toInts(words, 2, 1, &ms))
            return bad;
        sim.setSplit(on, ms);
    } else if (cmd == u"noise" && toSwitch(words, &on)) {
        sim.setNoise(on);
    } else if (cmd == u"drop") {
        sim.drop();
    } else if (cmd == u"reopen") {
        if (!sim.reopen())
            return QStringLiteral("error: no pseudo-terminal\n");
        // Prints the new path, since reopen makes a new pty.
        return QStringLiteral("zrsim: device %1\n").arg(sim.devicePath());
    } else if (cmd == u"status") {
        return StatusText(sim);
    } else if (cmd == u"help") {
        return ControlHelp();
    } else if (cmd == u"quit") {
        *quit = true;
    } else {
        return bad;
    }
    return {};
}

QString StatusText(const Simulator &sim)
{
    // The serial is printed in decimal, the type word as four upper-case hex digits and the two
    // dates unpacked.
    QString text = QStringLiteral("device %1, serial %2, type %3, production %4, calibration "
                                  "%5\n")
                       .arg(sim.isOpen() ? sim.devicePath() : QStringLiteral("(dropped)"))
                       .arg(sim.serial())
                       .arg(QString::number(sim.typeWord(), 16).toUpper().rightJustified(4, u'0'))
                       .arg(date(sim.productionDate()), date(sim.calibrationDate()));
    // The table as the Cc lines carry it: W × 10000, K, F[X], F[Y], F[Z].
    text += QStringLiteral("calibration");
    // The 35 entries in order: 0 to 2 W, 3 to 10 K, 11 to 18 X, 19 to 26 Y and 27 to 34 Z, each
    // printed as signed.
    for (const auto &[part, first, count] :
         {std::tuple{'W', 0, 3}, std::tuple{'K', 3, 8}, std::tuple{'X', 11, 8},
          std::tuple{'Y', 19, 8}, std::tuple{'Z', 27, 8}}) {
        text += u' ' + QChar::fromLatin1(part);
        for (int e = first; e < first + count; ++e)
            text += u' ' + QString::number(qint16(sim.calibrationWord(e)));
    }
    text += QStringLiteral(", sensor seed %1\n").arg(sim.sensorSeed());
    for (int book = 0; book < Simulator::Books; ++book)
        for (int entry = 0; entry < Simulator::BookEntries; ++entry) {
            const Reference r = sim.reference(book, entry);
            // Flag 0 marks an empty place, so it is skipped, just as RG reports it empty.
            if (r.flag == 0)
                continue;
            // The place is labelled with a book letter and entry digit, for example book 2, entry
            // 5 is C5. L, a and b are in tenths, C to D-Tol in thousandths, and dE is unsigned in
            // tenths.
            text += QString::asprintf(
                "%c%d %-6s %-6s L %.1f a %.1f b %.1f dE %.1f C %.3f M %.3f "
                "Y %.3f K %.3f D-Tol %.3f flag %02X\n",
                'A' + book, entry, codePageText(r.name).constData(),
                codePageText(r.descr).constData(), signedWord(r.L, 10), signedWord(r.a, 10),
                signedWord(r.b, 10), r.dE / 10.0, signedWord(r.C, 1000), signedWord(r.M, 1000),
                signedWord(r.Y, 1000), signedWord(r.K, 1000), signedWord(r.dTol, 1000), r.flag);
        }
    for (int k = 0; k < Simulator::IsoCount; ++k) {
        const IsoEntry e = sim.isoEntry(k);
        if (e == IsoEntry())
            continue;
        // Entries 0 to 10 are stored in tenths and the rest as whole numbers; f4 is divided
        // without a sign.
        const double scale = k < 11 ? 10 : 1;
        text += QString::asprintf("ISO %2d %.1f %.1f %.1f %.1f\n", k, signedWord(e.f1, scale),
                                  signedWord(e.f2, scale), signedWord(e.f3, scale), e.f4 / scale);
    }
    return text;
}

} // namespace zrsim
