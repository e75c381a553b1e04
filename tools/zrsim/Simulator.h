#pragma once

// An emulation of the KALMIR ZR instrument on a pseudo-terminal, written from the line
// protocol alone so that it can catch mistakes of the program that talks to it.
//
// Commands are ESC, letters, [blank, arguments], CR LF; anything else is ignored, and so
// is a command whose arguments break the fixed layout (no reply: the sender's wait fails).
// Every reply line ends CR LF. Lines (positions count from 1):
//
//   I    "KALMIR ZR V1.23A 19200 8N1"             version at 11-16
//   Ec   "EE_CONFIG SER: 002A 126C E000 UNIT 5A52 CAL: 1CA6"
//          serial 16-19 (EE_SERIAL), production 21-24 (EE_MANDATE), type 26-29
//          (EE_CONFIG1), unit 36-39 (EE_UNIT_ID), calibration date 46-49 (EE_CALDATE)
//   EP a v / Ep a 8 v..v   "EE_PUT a v" / "EE_PUT a 8"; parameters 30000 + 2n (n < 100),
//          calibration table 20100 + 2e (e < 35); other addresses get no reply
//   ES "ISLOPE RESET done", Es "User Default Saved to EEPROM", EU3 "User Default Saved",
//   EN1 "----", ER "Default References Saved" (books and ISO table emptied), CX, RS, D: none
//   Cc   35 lines "EC  ee vvvvv": entry right-aligned at 5-6, value at 8-12 (signed decimal;
//          a value below -9999 does not fit the field)
//   S    "SCREEN", 96 rows of 50 hex digits, "ENDSCREEN"; the first row is the display's
//          bottom row and the first byte's top bit its right-most pixel (turned by 180°)
//   RN/RC/RD/Rc  the command echoed without ESC and CR LF, e.g. "RC 00 0398 FFF1 001A 14 01"
//   RG BR
//     .........1.........2.........3.........4.........5.........6........
//     RG 00: 05AA 003E 0000 0064 0096 0398 FFF1 001A 14 81 RED      x
//            C    M    Y    K    DTol L    a    b    dE flag Name (54-59), Descr (63-68)
//          an empty place (flag 00) reads as zeros and blank texts, whatever was written
//   Rg NN  "Rg0A 0398 FFF1 001A 0014": fields at 6-9, 11-14, 16-19, 21-24; the 8-bit fourth
//          field comes back with two leading zeros
//
// Lines sent on request (measurement, density with channel mark, ADC):
//     .........1.........2.........3.........4.........5.........6.........7....
//     C  1.450 M  0.062 Y  0.000 K  0.100 L  92.00 a  -1.50 b   2.60 A0     1.25
//     C  1.450 M  0.062 Y  0.000 K  0.100 SC
//     R  1234 O  2345 G  3456 C   456 B  5678 X  6789 Y  7890 Z  8901
//
// A patch presented to the sensor (Sensor.h) gives fixed raw readings, sent as an ADC line;
// sampling it sends the measurement line computed from those readings with the stored
// calibration table, whose K entries start as the sensor's dark offsets.
//
// Faults: silent (commands are neither answered nor carried out, as by an instrument that is
// switched off; lines sent on request still go out), slow (a delay
// before each reply), split (each line written in two blocks with a pause), noise (bytes 0,
// 27 and 255 inserted in the middle of each line), drop (the pty disappears; reopen() makes a
// new one). The object and its calls belong to one thread; it never blocks that thread.

#include "zrsim/Sensor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <bitset>

class QSocketNotifier;

namespace zrsim {

// One place of a reference book, as the wire records carry it: two's-complement words at the
// scales of the records (L, a, b, dE by 10; C, M, Y, K, D-Tol by 1000). Name and description
// are the six bytes each that "RN" carried, 8-bit text in the sender's code page, kept and
// given back by "RG" byte for byte.
struct Reference
{
    QByteArray name = QByteArray(6, ' ');
    QByteArray descr = QByteArray(6, ' ');
    quint16 L = 0, a = 0, b = 0;
    quint8 dE = 0;
    quint8 flag = 0; // 0 = empty place, bit 7 = locked
    quint16 C = 0, M = 0, Y = 0, K = 0, dTol = 0;
    bool operator==(const Reference &) const = default;

    // A filled place from plain values: texts cut or padded with blanks to 6 characters,
    // numbers rounded at the records' scales (negative ones in two's complement).
    static Reference filled(const QByteArray &name, const QByteArray &descr, double L, double a,
                            double b, double dE, double C, double M, double Y, double K,
                            double dTol, bool locked = false);
};

// One ISO-check entry: L, a, b, dE at scale 10 (k < 11) or three tone values and their
// tolerance (k >= 11).
struct IsoEntry
{
    quint16 f1 = 0, f2 = 0, f3 = 0;
    quint8 f4 = 0;
    bool operator==(const IsoEntry &) const = default;
};

class Simulator : public QObject
{
    Q_OBJECT
public:
    static constexpr int Books = 4;
    static constexpr int BookEntries = 8;
    static constexpr int IsoCount = 15;
    static constexpr int ParameterCount = 100;
    static constexpr int CalibrationCount = CalibrationWordCount;
    static constexpr int ParamUnitId = 0, ParamSerial = 1, ParamProduction = 2, ParamType = 3,
                         ParamCalDate = 15;
    static constexpr int DisplayWidth = 200, DisplayHeight = 96;

    explicit Simulator(QObject *parent = nullptr);
    ~Simulator() override;

    // The slave side, e.g. /dev/pts/5; empty while dropped or when no pty could be made.
    QString devicePath() const { return m_path; }
    bool isOpen() const { return m_master >= 0; }

    Reference reference(int book, int entry) const { return m_books[book][entry]; }
    void setReference(int book, int entry, const Reference &ref) { m_books[book][entry] = ref; }
    // Preloads a book: its places from the first on, at most eight; the rest are emptied.
    void loadBook(int book, const QList<Reference> &references);
    IsoEntry isoEntry(int k) const { return m_iso[k]; }
    void setIsoEntry(int k, const IsoEntry &entry) { m_iso[k] = entry; }
    void clearReferences();

    quint16 parameter(int n) const { return m_params[n]; }
    void setParameter(int n, quint16 value) { m_params[n] = value; }
    quint16 serial() const { return m_params[ParamSerial]; }
    void setSerial(quint16 value) { m_params[ParamSerial] = value; }
    quint16 typeWord() const { return m_params[ParamType]; }
    void setTypeWord(quint16 value) { m_params[ParamType] = value; }
    quint16 productionDate() const { return m_params[ParamProduction]; }
    void setProductionDate(quint16 word) { m_params[ParamProduction] = word; }
    quint16 calibrationDate() const { return m_params[ParamCalDate]; }
    void setCalibrationDate(quint16 word) { m_params[ParamCalDate] = word; }
    // Entry e of the calibration table (address 20100 + 2e).
    quint16 calibrationWord(int e) const { return m_calibration[e]; }
    void setCalibrationWord(int e, quint16 value) { m_calibration[e] = value; }
    // The seed of the sensor's noise; the same seed gives the same readings of a patch.
    quint32 sensorSeed() const { return m_sensorSeed; }
    void setSensorSeed(quint32 seed) { m_sensorSeed = seed; }
    Readings readings(const Lab &patch) const { return sensorReadings(patch, m_sensorSeed); }
    // The patch's measurement through the stored calibration table.
    Measurement sample(const Lab &patch) const { return measure(readings(patch), m_calibration); }
    // Six characters, shown at positions 11-16 of the identity line.
    QByteArray version() const { return m_version; }
    void setVersion(const QByteArray &version);

    // The display as the screen dump carries it; x from the left, y from the top.
    bool displayPixel(int x, int y) const { return m_display[y][x]; }

    // Commands received so far, without ESC and CR LF, in order.
    QList<QByteArray> receivedCommands() const { return m_received; }

    void sendMeasurement(double C, double M, double Y, double K, double L, double a, double b,
                         const QByteArray &ref = "A0", double dE = 0);
    // channel: 0 for none, else C, M, Y or K.
    void sendDensity(double C, double M, double Y, double K, char channel = 0);
    // Readings of R, O, G, C, B, X, Y, Z.
    void sendAdc(const Readings &readings);
    // The ADC line of the patch's raw readings.
    void sendPatchReadings(const Lab &patch);
    // The measurement line of sample(patch). ref names a book place ("A0" to "D7"); the line
    // carries it and the colour difference to its reference (0 for an empty place or another
    // text).
    void sendSample(const Lab &patch, const QByteArray &ref = "A0");
    void sendScreenDump();
    // Sent as it stands, without a line end of its own and untouched by split and noise.
    void sendRaw(const QByteArray &bytes);

    bool silent() const { return m_silent; }
    void setSilent(bool on) { m_silent = on; }
    int slowMs() const { return m_slowMs; }
    void setSlowMs(int ms) { m_slowMs = qMax(0, ms); }
    bool split() const { return m_splitMs > 0; }
    void setSplit(bool on, int pauseMs = 30) { m_splitMs = on ? qMax(1, pauseMs) : 0; }
    bool noise() const { return m_noise; }
    void setNoise(bool on) { m_noise = on; }
    // Closes the pty: the other side sees a hang-up. Queued output is lost.
    void drop();
    // A new pty (the old one is dropped first); false when none could be made.
    bool reopen();

signals:
    void commandReceived(const QByteArray &command);
    void devicePathChanged(const QString &path);

private:
    struct Chunk
    {
        QByteArray bytes;
        int delayMs; // pause before this chunk, counted from the end of the previous one
    };

    bool openPty();
    void readMaster();
    void handle(const QByteArray &command);
    QList<QByteArray> answer(const QByteArray &verb, const QByteArray &args);
    quint16 *slot(int address); // the word at a parameter or calibration-table address
    QList<QByteArray> screenLines() const;
    QByteArray referenceLine(int book, int entry) const;
    void queueLines(const QList<QByteArray> &lines, int firstDelayMs);
    void pump();

    int m_master = -1;
    int m_slave = -1; // held open so the master never reads EIO while the program is away
    QString m_path;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer m_delay; // a child, so that it moves along to another thread
    QByteArray m_rx;
    QList<Chunk> m_queue;
    QByteArray m_out; // the chunk being written

    bool m_silent = false;
    int m_slowMs = 0;
    int m_splitMs = 0;
    bool m_noise = false;

    std::array<std::array<Reference, BookEntries>, Books> m_books{};
    std::array<IsoEntry, IsoCount> m_iso{};
    std::array<quint16, ParameterCount> m_params{};
    CalibrationWords m_calibration = factoryCalibration();
    quint32 m_sensorSeed = 1;
    QByteArray m_version = "V1.23A";
    std::array<std::bitset<DisplayWidth>, DisplayHeight> m_display;
    QList<QByteArray> m_received;
};

} // namespace zrsim
