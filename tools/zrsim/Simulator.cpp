/*
 * Runs the simulated instrument on a pseudo-terminal master. Incoming bytes collect in m_rx, where
 * readMaster cuts out ESC ... CR LF commands. handle logs and announces each one, splits the verb
 * from the arguments, and lets answer act on the books, ISO table, parameters and calibration
 * words and build the reply lines. queueLines and the send methods turn lines into timed chunks in
 * m_queue. pump writes those chunks one at a time through the nonblocking master, waiting on the
 * write notifier when the pty is full and on the single-shot m_delay for a chunk's pause. drop
 * empties all of this, so nothing is queued or sent until reopen makes a new pty.
 */
#include "zrsim/Simulator.h"

#include <QRegularExpression>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zrsim {

namespace {

constexpr char Esc = 27;
constexpr int ParamBase = 0x30000;
constexpr int CalibrationBase = 0x20100;
constexpr qsizetype MaxCommand = 256; // longer input without a line end is junk

QByteArray hex(unsigned value, int digits)
{
    // Uppercase and zero-padded on the left, e.g. hex(42, 4) gives "002A"; a number longer than
    // digits is not cut.
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

quint16 word(const QString &digits)
{
    // The patterns that feed this admit at most four hex digits, so the value always fits the
    // word.
    return quint16(digits.toUInt(nullptr, 16));
}

// The captures of a strict match of the whole argument text; empty when it does not match.
QStringList fields(const QRegularExpression &re, const QByteArray &args)
{
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(args));
    // Index 0 of the captured texts is the whole match, so callers read their fields from index 1.
    return m.hasMatch() ? m.capturedTexts() : QStringList();
}

QByteArray format(const char *fmt, double value)
{
    return QString::asprintf(fmt, value).toLatin1();
}

QByteArray densityPart(double C, double M, double Y, double K)
{
    // Each density goes in a seven-wide field with three decimals, e.g. C 1.45 gives "C  1.450".
    return "C" + format("%7.3f", C) + " M" + format("%7.3f", M) + " Y" + format("%7.3f", Y) + " K" +
           format("%7.3f", K);
}

// 5 x 7 glyphs, one 5-bit row each, leftmost pixel in the highest bit.
struct Glyph
{
    char letter;
    std::array<quint8, 7> rows;
};
constexpr Glyph Font[] = {
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

// A frame around the display and the model name in the middle, three times the glyph size.
template <typename Display> void drawDisplay(Display &display)
{
    // The border is drawn first, then the text. Nine characters at 18 pixels each, less the
    // trailing 3-pixel gap, make 159 columns, so the text starts at column 20 and row 37. The
    // blank has no glyph and stays a gap; a letter missing from Font would likewise draw nothing.
    const int w = Simulator::DisplayWidth, h = Simulator::DisplayHeight;
    for (int x = 0; x < w; ++x)
        display[0][x] = display[h - 1][x] = true;
    for (int y = 0; y < h; ++y)
        display[y][0] = display[y][w - 1] = true;
    const char text[] = "KALMIR ZR";
    const int scale = 3, advance = 6 * scale;
    const int width = int(sizeof text - 1) * advance - scale;
    const int x0 = (w - width) / 2, y0 = (h - 7 * scale) / 2;
    for (int i = 0; text[i]; ++i)
        for (const Glyph &g : Font) {
            if (g.letter != text[i])
                continue;
            // The bit for a pixel column is picked from the left, highest of the five bits first,
            // and each glyph pixel becomes a 3 x 3 block.
            for (int py = 0; py < 7 * scale; ++py)
                for (int px = 0; px < 5 * scale; ++px)
                    if (g.rows[py / scale] & (0x10 >> (px / scale)))
                        display[y0 + py][x0 + i * advance + px] = true;
        }
}

} // namespace

Simulator::Simulator(QObject *parent) : QObject(parent), m_delay(this)
{
    // Single-shot because pump starts it anew for each delayed chunk; the precise type keeps a
    // pause close to the milliseconds asked instead of the coarse timer's looser slack.
    m_delay.setSingleShot(true);
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        // When the pause ends, zeroing the first chunk's delay lets pump send it instead of
        // starting the timer again.
        if (!m_queue.isEmpty())
            m_queue.first().delayMs = 0;
        pump();
    });

    m_params[ParamUnitId] = 0x5A52;     // "ZR"
    m_params[ParamSerial] = 42;         // 0x002A
    m_params[ParamProduction] = 0x126C; // 12 March 2019
    m_params[ParamType] = 0xE000;       // EPLK
    m_params[ParamCalDate] = 0x1CA6;    // 6 May 2024
    // If openPty fails, the simulator stays closed with an empty path, and every send is ignored
    // until reopen succeeds.
    drawDisplay(m_display);
    openPty();
}

Simulator::~Simulator()
{
    blockSignals(true); // nobody is to hear of the last drop
    drop();
}

Reference Reference::filled(const QByteArray &name, const QByteArray &descr, double L, double a,
                            double b, double dE, double C, double M, double Y, double K,
                            double dTol, bool locked)
{
    const auto scaled = [](double value, int scale) {
        // Example: a = -1.5 at scale 10 rounds to -15 and is stored as 0xFFF1; a dE of 2.0 becomes
        // 20, i.e. 0x14.
        return quint16(qint16(qRound(value * scale)));
    };
    Reference ref;
    ref.name = name.left(6).leftJustified(6, ' ');
    ref.descr = descr.left(6).leftJustified(6, ' ');
    ref.L = scaled(L, 10);
    ref.a = scaled(a, 10);
    ref.b = scaled(b, 10);
    ref.dE = quint8(qRound(dE * 10));
    // Bit 0 marks the place filled and bit 7 locked; any nonzero flag counts as filled in
    // referenceLine and sendSample.
    ref.flag = locked ? 0x81 : 0x01;
    ref.C = scaled(C, 1000);
    ref.M = scaled(M, 1000);
    ref.Y = scaled(Y, 1000);
    ref.K = scaled(K, 1000);
    ref.dTol = scaled(dTol, 1000);
    return ref;
}

void Simulator::loadBook(int book, const QList<Reference> &references)
{
    // Expects book below Books. Places past the list are reset to empty, and list items past the
    // eighth are ignored.
    for (int entry = 0; entry < BookEntries; ++entry)
        m_books[book][entry] = entry < references.size() ? references[entry] : Reference();
}

void Simulator::clearReferences()
{
    m_books = {};
    m_iso = {};
}

void Simulator::setVersion(const QByteArray &version)
{
    m_version = version.left(6).leftJustified(6, ' ');
}

bool Simulator::openPty()
{
    // O_NOCTTY keeps the new pty from becoming this process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return false;
    char name[128];
    termios raw{};
    int slave = -1;
    if (::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
        ::ptsname_r(master, name, sizeof name) == 0)
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Each failure path closes whatever it opened and leaves m_master at -1, so isOpen stays
    // false.
    if (slave < 0 || ::tcgetattr(slave, &raw) != 0) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return false;
    }
    // Raw both ways until the program sets its own modes: no echo, no CR/LF translation.
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B19200);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // The master was made nonblocking so that readMaster's loop stops when input runs out and a
    // full pty makes write return EAGAIN instead of waiting; close-on-exec keeps both descriptors
    // out of child processes.
    m_master = master;
    m_slave = slave;
    m_path = QString::fromLocal8Bit(name);
    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Simulator::readMaster);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // Kept off until a write meets a full pty, since it would otherwise fire continuously while
    // the master is writable.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Simulator::pump);
    return true;
}

void Simulator::drop()
{
    if (m_master < 0)
        return;
    // The notifiers go before the descriptors are closed, so none is left watching a closed
    // descriptor.
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
    ::close(m_slave);
    ::close(m_master);
    m_master = m_slave = -1;
    m_path.clear();
    m_rx.clear();
    m_queue.clear();
    m_out.clear();
    m_delay.stop();
    emit devicePathChanged(m_path);
}

bool Simulator::reopen()
{
    drop();
    if (!openPty())
        return false;
    // openPty itself emits nothing, so the new path is announced here.
    emit devicePathChanged(m_path);
    return true;
}

void Simulator::readMaster()
{
    char buffer[4096];
    ssize_t n;
    // Reads until the nonblocking master has nothing more; a read error also just ends the loop.
    while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
        m_rx.append(buffer, n);
    // A command is ESC ... CR LF; bytes before an ESC and lines without CR are not commands.
    for (;;) {
        const qsizetype start = m_rx.indexOf(Esc);
        if (start < 0) {
            // Without an ESC nothing kept can start a command, so the whole buffer goes.
            m_rx.clear();
            return;
        }
        m_rx.remove(0, start);
        const qsizetype end = m_rx.indexOf('\n');
        const qsizetype nextEsc = m_rx.indexOf(Esc, 1);
        // Example: ESC "EP 3" ESC "I" CR LF drops the first fragment and carries on from the
        // second ESC.
        if (nextEsc > 0 && (end < 0 || nextEsc < end)) {
            m_rx.remove(0, nextEsc); // an unfinished command followed by a new one
            continue;
        }
        if (end < 0) {
            // An ESC with no line end after more than MaxCommand bytes is thrown away; a shorter
            // one waits for more input.
            if (m_rx.size() > MaxCommand)
                m_rx.clear();
            return;
        }
        // Example: ESC "I" CR LF has its LF at index 3, so the line is "I" plus CR, and the CR is
        // chopped before handling. A line without a CR before the LF is dropped.
        const QByteArray line = m_rx.mid(1, end - 1);
        m_rx.remove(0, end + 1);
        if (line.endsWith('\r'))
            handle(line.chopped(1));
    }
}

void Simulator::handle(const QByteArray &command)
{
    // Logged and announced before the silent check, so the record holds every framed command.
    m_received.append(command);
    emit commandReceived(command);
    // A silent instrument is one that is switched off: it neither answers nor acts.
    if (m_silent)
        return;
    const qsizetype blank = command.indexOf(' ');
    const QByteArray verb = blank < 0 ? command : command.left(blank);
    const QByteArray args = blank < 0 ? QByteArray() : command.mid(blank + 1);
    // A blank followed by nothing, as in "EP ", is dropped without a reply.
    if (blank >= 0 && args.isEmpty())
        return;
    const QList<QByteArray> lines = answer(verb, args);
    // Only the first reply line waits m_slowMs; queueLines gives the rest no pause.
    if (!lines.isEmpty())
        queueLines(lines, m_slowMs);
}

quint16 *Simulator::slot(int address)
{
    const int p = (address - ParamBase) / 2, c = (address - CalibrationBase) / 2;
    // The odd check also guards the divisions: truncation toward zero would map the odd address
    // ParamBase - 1 to parameter 0. Example: 0x30002 is parameter 1 and 0x20104 is calibration
    // word 2.
    if (address % 2 != 0)
        return nullptr;
    if (p >= 0 && p < ParameterCount)
        return &m_params[p];
    if (c >= 0 && c < CalibrationCount)
        return &m_calibration[c];
    return nullptr;
}

QList<QByteArray> Simulator::answer(const QByteArray &verb, const QByteArray &args)
{
    static const QRegularExpression placeRe(QStringLiteral("^([0-3])([0-7])$"));
    static const QRegularExpression isoRe(QStringLiteral("^(0[0-9A-E])$"));
    static const QRegularExpression epRe(QStringLiteral("^([0-9A-F]{5}) ([0-9A-F]{4})$"));
    static const QRegularExpression ep8Re(
        QStringLiteral("^([0-9A-F]{5}) 8 ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4})"
                       " ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4})$"));
    static const QRegularExpression rcRe(QStringLiteral(
        "^([0-3])([0-7]) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{2}) ([0-9A-F]{2})$"));
    static const QRegularExpression rdRe(
        QStringLiteral("^([0-3])([0-7]) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4})"
                       " ([0-9A-F]{4})$"));
    static const QRegularExpression isoRecordRe(
        QStringLiteral("^(0[0-9A-E]) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{2})$"));

    const QByteArray echo = verb + ' ' + args;
    if (args.isEmpty()) {
        if (verb == "I")
            return {"KALMIR ZR " + m_version + " 19200 8N1"};
        if (verb == "Ec")
            return {"EE_CONFIG SER: " + hex(serial(), 4) + ' ' + hex(productionDate(), 4) + ' ' +
                    hex(typeWord(), 4) + " UNIT " + hex(m_params[ParamUnitId], 4) +
                    " CAL: " + hex(calibrationDate(), 4)};
        if (verb == "S")
            return screenLines();
        if (verb == "ES")
            return {"ISLOPE RESET done"};
        if (verb == "Es")
            return {"User Default Saved to EEPROM"};
        if (verb == "EU3")
            return {"User Default Saved"};
        if (verb == "EN1")
            return {"----"};
        if (verb == "ER") {
            clearReferences();
            return {"Default References Saved"};
        }
        if (verb == "Cc") {
            QList<QByteArray> lines;
            for (int e = 0; e < CalibrationCount; ++e)
                lines.append(
                    QString::asprintf("EC  %2d %5d", e, int(qint16(m_calibration[e]))).toLatin1());
            return lines;
        }
        return {}; // "D", "CX" and unknown commands
    }
    if (verb == "EP") {
        const QStringList f = fields(epRe, args);
        // Example: "30002 002A" sets parameter 1, the serial, to 42; a malformed argument or an
        // address outside both ranges gets no reply.
        quint16 *target = f.isEmpty() ? nullptr : slot(f[1].toInt(nullptr, 16));
        if (!target)
            return {};
        *target = word(f[2]);
        return {"EE_PUT " + args};
    } else if (verb == "Ep") {
        const QStringList f = fields(ep8Re, args);
        if (f.isEmpty())
            return {};
        // Example: start 20134 is word 26, so the eight words reach 33; a start at word 28 would
        // need word 35, so it writes nothing.
        const int address = f[1].toInt(nullptr, 16);
        std::array<quint16 *, 8> targets;
        for (int i = 0; i < 8; ++i)
            if (!(targets[i] = slot(address + 2 * i))) // all or nothing
                return {};
        for (int i = 0; i < 8; ++i)
            *targets[i] = word(f[2 + i]);
        // The first seven characters are the address, a blank and the count.
        return {"EE_PUT " + args.left(7)};
    } else if (verb == "RS") {
        return {}; // opens or closes a book transfer; the instrument says nothing
    } else if (verb == "RN") {
        const QStringList f = fields(placeRe, args.left(2));
        // Fifteen characters: the place, a blank, six of name and six of description. The place
        // pattern checks only the first two.
        if (f.isEmpty() || args.size() != 15 || args[2] != ' ')
            return {};
        // The captured digits keep book within 0-3 and entry within 0-7.
        Reference &ref = m_books[f[1].toInt()][f[2].toInt()];
        ref.name = args.mid(3, 6);
        ref.descr = args.mid(9, 6);
        return {echo};
    } else if (verb == "RC") {
        const QStringList f = fields(rcRe, args);
        if (f.isEmpty())
            return {};
        Reference &ref = m_books[f[1].toInt()][f[2].toInt()];
        ref.L = word(f[3]);
        ref.a = word(f[4]);
        ref.b = word(f[5]);
        ref.dE = quint8(word(f[6]));
        ref.flag = quint8(word(f[7]));
        return {echo};
    } else if (verb == "RD") {
        const QStringList f = fields(rdRe, args);
        if (f.isEmpty())
            return {};
        Reference &ref = m_books[f[1].toInt()][f[2].toInt()];
        ref.C = word(f[3]);
        ref.M = word(f[4]);
        ref.Y = word(f[5]);
        ref.K = word(f[6]);
        ref.dTol = word(f[7]);
        return {echo};
    } else if (verb == "RG") {
        // A malformed place falls through to the empty reply at the end.
        const QStringList f = fields(placeRe, args);
        if (!f.isEmpty())
            return {referenceLine(f[1].toInt(), f[2].toInt())};
    } else if (verb == "Rc") {
        const QStringList f = fields(isoRecordRe, args);
        if (f.isEmpty())
            return {};
        // The pattern admits 00 to 0E, the 15 entries of m_iso.
        m_iso[f[1].toInt(nullptr, 16)] = {word(f[2]), word(f[3]), word(f[4]), quint8(word(f[5]))};
        return {echo};
    } else if (verb == "Rg") {
        const QStringList f = fields(isoRe, args);
        if (f.isEmpty())
            return {};
        const IsoEntry &e = m_iso[f[1].toInt(nullptr, 16)];
        return {"Rg" + args + ' ' + hex(e.f1, 4) + ' ' + hex(e.f2, 4) + ' ' + hex(e.f3, 4) + ' ' +
                hex(e.f4, 4)};
    }
    return {};
}

QByteArray Simulator::referenceLine(int book, int entry) const
{
    // An empty place reads as all zeros and blanks, whatever was written into it before.
    const Reference &stored = m_books[book][entry];
    const Reference ref = stored.flag == 0 ? Reference() : stored;
    QByteArray line = "RG " + QByteArray::number(book) + QByteArray::number(entry) + ':';
    for (quint16 v : {ref.C, ref.M, ref.Y, ref.K, ref.dTol, ref.L, ref.a, ref.b})
        line += ' ' + hex(v, 4);
    return line + ' ' + hex(ref.dE, 2) + ' ' + hex(ref.flag, 2) + ' ' + ref.name + "   " +
           ref.descr;
}

QList<QByteArray> Simulator::screenLines() const
{
    // Transmitted turned by 180°: row i is display row 95 - i, and bit k of byte j (top bit
    // first) is display column 199 - 8j - k.
    QList<QByteArray> lines{"SCREEN"};
    // Each of the 96 rows has 25 bytes, i.e. 50 hex digits. Byte 0, bit 0 is column 199 and byte
    // 24, bit 7 is column 0.
    for (int i = 0; i < DisplayHeight; ++i) {
        QByteArray row;
        for (int j = 0; j < DisplayWidth / 8; ++j) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte = (byte << 1) | unsigned(m_display[DisplayHeight - 1 - i][199 - 8 * j - k]);
            row += hex(byte, 2);
        }
        lines.append(row);
    }
    lines.append("ENDSCREEN");
    return lines;
}

void Simulator::sendMeasurement(double C, double M, double Y, double K, double L, double a,
                                double b, const QByteArray &ref, double dE)
{
    // ref is cut or padded to two characters, so the dE field stays at a fixed column.
    queueLines({densityPart(C, M, Y, K) + " L" + format("%7.2f", L) + " a" + format("%7.2f", a) +
                " b" + format("%7.2f", b) + ' ' + ref.left(2).leftJustified(2, ' ') + "   " +
                format("%6.2f", dE)},
               0);
}

void Simulator::sendDensity(double C, double M, double Y, double K, char channel)
{
    QByteArray line = densityPart(C, M, Y, K);
    if (channel)
        line += QByteArray(" S") + channel;
    queueLines({line}, 0);
}

void Simulator::sendAdc(const Readings &readings)
{
    static const char letters[] = "ROGCBXYZ";
    QByteArray line;
    // Each value is right-aligned in six places behind its letter and followed by a blank, so the
    // line ends in a blank before CR LF.
    for (int i = 0; i < 8; ++i)
        line += letters[i] + QString::asprintf("%6d ", readings[i]).toLatin1();
    queueLines({line}, 0);
}

void Simulator::sendPatchReadings(const Lab &patch)
{
    sendAdc(readings(patch));
}

void Simulator::sendSample(const Lab &patch, const QByteArray &ref)
{
    const Measurement m = sample(patch);
    double dE = 0;
    // Only "A0" to "D7" name a place, e.g. "B3" is book 1, entry 3. Stored L, a, b are signed
    // tenths, so 0x0398 reads as 92.0 and 0xFFF1 as -1.5.
    if (ref.size() == 2 && ref[0] >= 'A' && ref[0] < 'A' + Books && ref[1] >= '0' &&
        ref[1] < '0' + BookEntries) {
        const Reference &place = m_books[ref[0] - 'A'][ref[1] - '0'];
        if (place.flag != 0)
            dE = deltaE(m.lab,
                        {qint16(place.L) / 10.0, qint16(place.a) / 10.0, qint16(place.b) / 10.0});
    }
    sendMeasurement(m.C, m.M, m.Y, m.K, m.lab.L, m.lab.a, m.lab.b, ref, dE);
}

void Simulator::sendScreenDump()
{
    queueLines(screenLines(), 0);
}

void Simulator::sendRaw(const QByteArray &bytes)
{
    // Appended behind whatever is still queued, with no pause of its own; while closed nothing is
    // queued and pump returns at once.
    if (m_master >= 0)
        m_queue.append({bytes, 0});
    pump();
}

void Simulator::queueLines(const QList<QByteArray> &lines, int firstDelayMs)
{
    if (m_master < 0)
        return;
    int delay = firstDelayMs;
    for (QByteArray line : lines) {
        // Noise goes in before the CR LF is appended, so the line end stays intact.
        if (m_noise)
            line.insert(line.size() / 2, QByteArray("\x00\x1b\xff", 3));
        line += "\r\n";
        if (m_splitMs > 0) {
            // Both halves together hold the line end, and m_splitMs precedes each second half.
            // Example: slow 200 and split 30 on two lines give chunks with pauses 200, 30, 0, 30.
            const qsizetype half = line.size() / 2;
            m_queue.append({line.left(half), delay});
            m_queue.append({line.mid(half), m_splitMs});
        } else {
            m_queue.append({line, delay});
        }
        // Only the first line waits firstDelayMs; later lines follow it directly.
        delay = 0;
    }
    pump();
}

void Simulator::pump()
{
    if (m_master < 0)
        return;
    for (;;) {
        // The current chunk is written out completely before any queued chunk is considered, so a
        // chunk's pause counts from the end of the previous one.
        while (!m_out.isEmpty()) {
            const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // Full: go on when the other side has read; any other error loses the rest.
                if (errno == EAGAIN)
                    m_writeNotifier->setEnabled(true);
                else
                    m_out.clear();
                return;
            }
            m_out.remove(0, n);
        }
        // Output has drained, so the write notifier goes off until the next EAGAIN.
        m_writeNotifier->setEnabled(false);
        // While a pause runs, a call from sendRaw or queueLines must neither take the next chunk
        // early nor restart the timer.
        if (m_queue.isEmpty() || m_delay.isActive())
            return;
        if (m_queue.first().delayMs > 0) {
            // The timer's handler zeroes this delay and calls pump again, which then takes the
            // chunk.
            m_delay.start(m_queue.first().delayMs);
            return;
        }
        m_out = m_queue.takeFirst().bytes;
    }
}

} // namespace zrsim
