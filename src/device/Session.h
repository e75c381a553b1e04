#pragma once

#include "device/Protocol.h"
#include "device/ReceiveLog.h"
#include "device/Screen.h"
#include "device/SerialLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace kzr::device {

// The conversation with the one instrument: the serial link, the link state, the receive log,
// sending with and without waiting for a reply, and the dispatch of every received line.
//
// Waits and pauses run the event loop (WaitLoop), so received lines are dispatched inside them
// and a second exchange may start, and wait, inside the first; both share this one state.
// Lines the instrument sends on its own are announced by one signal per kind; whoever shows
// them connects there.
class InstrumentSession : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 PacingMs = 20; // after every command written by send/sendAndWait

    explicit InstrumentSession(QObject *parent = nullptr);

    SerialLink &link() { return m_link; }
    ReceiveLog &log() { return m_log; }

    // The most recent complete line, markers included; emptied before every command is sent.
    QString response;
    // True while a sender waits; a measurement or density line, the end of a screen dump or a
    // lost link clears it and so ends the wait.
    bool waiting = false;
    // Screen-dump rows still expected; 0 when no dump is in progress.
    qint32 screenRowsExpected = 0;

    // Empties the response; on an open port writes the line and pauses PacingMs.
    void send(const QByteArray &line);
    // Empties the response; false at once on a closed port. Otherwise writes the line, waits for
    // a line containing `awaited`, pauses PacingMs and returns whether the wait saw it.
    bool sendAndWait(const QByteArray &line, const QString &awaited, qint32 timeoutMs);
    bool sendAndWait(const QByteArray &line, const Awaited &awaited);
    // Waits until the latest line contains text, the time-out passes or the waiting flag is
    // cleared; true when the latest line contains text at the end.
    bool waitFor(const QString &text, qint32 timeoutMs);
    // A pause that keeps the event loop, and so the reception, running.
    void delay(quint32 ms);

    // Cancelling a sequence of exchanges: the user asks, the sequence checks between its
    // exchanges and stops; the exchange under way runs to its end. The request lasts until the
    // outermost running sequence ends.
    class Sequence
    {
    public:
        explicit Sequence(InstrumentSession &session);
        ~Sequence();
        Sequence(const Sequence &) = delete;
        Sequence &operator=(const Sequence &) = delete;

    private:
        InstrumentSession &m_session;
    };
    void cancel();
    bool cancelRequested() const { return m_cancelRequested; }

    // One received block: logged, cut into lines, each line dispatched.
    void receive(const QByteArray &block);
    // Keeps the line as the response and announces it by its kind. False for a screen row
    // that did not decode: the rest of its block is then dropped.
    bool dispatch(const QString &line);

signals:
    void measurementLine(const QString &line);
    void densityLine(const QString &line);
    void calibrationTableLine(const QString &line);
    void adcLine(const QString &line);
    void screenStarted();
    // A decoded row and the image row (1 to 96) it belongs at; only its decoded bytes count.
    void screenRow(const ScreenRow &row, int imageRow);
    // Follows screenRow for a row that did not decode.
    void screenRowFailed(const ScreenRowError &error);
    void screenEnded();
    // Any other line: a reply (identity, configuration, echo, record) for a waiting sender.
    void replyLine(const QString &line);
    // The device went away; the port is closed and a running wait has ended.
    void linkLost();

private:
    SerialLink m_link;
    ReceiveLog m_log;
    int m_sequences = 0;
    bool m_cancelRequested = false;
};

} // namespace kzr::device
