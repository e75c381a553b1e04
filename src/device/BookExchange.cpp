/*
 * Carries out single exchanges with an instrument through an InstrumentSession. Each exchange
 * builds its command line from the protocol helpers, waits for the named reply with sendAndWait()
 * and reports the result as an Exchange value, a bool or a decoded record. TransferTally sums the
 * results of a series of such exchanges and stops running them once the session asks for
 * cancellation. Opening and closing a book download send fixed command sequences with pauses
 * between them.
 */
#include "device/BookExchange.h"

#include "device/Protocol.h"
#include "device/Session.h"

#include <algorithm>

namespace kzr::device {

TransferTally::TransferTally(InstrumentSession &session)
    : m_session(session), m_portOpen(session.link().isOpen())
{}

// Nothing does not count as tried; Cancelled counts as tried but not as through.
void TransferTally::add(Exchange exchange)
{
    if (exchange == Exchange::Nothing)
        return;
    ++m_tried;
    if (exchange == Exchange::Through)
        ++m_through;
    if (exchange == Exchange::Cancelled)
        m_cancelled = true;
}

// Cancellation is checked before each attempt, so once it is requested no further exchange runs
// and every later attempt is counted as cancelled.
void TransferTally::attempt(const std::function<bool()> &exchange)
{
    if (m_session.cancelRequested())
        add(Exchange::Cancelled);
    else
        add(exchange() ? Exchange::Through : Exchange::Unanswered);
}

void openBookDownload(InstrumentSession &session, int book)
{
    session.send(cmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(cmdRefDone());
    session.delay(BookOpenPauseMs);
}

// Unlike opening, closing waits BookClosePauseMs after the second done and then sends a third.
void closeBookDownload(InstrumentSession &session, int book)
{
    session.send(cmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(cmdRefDone());
    session.delay(BookClosePauseMs);
    session.send(cmdRefDone());
}

Exchange downloadReference(InstrumentSession &session, int book, int ref, const BookRow &row,
                           bool locked, const Progress &progress)
{
    // Each reference takes three progress steps, capped at ProgressSteps - 1; for example, ref 2
    // after its third line reports 3*2+3 = 9.
    const auto report = [&](int step) {
        if (progress)
            progress(std::min(3 * ref + step, ProgressSteps - 1));
    };
    // A row without a reference sends nothing and returns Nothing, which TransferTally does not
    // count.
    if (!holdsReference(row))
        return Exchange::Nothing;
    if (session.cancelRequested())
        return Exchange::Cancelled;
    // The name, colour and density lines are sent in that order, each only after the previous one
    // was answered; the first one left unanswered ends the exchange.
    if (!session.sendAndWait(refNameLine(book, ref, row[ColName], row[ColDescr]), AwaitRefName))
        return Exchange::Unanswered;
    report(1);
    if (!session.sendAndWait(refColourLine(book, ref, row, locked), AwaitRefColour))
        return Exchange::Unanswered;
    report(2);
    if (!session.sendAndWait(refDensityLine(book, ref, row), AwaitRefDensity))
        return Exchange::Unanswered;
    report(3);
    return Exchange::Through;
}

Exchange emptyReference(InstrumentSession &session, int book, int ref)
{
    return session.sendAndWait(refEmptyLine(book, ref), AwaitRefColour) ? Exchange::Through
                                                                        : Exchange::Unanswered;
}

std::optional<ReferenceRecord> uploadReference(InstrumentSession &session, int book, int ref)
{
    if (!session.sendAndWait(cmdRefGet(book, ref), AwaitRefGet))
        return std::nullopt;
    // Decodes session.response, which holds the reply that sendAndWait() just waited for.
    return decodeReferenceReply(session.response);
}

bool downloadIsoEntry(InstrumentSession &session, int k, const IsoFields &cells)
{
    return session.sendAndWait(isoPutLine(k, cells), AwaitIsoPut);
}

std::optional<IsoRecord> uploadIsoEntry(InstrumentSession &session, int k)
{
    if (!session.sendAndWait(cmdIsoGet(k), AwaitIsoGet))
        return std::nullopt;
    return decodeIsoReply(k, session.response);
}

bool resetReferences(InstrumentSession &session)
{
    return session.sendAndWait(cmdResetReferences(), AwaitResetReferences);
}

} // namespace kzr::device
