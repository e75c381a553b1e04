/*
 * Routes every received block through the log into dispatch, which keeps each line as the latest
 * response, classifies it and emits the signal of its kind, while send and sendAndWait write
 * commands and wait in the event loop for a matching line. The waiting flag is shared: waitFor
 * raises it, and a measurement, density or screen-end line or a lost link clears it, ending any
 * wait under way. Sequence objects count their nesting, so a cancel request lasts until the
 * outermost one ends.
 */
#include "device/Session.h"

#include "device/Lines.h"
#include "device/WaitLoop.h"

namespace kzr::device {

InstrumentSession::InstrumentSession(QObject *parent) : QObject(parent)
{
    connect(&m_link, &SerialLink::received, this, &InstrumentSession::receive);
    connect(&m_link, &SerialLink::lost, this, [this] {
        // Waits end now instead of running into their time-outs.
        waiting = false;
        emit linkLost();
    });
}

void InstrumentSession::send(const QByteArray &line)
{
    // Cleared before writing so that a reply to an earlier command cannot satisfy the coming wait.
    response.clear();
    if (!m_link.isOpen())
        return;
    m_link.write(line);
    delay(PacingMs);
}

bool InstrumentSession::sendAndWait(const QByteArray &line, const QString &awaited,
                                    qint32 timeoutMs)
{
    response.clear();
    if (!m_link.isOpen())
        return false;
    waiting = true;
    m_link.write(line);
    const bool answered = waitFor(awaited, timeoutMs);
    delay(PacingMs);
    return answered;
}

bool InstrumentSession::sendAndWait(const QByteArray &line, const Awaited &awaited)
{
    return sendAndWait(line, awaited.text, awaited.timeoutMs);
}

bool InstrumentSession::waitFor(const QString &text, qint32 timeoutMs)
{
    waiting = true;
    // The predicate is checked between event batches, so a reply dispatched during the wait ends
    // it; a cleared flag ends it without success unless that last line also contains the text.
    WaitLoop::run([&] { return response.contains(text) || !waiting; }, timeoutMs);
    return response.contains(text);
}

void InstrumentSession::delay(quint32 ms)
{
    WaitLoop::delay(ms);
}

InstrumentSession::Sequence::Sequence(InstrumentSession &session) : m_session(session)
{
    // A sequence started inside another one's wait shares its cancel.
    if (m_session.m_sequences++ == 0)
        m_session.m_cancelRequested = false;
}

InstrumentSession::Sequence::~Sequence()
{
    if (--m_session.m_sequences == 0)
        m_session.m_cancelRequested = false;
}

void InstrumentSession::cancel()
{
    if (m_sequences > 0)
        m_cancelRequested = true;
}

void InstrumentSession::receive(const QByteArray &block)
{
    m_log.feed(block, [this](const QString &line) { return dispatch(line); });
}

bool InstrumentSession::dispatch(const QString &line)
{
    response = line;
    switch (classifyLine(line, screenRowsExpected)) {
    case LineKind::ScreenStart:
        screenRowsExpected = ScreenDumpRows;
        emit screenStarted();
        break;
    case LineKind::ScreenEnd:
        screenRowsExpected = 0;
        waiting = false;
        emit screenEnded();
        break;
    case LineKind::ScreenRow: {
        // Decremented first: the first row after SCREEN leaves 95, is painted at image row 96 and
        // is numbered 96 - 95 = 1 in an error.
        --screenRowsExpected;
        const ScreenRow row = decodeScreenRow(line);
        emit screenRow(row, screenImageRow(screenRowsExpected));
        if (!row.ok) {
            emit screenRowFailed(screenRowError(row, ScreenDumpRows - screenRowsExpected));
            return false;
        }
        break;
    }
    case LineKind::CalibrationTable:
        emit calibrationTableLine(line);
        break;
    case LineKind::Adc:
        emit adcLine(line);
        break;
    case LineKind::Measurement:
        emit measurementLine(line);
        waiting = false;
        break;
    case LineKind::Density:
        emit densityLine(line);
        waiting = false;
        break;
    case LineKind::Other:
        emit replyLine(line);
        break;
    }
    return true;
}

} // namespace kzr::device
